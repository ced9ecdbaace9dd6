// Prints what the settings readers give beside this program, so that a test
// can run a copy of it from any folder. Its logger reads the file before
// main, as the wizard's does.
#include "common/framework/logger/Logger.h"
#include "common/kpUtility.h"

#include <cstdio>

int main()
{
    char product[256] = {};
    kpUtility::GetPrivateProfileString("Default", "ProductName", "Nestrel", product, 255);
    char dir[256] = {};
    kpUtility::GetAppPath(dir, 255);
    std::printf("ProductName=%s\nLoggingLevel=%d\nAppPath=%s\n", product, Logger::LoggingLevel, dir);
    return 0;
}
