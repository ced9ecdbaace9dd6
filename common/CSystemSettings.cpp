/*
 * Holds the single process-wide settings object, always a CSystemSettingsLinux, built lazily by
 * GetInstance or up front by CreateInstance.
 */
#include "common/CSystemSettings.h"

#include "common/linux/CSystemSettingsLinux.h"

CSystemSettings* CSystemSettings::s_instance = nullptr;

void CSystemSettings::CreateInstance()
{
    if (s_instance == nullptr)
        s_instance = new CSystemSettingsLinux();
}

CSystemSettings* CSystemSettings::GetInstance()
{
    if (s_instance == nullptr)
        CreateInstance();
    return s_instance;
}

void CSystemSettings::DeleteInstance()
{
    delete s_instance;
    // Reset so that a later GetInstance builds a new object instead of returning the deleted one.
    s_instance = nullptr;
}
