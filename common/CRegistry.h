#pragma once

#include <list>
#include <string>

class kpImpersonateUser;

typedef std::list<std::string> StringList;

// Typed values under backslash-separated key paths, in two branches: the
// machine-wide one and the user's. Reads never fail and give the caller's
// default; writes answer false on failure and leave the reason in
// GetLastError. The singleton is made and destroyed on the user-interface
// thread before and after every other thread; the implementation locks its
// operations itself.
class CRegistry
{
public:
    enum RootBranch
    {
        kPublicBranch = 0,
        kUserBranch = 1
    };

    enum ValueType
    {
        kTypeUnknown = 0,
        kTypeString = 1,
        kTypeNumber = 2,
        kTypeBoolean = 3,
        kTypeFloat = 4,
        kTypeBinary = 5,
        kTypeStringList = 6
    };

    enum AuthorizationType
    {
        kAuthorizationCanceled = 0,
        kAuthorizationDenied = 1,
        kAuthorizationGranted = 2,
        kAuthorizationError = 3
    };

    // The key of the framework's own preferences.
    static const char* sKeyName;

    virtual ~CRegistry() = default;

    virtual bool WriteString(RootBranch root, const char* keyName, const char* valueName,
                             const char* strValue) = 0;
    virtual bool WriteInt(RootBranch root, const char* keyName, const char* valueName, int nValue) = 0;
    virtual bool WriteStringList(RootBranch root, const char* keyName, const char* valueName,
                                 const StringList& lstValue) = 0;
    virtual std::string ReadString(RootBranch root, const char* keyName, const char* valueName,
                                   const char* strDefault) = 0;
    virtual int ReadInt(RootBranch root, const char* keyName, const char* valueName, int nDefault) = 0;
    virtual StringList ReadStringList(RootBranch root, const char* keyName, const char* valueName) = 0;
    virtual bool ValueExists(RootBranch root, const char* keyName, const char* valueName) = 0;
    virtual bool DeleteValue(RootBranch root, const char* keyName, const char* valueName) = 0;
    virtual int GetDataSize(RootBranch root, const char* keyName, const char* valueName) = 0;
    virtual ValueType GetDataType(RootBranch root, const char* keyName, const char* valueName) = 0;
    virtual int GetValuesCount(RootBranch root, const char* keyName) = 0;
    virtual bool EnumValue(RootBranch root, const char* keyName, unsigned long index,
                           std::string& valueName) = 0;
    virtual bool KeyExists(RootBranch root, const char* keyName) = 0;
    virtual bool CreateKey(RootBranch root, const char* keyName) = 0;
    // Never removes the branch's root: an empty path answers false.
    virtual bool DeleteKey(RootBranch root, const char* keyName) = 0;
    virtual int GetSubKeysCount(RootBranch root, const char* keyName) = 0;
    virtual bool EnumKey(RootBranch root, const char* keyName, unsigned long index,
                         std::string& subKeyName) = 0;
    // Opens the machine-wide folder and file to the administrators' group
    // through adminUser's privileged tools.
    virtual AuthorizationType Authenticate(kpImpersonateUser* adminUser) = 0;

    // The names of the key's subkeys in document order.
    void GetSubSections(RootBranch root, const char* keyName, StringList& list);

    // 0 none, 1 the machine-wide file could not be saved, 2 another failure.
    int GetLastError() const { return m_nLastError; }

    // Finds "prefs.xml" in a "Quenlor Corporation" folder of the machine's
    // and of the user's settings folders, creating what is missing. Does
    // nothing when the singleton exists. A file that exists but cannot be
    // loaded throws CRegistryLoadException (a kpException) and leaves no
    // singleton; the file is not touched.
    static void CreateInstance();
    static CRegistry* GetInstance();
    // Saves nothing.
    static void DeleteInstance();

protected:
    CRegistry() = default;

    int m_nLastError = 0;

private:
    static CRegistry* s_instance;
};
