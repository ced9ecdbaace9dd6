/*
 * An interface for a preference store keyed by C strings. The string and int accessors must be
 * implemented. The list accessors, Read and Save default to doing nothing, and any key gives an
 * empty list.
 */
#pragma once

#include <list>
#include <string>

// A set of preferences addressed by fixed key names.
class kpAbstractPreferences
{
public:
    virtual ~kpAbstractPreferences() = default;

    virtual void SetStringValue(const char* key, const char* value) = 0;
    virtual void SetIntValue(const char* key, int value) = 0;
    virtual std::string GetStringValue(const char* key) = 0;
    virtual int GetIntValue(const char* key) = 0;
    virtual std::list<std::string> GetMultiStringValue(const char*) { return std::list<std::string>(); }
    virtual void SetMultiStringValue(const char*, const std::list<std::string>&) {}
    virtual void Read() {}
    virtual void Save() {}
};
