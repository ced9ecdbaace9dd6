#pragma once

#include "common/CSystemSettings.h"

// The folders of the XDG base-directory and user-directory conventions:
//
//   user settings          $XDG_CONFIG_HOME, else ~/.config/
//   machine-wide settings  the first entry of $XDG_CONFIG_DIRS, else /etc/xdg/
//   user data              $XDG_DATA_HOME, else ~/.local/share/
//   machine-wide data      the first entry of $XDG_DATA_DIRS, else /usr/local/share/
//                          (also the system, applications and own-application
//                          folders, as on the other platforms)
//   documents, desktop,    XDG_DOCUMENTS_DIR, XDG_DESKTOP_DIR, XDG_PICTURES_DIR of
//   pictures               $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents/,
//                          ~/Desktop/, ~/Pictures/; pictures falls back to the desktop
//   temporary              $TMPDIR, else /tmp/
//
// A variable that is unset, empty or not an absolute path counts as unset.
// The home folder is $HOME, else the password database's entry. The user's
// settings and data folders are created (mode 0700) when missing, as the
// conventions ask of a program that writes there; the others are answered
// whether they exist or not.
class CSystemSettingsLinux : public CSystemSettings
{
public:
    // htUnknownSystem: the enumeration has no value for Linux.
    COperatingSystem GetOS() override;
    CAbstractFile* GetSystemFolder() override;
    CAbstractFile* GetApplicationsFolder() override;
    CAbstractFile* GetMyApplicationFolder() override;
    CAbstractFile* GetPublicApplicationDataFolder() override;
    CAbstractFile* GetUserApplicationDataFolder() override;
    CAbstractFile* GetPublicSettingsFolder() override;
    CAbstractFile* GetUserSettingsFolder() override;
    CAbstractFile* GetUserDocumentsFolder() override;
    CAbstractFile* GetUserPicturesFolder() override;
    CAbstractFile* GetUserDesktopFolder() override;
    CAbstractFile* GetUserTempFolder() override;
};
