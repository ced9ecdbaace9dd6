#include "common/CRegistryXML.h"

#include "common/CFile.h"
#include "common/CRegistryFileLoader.h"
#include "common/CRegistryFileSaver.h"
#include "common/CRegistryLoadException.h"
#include "common/FileDescriptor.h"
#include "common/kpException.h"
#include "common/kpImpersonateUser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace
{
const char newRegistryBranch[] = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n"
                                 "<!-- DO NOT EDIT -->\n"
                                 "<Root>\n"
                                 "</Root>";

const char sRootNode[] = "Root";
const char sKeyNode[] = "Key";
const char sValueNode[] = "Value";
const char sNameAttribute[] = "Name";
const char sTypeAttribute[] = "Type";
const char sStringType[] = "String";
const char sNumberType[] = "Number";
const char sBooleanType[] = "Boolean";
const char sFloatType[] = "Float";
const char sBinaryType[] = "Binary";
const char sUnknownType[] = "Unknown";
const char sBooleanTrue[] = "Yes";
const char sBooleanFalse[] = "No";

// The tool that changes access lists (Debian's package "acl").
const char kSetAccessList[] = "/usr/bin/setfacl";

bool equalsIgnoringCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        char x = *a;
        char y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

bool isElement(TiXmlNode* node, const char* tag)
{
    return node->ToElement() != nullptr && equalsIgnoringCase(node->Value(), tag);
}

// How many elements deep node lies (the root element is 1).
int nestingOf(const TiXmlNode* node)
{
    int depth = 0;
    for (; node != nullptr; node = node->Parent())
    {
        if (node->ToElement() != nullptr)
            ++depth;
    }
    return depth;
}

// The document as its SaveFile prints it.
bool printDocument(TiXmlDocument& doc, std::string& text, std::string& error)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (stream == nullptr)
    {
        error = std::strerror(errno);
        return false;
    }
    const bool printed = doc.SaveFile(stream);
    const bool closed = std::fclose(stream) == 0;
    if (printed && closed)
        text.assign(buffer, size);
    else
        error = "out of memory";
    std::free(buffer);
    return printed && closed;
}

std::string pathOf(CAbstractFile* file)
{
    if (file == nullptr)
        return std::string();
    char path[256] = {};
    return file->GetPath(path, sizeof path);
}

std::string directoryOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// A regular file with no other name: a hard link to a file elsewhere, one
// the user may not even read, is never taken for a preference file.
bool isLoneRegularFile(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// Whether fd is open on what Authenticate checked before its pause: the same
// folder, or the same regular file still without another name. A folder made
// during the run (nothing checked) need only be a folder.
bool isStillChecked(int fd, const struct stat* checked, bool folder)
{
    struct stat now;
    if (fd < 0 || ::fstat(fd, &now) != 0)
        return false;
    if (folder ? !S_ISDIR(now.st_mode) : !isLoneRegularFile(now))
        return false;
    return checked == nullptr || (now.st_dev == checked->st_dev && now.st_ino == checked->st_ino);
}

// A name that reaches the file open at fd and nothing else, whatever is
// renamed or linked in its folder meanwhile; also for a tool run as another
// user, as long as this process lives.
std::string pathThrough(int fd)
{
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
}

CRegistry::AuthorizationType runPrivileged(kpImpersonateUser* adminUser, const char* tool,
                                           std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return adminUser->ExecuteWithPrivileges(tool, argv.data());
}
}

CRegistryXML::CRegistryXML() = default;

CRegistryXML::~CRegistryXML() = default;

TiXmlDocument& CRegistryXML::Document(RootBranch root)
{
    return root == kUserBranch ? m_userDoc : m_publicDoc;
}

void CRegistryXML::Init(CAbstractFile* publicXML, CAbstractFile* userXML)
{
    wxCriticalSectionLocker lock(m_cs);
    const std::string newFile = newRegistryBranch;
    std::string error;

    m_publicXMLPath = pathOf(publicXML);
    bool load = !m_publicXMLPath.empty();
    if (load && !exists(m_publicXMLPath))
        load = CRegistryFileSaver::Save(m_publicXMLPath, newFile, error);
    if (load)
    {
        if (!CRegistryFileLoader::Load(m_publicDoc, m_publicXMLPath, error))
            throw CRegistryLoadException(m_publicXMLPath, error);
    }
    else
    {
        m_publicDoc.Clear();
        m_publicDoc.Parse(newRegistryBranch);
    }

    m_userXMLPath = pathOf(userXML);
    if (m_userXMLPath.empty())
        return;
    if (!exists(m_userXMLPath) && !CRegistryFileSaver::Save(m_userXMLPath, newFile, error))
    {
        m_userXMLPath.clear();
        return;
    }
    if (!CRegistryFileLoader::Load(m_userDoc, m_userXMLPath, error))
        throw CRegistryLoadException(m_userXMLPath, error);
}

void CRegistryXML::Flush(RootBranch root)
{
    wxCriticalSectionLocker lock(m_cs);
    if (root != kPublicBranch && root != kUserBranch)
        return;
    const bool machineWide = root == kPublicBranch;
    const std::string& path = machineWide ? m_publicXMLPath : m_userXMLPath;
    TiXmlDocument& doc = Document(root);
    if (path.empty())
    {
        throw kpException(kpException::errInternal, -1,
                          machineWide ? "Public Branch not initialized, can not write"
                                      : "User Branch not initialized, can not write");
    }
    if (machineWide)
        doc.ClearError();

    std::string text;
    std::string error;
    bool saved = printDocument(doc, text, error);
    if (saved)
    {
        // Saved only as the next start loads it: the same check on the same
        // bytes.
        TiXmlDocument loaded;
        if (!CRegistryFileLoader::Parse(loaded, text, error))
            throw CRegistryLoadException(path, error);
        saved = CRegistryFileSaver::Save(path, text, error);
    }
    if (saved)
        return;
    if (machineWide)
        throw kpException(kpException::errFile, 5, "");
    const std::string description = doc.Error() ? doc.ErrorDesc() : error;
    throw kpException(kpException::errInternal, -1, description.c_str());
}

bool CRegistryXML::FlushOrRecord(RootBranch root, const TiXmlDocument* before)
{
    try
    {
        Flush(root);
        return true;
    }
    catch (const CRegistryLoadException&)
    {
        // A file that the next start would refuse: the change is undone, so
        // that the branch can still be saved.
        if (before != nullptr)
            Document(root) = *before;
        m_nLastError = 2;
        return false;
    }
    catch (const kpException& e)
    {
        m_nLastError = (e.m_source == kpException::errFile && e.m_cause == 5) ? 1 : 2;
        return false;
    }
}

TiXmlElement* CRegistryXML::FindRootNode(RootBranch root)
{
    wxCriticalSectionLocker lock(m_cs);
    TiXmlDocument& doc = Document(root);
    for (TiXmlNode* node = doc.FirstChild(); node != nullptr; node = node->NextSibling())
    {
        if (isElement(node, sRootNode))
            return node->ToElement();
    }
    TiXmlNode* added = doc.LinkEndChild(new TiXmlElement(sRootNode));
    return added != nullptr ? added->ToElement() : nullptr;
}

// Walks the path one component at a time; the first key of a matching name
// is followed and its namesakes are not tried.
TiXmlElement* CRegistryXML::GetKeyNode(TiXmlElement* parent, const char* keyName, bool bCreate)
{
    wxCriticalSectionLocker lock(m_cs);
    if (parent == nullptr || keyName == nullptr)
        return parent;
    const char* path = keyName;
    if (std::strcmp(path, "\\") == 0)
        return parent;
    while (*path != '\0')
    {
        if (*path == '\\')
            ++path;
        const char* separator = std::strchr(path, '\\');
        const std::string component = separator != nullptr ? std::string(path, separator) : std::string(path);
        const char* rest = separator != nullptr ? separator : "";
        if (std::strcmp(rest, "\\") == 0)
            rest = "";

        TiXmlElement* found = nullptr;
        for (TiXmlNode* node = parent->FirstChild(); node != nullptr; node = node->NextSibling())
        {
            if (isElement(node, sKeyNode) &&
                equalsIgnoringCase(node->ToElement()->Attribute(sNameAttribute), component.c_str()))
            {
                found = node->ToElement();
                break;
            }
        }
        if (found == nullptr)
        {
            // A key, its value and a list's item must still load again.
            if (!bCreate || nestingOf(parent) + 3 > CRegistryFileLoader::kMaxNesting)
                return nullptr;
            auto* key = new TiXmlElement(sKeyNode);
            key->SetAttribute(sNameAttribute, component.c_str());
            TiXmlNode* added = parent->LinkEndChild(key);
            found = added != nullptr ? added->ToElement() : nullptr;
            if (found == nullptr)
                return nullptr;
        }
        parent = found;
        path = rest;
    }
    return parent;
}

TiXmlElement* CRegistryXML::GetValueNode(TiXmlElement* key, const char* valueName, bool bCreate, ValueType type)
{
    wxCriticalSectionLocker lock(m_cs);
    if (key == nullptr)
        return nullptr;
    if (valueName == nullptr)
        valueName = "";
    for (TiXmlNode* node = key->FirstChild(); node != nullptr; node = node->NextSibling())
    {
        if (isElement(node, sValueNode) &&
            equalsIgnoringCase(node->ToElement()->Attribute(sNameAttribute), valueName))
        {
            if (bCreate)
                node->ToElement()->SetAttribute(sTypeAttribute, GetTypeName(type));
            return node->ToElement();
        }
    }
    if (!bCreate)
        return nullptr;
    auto* value = new TiXmlElement(sValueNode);
    value->SetAttribute(sNameAttribute, valueName);
    value->SetAttribute(sTypeAttribute, GetTypeName(type));
    TiXmlNode* added = key->LinkEndChild(value);
    if (added == nullptr)
        return nullptr;
    GetValueTextNode(added->ToElement(), true);
    return added->ToElement();
}

TiXmlText* CRegistryXML::GetValueTextNode(TiXmlElement* value, bool bCreate)
{
    wxCriticalSectionLocker lock(m_cs);
    if (value == nullptr)
        return nullptr;
    for (TiXmlNode* node = value->FirstChild(); node != nullptr; node = node->NextSibling())
    {
        if (node->ToText() != nullptr)
            return node->ToText();
    }
    if (!bCreate)
        return nullptr;
    TiXmlNode* added = value->LinkEndChild(new TiXmlText(""));
    return added != nullptr ? added->ToText() : nullptr;
}

CRegistry::ValueType CRegistryXML::GetValueNodeType(TiXmlElement* value)
{
    wxCriticalSectionLocker lock(m_cs);
    const char* name = value != nullptr ? value->Attribute(sTypeAttribute) : nullptr;
    if (equalsIgnoringCase(name, sStringType))
        return kTypeString;
    if (equalsIgnoringCase(name, sNumberType))
        return kTypeNumber;
    if (equalsIgnoringCase(name, sBooleanType))
        return kTypeBoolean;
    if (equalsIgnoringCase(name, sFloatType))
        return kTypeFloat;
    if (equalsIgnoringCase(name, sBinaryType))
        return kTypeBinary;
    return kTypeUnknown;
}

const char* CRegistryXML::GetTypeName(ValueType type)
{
    switch (type)
    {
    case kTypeString:
        return sStringType;
    case kTypeNumber:
        return sNumberType;
    case kTypeBoolean:
        return sBooleanType;
    case kTypeFloat:
        return sFloatType;
    case kTypeBinary:
        return sBinaryType;
    default:
        return sUnknownType;
    }
}

bool CRegistryXML::WriteValueNode(RootBranch root, const char* keyName, const char* valueName, ValueType type,
                                  const char* strValue)
{
    wxCriticalSectionLocker lock(m_cs);
    const TiXmlDocument before(Document(root));
    TiXmlElement* key = GetKeyNode(FindRootNode(root), keyName, true);
    TiXmlText* text = GetValueTextNode(GetValueNode(key, valueName, true, type), true);
    if (text == nullptr)
        return false;
    text->SetValue(strValue != nullptr ? strValue : "");
    return FlushOrRecord(root, &before);
}

bool CRegistryXML::WriteString(RootBranch root, const char* keyName, const char* valueName, const char* strValue)
{
    return WriteValueNode(root, keyName, valueName, kTypeString, strValue);
}

bool CRegistryXML::WriteInt(RootBranch root, const char* keyName, const char* valueName, int nValue)
{
    return WriteValueNode(root, keyName, valueName, kTypeNumber, std::to_string(nValue).c_str());
}

bool CRegistryXML::WriteULong(RootBranch root, const char* keyName, const char* valueName, unsigned long dwValue)
{
    return WriteValueNode(root, keyName, valueName, kTypeNumber, std::to_string(dwValue).c_str());
}

bool CRegistryXML::WriteBool(RootBranch root, const char* keyName, const char* valueName, bool bValue)
{
    return WriteValueNode(root, keyName, valueName, kTypeBoolean, bValue ? sBooleanTrue : sBooleanFalse);
}

bool CRegistryXML::WriteFloat(RootBranch root, const char* keyName, const char* valueName, double fValue)
{
    // Little-endian on every host, so files move between machines.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &fValue, sizeof bits);
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    std::string text;
    EncodeBinary(8, bytes, text);
    return WriteValueNode(root, keyName, valueName, kTypeFloat, text.c_str());
}

bool CRegistryXML::WriteBinary(RootBranch root, const char* keyName, const char* valueName,
                               unsigned long dataSize, void* data)
{
    std::string text;
    if (data != nullptr)
        EncodeBinary(static_cast<int>(dataSize), static_cast<char*>(data), text);
    return WriteValueNode(root, keyName, valueName, kTypeBinary, text.c_str());
}

bool CRegistryXML::WriteStringList(RootBranch root, const char* keyName, const char* valueName,
                                   const StringList& lstValue)
{
    wxCriticalSectionLocker lock(m_cs);
    const TiXmlDocument before(Document(root));
    TiXmlElement* key = GetKeyNode(FindRootNode(root), keyName, true);
    TiXmlElement* value = GetValueNode(key, valueName, true, kTypeStringList);
    if (value == nullptr)
        return false;
    value->Clear();
    for (const std::string& entry : lstValue)
    {
        auto* item = new TiXmlElement(sValueNode);
        item->LinkEndChild(new TiXmlText(entry.c_str()));
        value->LinkEndChild(item);
    }
    return FlushOrRecord(root, &before);
}

std::string CRegistryXML::ReadString(RootBranch root, const char* keyName, const char* valueName,
                                     const char* strDefault)
{
    wxCriticalSectionLocker lock(m_cs);
    TiXmlElement* key = GetKeyNode(FindRootNode(root), keyName, false);
    TiXmlText* text = GetValueTextNode(GetValueNode(key, valueName, false, kTypeUnknown), false);
    if (text != nullptr)
        return text->Value();
    return strDefault != nullptr ? strDefault : "";
}

int CRegistryXML::ReadInt(RootBranch root, const char* keyName, const char* valueName, int nDefault)
{
    const std::string text = ReadString(root, keyName, valueName, "");
    return text.empty() ? nDefault : std::atoi(text.c_str());
}

unsigned long CRegistryXML::ReadULong(RootBranch root, const char* keyName, const char* valueName,
                                      unsigned long ulDefault)
{
    const std::string text = ReadString(root, keyName, valueName, "");
    if (text.empty())
        return ulDefault;
    // As "%lu" reads it, without scanf's undefined result on overflow.
    char* end = nullptr;
    const unsigned long number = std::strtoul(text.c_str(), &end, 10);
    return end == text.c_str() ? 0 : number;
}

bool CRegistryXML::ReadBool(RootBranch root, const char* keyName, const char* valueName, bool bDefault)
{
    const std::string text = ReadString(root, keyName, valueName, "");
    return text.empty() ? bDefault : equalsIgnoringCase(text.c_str(), sBooleanTrue);
}

double CRegistryXML::ReadFloat(RootBranch root, const char* keyName, const char* valueName, double fDefault)
{
    const std::string text = ReadString(root, keyName, valueName, "");
    if (text.empty())
        return fDefault;
    unsigned char bytes[8] = {};
    DecodeBinary(text.c_str(), 8, reinterpret_cast<char*>(bytes));
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    return number;
}

bool CRegistryXML::ReadBinary(RootBranch root, const char* keyName, const char* valueName, unsigned long bufSize,
                              void* buf)
{
    const std::string text = ReadString(root, keyName, valueName, "");
    if (text.empty() || buf == nullptr)
        return false;
    const unsigned long limit = static_cast<unsigned long>(INT32_MAX);
    DecodeBinary(text.c_str(), static_cast<int>(bufSize < limit ? bufSize : limit), static_cast<char*>(buf));
    return true;
}

StringList CRegistryXML::ReadStringList(RootBranch root, const char* keyName, const char* valueName)
{
    wxCriticalSectionLocker lock(m_cs);
    StringList list;
    TiXmlElement* key = GetKeyNode(FindRootNode(root), keyName, false);
    TiXmlElement* value = GetValueNode(key, valueName, false, kTypeUnknown);
    if (value == nullptr)
        return list;
    for (TiXmlElement* item = value->FirstChildElement(sValueNode); item != nullptr;
         item = item->NextSiblingElement(sValueNode))
    {
        if (TiXmlText* text = GetValueTextNode(item, false))
            list.push_back(text->Value());
    }
    return list;
}

bool CRegistryXML::ValueExists(RootBranch root, const char* keyName, const char* valueName)
{
    wxCriticalSectionLocker lock(m_cs);
    TiXmlElement* key = GetKeyNode(FindRootNode(root), keyName, false);
    return GetValueNode(key, valueName, false, kTypeUnknown) != nullptr;
}

bool CRegistryXML::KeyExists(RootBranch root, const char* keyName)
{
    wxCriticalSectionLocker lock(m_cs);
    return GetKeyNode(FindRootNode(root), keyName, false) != nullptr;
}

CRegistry::ValueType CRegistryXML::GetDataType(RootBranch root, const char* keyName, const char* valueName)
{
    wxCriticalSectionLocker lock(m_cs);
    TiXmlElement* key = GetKeyNode(FindRootNode(root), keyName, false);
    TiXmlElement* value = GetValueNode(key, valueName, false, kTypeUnknown);
    return value != nullptr ? GetValueNodeType(value) : kTypeUnknown;
}

int CRegistryXML::GetDataSize(RootBranch root, const char* keyName, const char* valueName)
{
    wxCriticalSectionLocker lock(m_cs);
    switch (GetDataType(root, keyName, valueName))
    {
    case kTypeString:
        return static_cast<int>(ReadString(root, keyName, valueName, "").size()) + 1;
    case kTypeNumber:
        return 4;
    case kTypeBoolean:
        return 1;
    case kTypeFloat:
        return 8;
    case kTypeBinary:
        return static_cast<int>(ReadString(root, keyName, valueName, "").size() / 2);
    default:
        return 0;
    }
}

namespace
{
// The index-th child element with tag, or null.
TiXmlElement* nthChild(TiXmlElement* parent, const char* tag, unsigned long index)
{
    if (parent == nullptr)
        return nullptr;
    for (TiXmlNode* node = parent->FirstChild(); node != nullptr; node = node->NextSibling())
    {
        if (isElement(node, tag) && index-- == 0)
            return node->ToElement();
    }
    return nullptr;
}

int countChildren(TiXmlElement* parent, const char* tag)
{
    int count = 0;
    if (parent == nullptr)
        return 0;
    for (TiXmlNode* node = parent->FirstChild(); node != nullptr; node = node->NextSibling())
    {
        if (isElement(node, tag))
            ++count;
    }
    return count;
}

bool nameOfChild(TiXmlElement* parent, const char* tag, unsigned long index, std::string& name)
{
    TiXmlElement* child = nthChild(parent, tag, index);
    if (child == nullptr)
        return false;
    const char* text = child->Attribute(sNameAttribute);
    name = text != nullptr ? text : "";
    return true;
}
}

int CRegistryXML::GetValuesCount(RootBranch root, const char* keyName)
{
    wxCriticalSectionLocker lock(m_cs);
    return countChildren(GetKeyNode(FindRootNode(root), keyName, false), sValueNode);
}

bool CRegistryXML::EnumValue(RootBranch root, const char* keyName, unsigned long index, std::string& valueName)
{
    wxCriticalSectionLocker lock(m_cs);
    return nameOfChild(GetKeyNode(FindRootNode(root), keyName, false), sValueNode, index, valueName);
}

int CRegistryXML::GetSubKeysCount(RootBranch root, const char* keyName)
{
    wxCriticalSectionLocker lock(m_cs);
    return countChildren(GetKeyNode(FindRootNode(root), keyName, false), sKeyNode);
}

bool CRegistryXML::EnumKey(RootBranch root, const char* keyName, unsigned long index, std::string& subKeyName)
{
    wxCriticalSectionLocker lock(m_cs);
    return nameOfChild(GetKeyNode(FindRootNode(root), keyName, false), sKeyNode, index, subKeyName);
}

bool CRegistryXML::CreateKey(RootBranch root, const char* keyName)
{
    wxCriticalSectionLocker lock(m_cs);
    const TiXmlDocument before(Document(root));
    TiXmlElement* rootNode = FindRootNode(root);
    if (rootNode == nullptr || GetKeyNode(rootNode, keyName, true) == nullptr)
        return false;
    return FlushOrRecord(root, &before);
}

bool CRegistryXML::DeleteKey(RootBranch root, const char* keyName)
{
    wxCriticalSectionLocker lock(m_cs);
    TiXmlElement* rootNode = FindRootNode(root);
    if (rootNode == nullptr)
        return false;
    TiXmlElement* key = GetKeyNode(rootNode, keyName, false);
    if (key == nullptr)
        return true;
    if (key == rootNode || key->Parent() == nullptr)
        return false;
    if (!key->Parent()->RemoveChild(key))
        return false;
    return FlushOrRecord(root);
}

bool CRegistryXML::DeleteValue(RootBranch root, const char* keyName, const char* valueName)
{
    wxCriticalSectionLocker lock(m_cs);
    TiXmlElement* rootNode = FindRootNode(root);
    if (rootNode == nullptr)
        return false;
    TiXmlElement* key = GetKeyNode(rootNode, keyName, false);
    if (key == nullptr)
        return true;
    TiXmlElement* value = GetValueNode(key, valueName, false, kTypeUnknown);
    if (value == nullptr)
        return true;
    if (!key->RemoveChild(value))
        return false;
    return FlushOrRecord(root);
}

CRegistry::AuthorizationType CRegistryXML::Authenticate(kpImpersonateUser* adminUser)
{
    std::string publicPath;
    std::string userPath;
    {
        wxCriticalSectionLocker lock(m_cs);
        publicPath = m_publicXMLPath;
        userPath = m_userXMLPath;
    }
    if (adminUser == nullptr || publicPath.empty())
        return kAuthorizationError;

    // The tools run as an administrator, in a folder that an older version
    // may have left open to every user: what they change is what was checked
    // before the pause, opened without following a link, and they reach it
    // only through its open descriptor, never by a path that another user
    // could point elsewhere meanwhile. Anything else gets nothing.
    const std::string folder = directoryOf(publicPath);
    const std::string fileName = publicPath.substr(publicPath.rfind('/') + 1);
    if (folder.empty() || fileName.empty())
        return kAuthorizationError;
    struct stat folderChecked;
    const bool hadFolder = ::lstat(folder.c_str(), &folderChecked) == 0;
    struct stat fileChecked;
    const bool hadFile = hadFolder && ::lstat(publicPath.c_str(), &fileChecked) == 0;
    if ((hadFolder && !S_ISDIR(folderChecked.st_mode)) || (hadFile && !isLoneRegularFile(fileChecked)))
        return kAuthorizationError;

    AuthorizationType answer = kAuthorizationGranted;
    if (!hadFolder)
        answer = runPrivileged(adminUser, "/bin/mkdir", {folder});

    // Lets the privileged mkdir finish before its folder is changed.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const FileDescriptor folderNow(::open(folder.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
    const FileDescriptor fileNow(hadFile && folderNow >= 0
                                     ? ::openat(folderNow, fileName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)
                                     : -1);
    if (answer == kAuthorizationGranted &&
        (!isStillChecked(folderNow, hadFolder ? &folderChecked : nullptr, true) ||
         (hadFile && !isStillChecked(fileNow, &fileChecked, false))))
        answer = kAuthorizationError;

    // An entry of its own for the user running the program: the group and
    // the others may read, as before; only the owner, the administrators
    // and this user write. Each tool runs only after the last one answered
    // Granted, so a refusal is never followed by a success.
    const std::string user = std::to_string(::getuid());
    if (answer == kAuthorizationGranted)
        answer = runPrivileged(adminUser, kSetAccessList,
                               {"-m", "u:" + user + ":rwx,g::r-x,o::r-x", "--", pathThrough(folderNow)});
    if (answer == kAuthorizationGranted && hadFile)
        answer = runPrivileged(adminUser, kSetAccessList,
                               {"-m", "u:" + user + ":rw-,g::r--,o::r--", "--", pathThrough(fileNow)});

    const std::string userFolder = directoryOf(userPath);
    if (!userFolder.empty() && !exists(userFolder))
        ::mkdir(userFolder.c_str(), 0775);

    return answer;
}

void EncodeBinary(int size, char* data, std::string& out)
{
    static const char digits[] = "0123456789ABCDEF";
    if (size <= 0 || data == nullptr)
        return;
    out.reserve(out.size() + 2 * static_cast<std::size_t>(size) + 1);
    for (int i = 0; i < size; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
}

namespace
{
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
}

void DecodeBinary(const char* text, int size, char* out)
{
    if (text == nullptr || *text == '\0' || size <= 0 || out == nullptr)
        return;
    std::string digits;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (hexValue(*c) >= 0)
            digits += *c;
    }
    const std::size_t pairs = digits.size() / 2;
    const std::size_t count = pairs < static_cast<std::size_t>(size) ? pairs : static_cast<std::size_t>(size);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<char>(hexValue(digits[2 * i]) * 16 + hexValue(digits[2 * i + 1]));
}
