// The executable's directory, from the kernel's link to the running image.
#include "common/linux/ApplicationDirectory.h"

#include "common/kpUtility.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace
{
// The kernel's link to the running image; empty when it cannot be read
// whole.
std::string executablePath()
{
    std::string buffer(4096, '\0');
    for (;;)
    {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0)
            return std::string();
        // A full buffer may hold a cut path: ask again with more room.
        if (static_cast<std::size_t>(length) < buffer.size())
        {
            buffer.resize(static_cast<std::size_t>(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}
}

std::string ApplicationDirectoryPath()
{
    const std::string exe = executablePath();
    if (exe.empty() || exe[0] != '/')
        return std::string();
    return exe.substr(0, exe.rfind('/') + 1);
}

void GetApplicationDirectory(char* path, int nLength)
{
    if (nLength < 0)
        return;
    // A folder that does not fit is answered with nothing: a cut path would
    // name one of its parents, whose files are not the program's.
    const std::string dir = ApplicationDirectoryPath();
    if (dir.size() > static_cast<std::size_t>(nLength))
    {
        path[0] = '\0';
        return;
    }
    std::memcpy(path, dir.data(), dir.size());
    path[dir.size()] = '\0';
}

unsigned long GetFileSize(const char* filename)
{
    struct stat info;
    if (::lstat(filename, &info) != 0)
        return 0;
    return static_cast<unsigned long>(info.st_size);
}

void Bounce()
{
    // The desktop keeps flagging the window until the user brings it forward.
    wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    if (auto* frame = wxDynamicCast(top, wxTopLevelWindow))
        frame->RequestUserAttention(wxUSER_ATTENTION_ERROR);
}
