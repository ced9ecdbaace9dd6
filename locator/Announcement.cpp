#include "locator/Announcement.h"

#include <cstdio>
#include <cstring>

// The formats are the servers' wire format: every shape that servers send
// must keep reading as it always has, with sscanf's own rules.
bool Announcement::Read(const char* text, Announcement& out)
{
    int a = 0, b = 0, c = 0, d = 0;
    long time = 0;
    char distribution[256] = "";
    std::strcpy(out.hostName, "legacy");
    out.cpu[0] = '\0';
    out.status = -1;

    const int stored = std::sscanf(text,
                                   "Hello there. I am at %d.%d.%d.%d. Time is %ld and I am hungry."
                                   "Hostname:<%255[^>]>.CPU:<%255[^>]>.Distribution:<%255[^>]>.Status:<%ld>",
                                   &a, &b, &c, &d, &time, out.hostName, out.cpu, distribution, &out.status);
    if (time == 0 || (a == 0 && b == 0 && c == 0 && d == 0))
        return false;
    if (stored == 9)
        return true;

    // The two shapes that announce an empty host name stop the full reading
    // at that name; they are read again from the start. The address and
    // time are read as words and thrown away.
    char word1[256];
    char word2[256];
    if (stored == 5 && std::strstr(text, "Hostname") != nullptr && std::strstr(text, "CPU") != nullptr)
    {
        out.hostName[0] = '\0';
        std::sscanf(text,
                    "Hello there. I am at %255s Time is %255s and I am hungry."
                    "Hostname:<>.CPU:<%255[^>]>.Distribution:<%255[^>]>.Status:<%ld>",
                    word1, word2, out.cpu, distribution, &out.status);
    }
    if (std::strstr(text, "Distribution:<>") != nullptr)
    {
        std::sscanf(text,
                    "Hello there. I am at %255s Time is %255s and I am hungry."
                    "Hostname:<>.CPU:<%255[^>]>.Distribution:<>.Status:<%ld>",
                    word1, word2, out.cpu, &out.status);
    }
    return true;
}
