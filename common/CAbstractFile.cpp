/*
 * Builds the abstract file as a utility::io::CFile holding the given path.
 */
#include "common/CAbstractFile.h"

#include "common/CFile.h"

CAbstractFile* CAbstractFile::CreateInstance(const char* pathName)
{
    return new utility::io::CFile(pathName);
}
