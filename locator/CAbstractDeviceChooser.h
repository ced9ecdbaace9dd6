#pragma once

#include "locator/CServerInfo.h"

#include <map>

// Checks a device the user chose; implemented outside this program.
class CAbstractValidateDeviceChoice;

enum UserChoice
{
    kError = -1,
    kNoDeviceFound = 0,
    kUserCanceled = 1,
    kNoSelection = 2,
    kLocalDevice = 3,
    kMyRemoteDevice = 4,
    kAnotherRemoteDevice = 5
};

// Shows the servers of a search and lets the user pick one; implemented
// outside this program.
class CAbstractDeviceChooser
{
protected:
    CAbstractValidateDeviceChoice* m_validateChoice = nullptr;

public:
    // The table to show; set by the locate step, not owned.
    std::map<unsigned int, CServerInfo::CServer>* m_mapServers = nullptr;
    char m_choosenDevice[256] = {};
    UserChoice m_choice = kNoSelection;

    virtual ~CAbstractDeviceChooser() = default;
    virtual UserChoice DisplayList() = 0;

    void SetValidateDeviceChoice(CAbstractValidateDeviceChoice* validator) { m_validateChoice = validator; }
};
