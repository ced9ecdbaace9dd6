#pragma once

#include <chrono>
#include <string>

// Passwords in the desktop's Secret Service (libsecret): one item per service
// name and account name, both attributes of our one schema, in whichever of
// the user's collections it lies; a new one goes to the default collection.
// Texts are UTF-8.
//
// Every call blocks the calling thread, running a private main context of
// its own until the service answers, and gives up after the time-out: a
// locked collection may bring up the desktop's unlock dialogue, which is
// left to the user for that long and then dismissed. A request already sent
// when the call gives up may still take effect once the service answers.
// The wizard calls from the user-interface thread, whose toolkit events wait
// meanwhile. Nothing is logged.
class SecretStore
{
public:
    enum class Result
    {
        kOk,
        kNotFound, // Fetch only: the service holds no such item
        kFailed    // no session bus, no service, refused, dismissed or timed out
    };

    // The schema's name and its two attributes, as other Secret Service
    // clients see them.
    static const char* const kSchemaName;
    static const char* const kServiceAttribute;
    static const char* const kAccountAttribute;

    // Long enough for a person to unlock the keyring in the dialogue.
    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};

    explicit SecretStore(std::chrono::milliseconds timeout = kDefaultTimeout);

    // Replaces the secret of the item already there, in its collection (of
    // each, should there be several). Where there is none, or none could
    // take it (its collection stayed locked), adds an item to the default
    // collection, labelled with the service name, which Fetch then answers.
    // kOk once an item holds the new secret. The call's time-out holds for
    // all of its steps together.
    Result Store(const std::string& service, const std::string& account, const std::string& password) const;

    // Sets password to the item's secret on kOk; otherwise leaves it as it
    // was. Of several items, one that can be read without unlocking a
    // collection, the one changed last as the service lists them.
    Result Fetch(const std::string& service, const std::string& account, std::string& password) const;

    // Overwrites the text's bytes (in a way the compiler keeps), then empties it.
    static void Wipe(std::string& text) noexcept;

private:
    std::chrono::milliseconds m_timeout;
};
