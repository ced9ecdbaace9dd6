/*
 * Keeps one process-wide registry, an XML-backed implementation built on first demand from
 * preference files in the machine's and the user's settings folders; GetSubSections relies on the
 * subclass's subkey count and enumeration.
 */
#include "common/CRegistry.h"

#include "common/CAbstractFile.h"
#include "common/CRegistryXML.h"
#include "common/CSystemSettings.h"

#include <memory>

const char* CRegistry::sKeyName = "Software\\Quenlor Corporation\\Nestrel Desktop Applications\\1.3";

CRegistry* CRegistry::s_instance = nullptr;

namespace
{
// "prefs.xml" in our folder of a settings folder, the folder made when
// missing; null when there is no settings folder.
std::unique_ptr<CAbstractFile> preferencesFile(CAbstractFile* settingsFolder)
{
    // Taking ownership here frees the settings folder object on every return path; a null folder
    // just passes through.
    std::unique_ptr<CAbstractFile> file(settingsFolder);
    if (file)
    {
        file->AppendFolder("Quenlor Corporation");
        file->MakeDir(0755);
        // MakeDir runs while the path still ends at the new folder, before File puts the file name
        // on it.
        file->File("prefs.xml");
    }
    return file;
}
}

void CRegistry::CreateInstance()
{
    if (s_instance != nullptr)
        return;
    CSystemSettings* settings = CSystemSettings::GetInstance();
    const std::unique_ptr<CAbstractFile> publicFile = preferencesFile(settings->GetPublicSettingsFolder());
    const std::unique_ptr<CAbstractFile> userFile = preferencesFile(settings->GetUserSettingsFolder());

    std::unique_ptr<CRegistryXML> registry(new CRegistryXML());
    // The singleton is published only after Init returns, so a throwing Init leaves s_instance
    // null and the unique_ptr frees the half-made registry.
    registry->Init(publicFile.get(), userFile.get());
    s_instance = registry.release();
}

CRegistry* CRegistry::GetInstance()
{
    if (s_instance == nullptr)
        CreateInstance();
    return s_instance;
}

void CRegistry::DeleteInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void CRegistry::GetSubSections(RootBranch root, const char* keyName, StringList& list)
{
    list.clear();
    const int count = GetSubKeysCount(root, keyName);
    for (int index = 0; index < count; ++index)
    {
        std::string name;
        // A failed enumeration still adds an empty name, so the list keeps one entry per counted
        // subkey.
        if (!EnumKey(root, keyName, static_cast<unsigned long>(index), name))
            name.clear();
        list.push_back(name);
    }
}
