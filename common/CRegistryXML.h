#pragma once

#include "common/CRegistry.h"

#include <tinyxml.h>
#include <wx/thread.h>

#include <string>

class CAbstractFile;

// The registry on two XML files, both named "prefs.xml": the machine-wide
// one (kPublicBranch) and the user's (kUserBranch; any other branch value
// means the machine-wide one). Each file is read once, by Init; from then on
// the documents in memory are the registry, and every successful write saves
// its branch's whole document. A save writes a new file beside the old one
// and renames it into place, so the file holds the old document or the new
// one, never part of either; a file that the user may not write is never
// replaced. A failed save keeps the change in memory. Only a file that the
// next start loads is saved (CRegistryFileLoader: size, nesting, '<' and
// '='); a write that would make another is undone and answers false with
// m_nLastError 2, and keys are not created deeper than a file that loads.
//
// Every operation holds m_cs, which is re-entrant for the thread holding it.
class CRegistryXML : public CRegistry
{
public:
    CRegistryXML();
    ~CRegistryXML() override;

    bool WriteString(RootBranch root, const char* keyName, const char* valueName, const char* strValue) override;
    bool WriteInt(RootBranch root, const char* keyName, const char* valueName, int nValue) override;
    bool WriteStringList(RootBranch root, const char* keyName, const char* valueName,
                         const StringList& lstValue) override;
    std::string ReadString(RootBranch root, const char* keyName, const char* valueName,
                           const char* strDefault) override;
    int ReadInt(RootBranch root, const char* keyName, const char* valueName, int nDefault) override;
    StringList ReadStringList(RootBranch root, const char* keyName, const char* valueName) override;
    bool ValueExists(RootBranch root, const char* keyName, const char* valueName) override;
    bool DeleteValue(RootBranch root, const char* keyName, const char* valueName) override;
    int GetDataSize(RootBranch root, const char* keyName, const char* valueName) override;
    ValueType GetDataType(RootBranch root, const char* keyName, const char* valueName) override;
    int GetValuesCount(RootBranch root, const char* keyName) override;
    bool EnumValue(RootBranch root, const char* keyName, unsigned long index, std::string& valueName) override;
    bool KeyExists(RootBranch root, const char* keyName) override;
    bool CreateKey(RootBranch root, const char* keyName) override;
    bool DeleteKey(RootBranch root, const char* keyName) override;
    int GetSubKeysCount(RootBranch root, const char* keyName) override;
    bool EnumKey(RootBranch root, const char* keyName, unsigned long index, std::string& subKeyName) override;
    // Creates the machine-wide folder when missing (mkdir), then gives the
    // user running the program write access to the folder and the file with
    // an access-list entry of that user's own (setfacl), through adminUser;
    // the group and the others may only read them. A folder or file that is
    // a symbolic link, a file with a second name (hard link), or one that is
    // no longer the one first looked at when the tools are to run, is
    // refused (kAuthorizationError); the tools reach them only through this
    // process's open descriptors (/proc/<pid>/fd). A file that appears
    // during the run gets nothing. Each tool runs only after the one before
    // answered Granted. Also creates the user's folder when missing. Answers
    // the last tool's answer.
    AuthorizationType Authenticate(kpImpersonateUser* adminUser) override;

    // Loads both files, creating a missing one with the empty registry. A
    // machine-wide file that cannot be created leaves an empty branch in
    // memory whose writes fail with m_nLastError 1; a user's file that cannot
    // be created, an empty one whose writes fail with 2. A null file object
    // (no settings folder) gives such an empty branch that is never saved.
    // A file that exists but cannot be loaded throws CRegistryLoadException.
    virtual void Init(CAbstractFile* publicXML, CAbstractFile* userXML);
    virtual bool WriteBool(RootBranch root, const char* keyName, const char* valueName, bool bValue);
    virtual bool WriteULong(RootBranch root, const char* keyName, const char* valueName, unsigned long dwValue);
    virtual bool WriteFloat(RootBranch root, const char* keyName, const char* valueName, double fValue);
    virtual bool WriteBinary(RootBranch root, const char* keyName, const char* valueName, unsigned long dataSize,
                             void* data);
    virtual bool ReadBool(RootBranch root, const char* keyName, const char* valueName, bool bDefault);
    virtual unsigned long ReadULong(RootBranch root, const char* keyName, const char* valueName,
                                    unsigned long ulDefault);
    virtual double ReadFloat(RootBranch root, const char* keyName, const char* valueName, double fDefault);
    virtual bool ReadBinary(RootBranch root, const char* keyName, const char* valueName, unsigned long bufSize,
                            void* buf);

protected:
    // Saves the branch's document; throws kpException (errFile 5 for the
    // machine-wide file, errInternal -1 otherwise) when it cannot, and
    // CRegistryLoadException when the file saved would not load.
    void Flush(RootBranch root);
    // The branch's first "Root" element, appended in memory when missing.
    TiXmlElement* FindRootNode(RootBranch root);
    // The key at keyName below parent (parent itself for an empty path or a
    // lone '\'), created when bCreate; null when missing.
    TiXmlElement* GetKeyNode(TiXmlElement* parent, const char* keyName, bool bCreate);
    TiXmlElement* GetValueNode(TiXmlElement* key, const char* valueName, bool bCreate, ValueType type);
    bool WriteValueNode(RootBranch root, const char* keyName, const char* valueName, ValueType type,
                        const char* strValue);
    TiXmlText* GetValueTextNode(TiXmlElement* value, bool bCreate);
    ValueType GetValueNodeType(TiXmlElement* value);
    static const char* GetTypeName(ValueType type);

    TiXmlDocument& Document(RootBranch root);
    // The failure rule of every writer: records the reason, answers false.
    // A change that would make a file the next start refuses is undone:
    // the document goes back to before, when given.
    bool FlushOrRecord(RootBranch root, const TiXmlDocument* before = nullptr);

    wxCriticalSection m_cs;
    std::string m_publicXMLPath;
    TiXmlDocument m_publicDoc;
    std::string m_userXMLPath;
    TiXmlDocument m_userDoc;
};

// Appends size bytes as uppercase hexadecimal digit pairs to out.
void EncodeBinary(int size, char* data, std::string& out);
// Writes at most size bytes decoded from the hexadecimal digits of text
// (other characters are skipped) to out; the bytes after them are untouched.
void DecodeBinary(const char* text, int size, char* out);
