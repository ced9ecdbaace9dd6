// The executable's directory, from the kernel's link to the running image.
#include "common/kpUtility.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace
{
std::string executablePath()
{
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0)
        return std::string();
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}
}

void GetApplicationDirectory(char* path, int nLength)
{
    if (nLength <= 0)
    {
        if (nLength == 0)
            path[0] = '\0';
        return;
    }
    const std::string exe = executablePath();
    const std::size_t copied = exe.size() < static_cast<std::size_t>(nLength) ? exe.size() : static_cast<std::size_t>(nLength);
    std::memcpy(path, exe.data(), copied);
    path[copied] = '\0';

    // Cut after the last '/' before the final character; the first character
    // is never the cut, so "/x" stays whole.
    const long n = static_cast<long>(copied);
    for (long p = n - 2; p >= 1; --p)
    {
        if (path[p] == '/')
        {
            path[p + 1] = '\0';
            break;
        }
    }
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
