#pragma once

class CAbstractFile;

enum COperatingSystem
{
    htUnknownSystem = 0,
    htWin32System = 1,
    htMacOS = 2
};

// The operating system and the well-known folders of the user and of the
// machine. Each folder getter answers a new utility::io::CFile (the caller
// owns it) whose path ends in '/', or null when the folder cannot be found.
// The singleton is created and destroyed on the user-interface thread before
// and after every other thread; the getters keep no state.
class CSystemSettings
{
public:
    virtual ~CSystemSettings() = default;

    virtual COperatingSystem GetOS() = 0;
    virtual CAbstractFile* GetSystemFolder() = 0;
    virtual CAbstractFile* GetApplicationsFolder() = 0;
    virtual CAbstractFile* GetMyApplicationFolder() = 0;
    virtual CAbstractFile* GetPublicApplicationDataFolder() = 0;
    virtual CAbstractFile* GetUserApplicationDataFolder() = 0;
    virtual CAbstractFile* GetPublicSettingsFolder() = 0;
    virtual CAbstractFile* GetUserSettingsFolder() = 0;
    virtual CAbstractFile* GetUserDocumentsFolder() = 0;
    virtual CAbstractFile* GetUserPicturesFolder() = 0;
    virtual CAbstractFile* GetUserDesktopFolder() = 0;
    virtual CAbstractFile* GetUserTempFolder() = 0;

    // Creates the platform's implementation unless one exists.
    static void CreateInstance();
    // Creates the singleton when there is none.
    static CSystemSettings* GetInstance();
    static void DeleteInstance();

private:
    static CSystemSettings* s_instance;
};
