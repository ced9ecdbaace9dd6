/*
 * Answers a fixed version unless a test has installed a query, which is used until an empty
 * function is set.
 */
#include "common/linux/SystemVersion.h"

namespace
{
const long kLinuxSystemVersion = 0x1050;

std::function<long()>& versionQuery()
{
    static std::function<long()> query;
    return query;
}
}

long GetSystemVersion()
{
    if (versionQuery())
        return versionQuery()();
    return kLinuxSystemVersion;
}

void SetSystemVersionQuery(std::function<long()> query)
{
    versionQuery() = std::move(query);
}
