#include "common/kpUtility.h"

#include "common/linux/SecretStore.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "common/CRegistry.h"

namespace
{
struct GObjectUnref
{
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
struct GErrorFree
{
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct HashTableUnref
{
    void operator()(GHashTable* table) const noexcept { g_hash_table_unref(table); }
};
struct ItemListFree
{
    void operator()(GList* items) const noexcept { g_list_free_full(items, g_object_unref); }
};

std::unique_ptr<SecretService, GObjectUnref> service()
{
    GError* error = nullptr;
    std::unique_ptr<SecretService, GObjectUnref> connected(
        secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error));
    std::unique_ptr<GError, GErrorFree> owned(error);
    EXPECT_EQ(owned, nullptr) << owned->message;
    return connected;
}

// Every item of ours for the pair, locked or not, straight from the service.
std::unique_ptr<GList, ItemListFree> itemsFor(const std::string& server, const std::string& user)
{
    std::unique_ptr<GHashTable, HashTableUnref> attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("xdg:schema"),
                        const_cast<char*>(SecretStore::kSchemaName));
    g_hash_table_insert(attributes.get(), const_cast<char*>(SecretStore::kServiceAttribute),
                        const_cast<char*>(server.c_str()));
    g_hash_table_insert(attributes.get(), const_cast<char*>(SecretStore::kAccountAttribute),
                        const_cast<char*>(user.c_str()));
    GError* error = nullptr;
    std::unique_ptr<GList, ItemListFree> items(secret_service_search_sync(
        service().get(), nullptr, attributes.get(), SECRET_SEARCH_ALL, nullptr, &error));
    std::unique_ptr<GError, GErrorFree> owned(error);
    EXPECT_EQ(owned, nullptr) << owned->message;
    return items;
}

unsigned itemCount(const std::string& server, const std::string& user)
{
    return g_list_length(itemsFor(server, user).get());
}

// The secret of every item of ours for the pair, "(locked)" for one that
// cannot be read, in the service's order.
std::vector<std::string> secretsOf(const std::string& server, const std::string& user)
{
    std::vector<std::string> secrets;
    auto items = itemsFor(server, user);
    for (GList* entry = items.get(); entry != nullptr; entry = entry->next)
    {
        auto* item = static_cast<SecretItem*>(entry->data);
        if (secret_item_get_locked(item) || !secret_item_load_secret_sync(item, nullptr, nullptr))
        {
            secrets.push_back("(locked)");
            continue;
        }
        std::unique_ptr<SecretValue, decltype(&secret_value_unref)> value(secret_item_get_secret(item),
                                                                          &secret_value_unref);
        const gchar* text = value ? secret_value_get_text(value.get()) : nullptr;
        secrets.push_back(text != nullptr ? text : "(no text)");
    }
    return secrets;
}

wxString fetched(const wxString& server, const wxString& user, const wxString& before = "untouched")
{
    wxString password = before;
    kpUtility::FetchPassword(server, user, password);
    return password;
}
} // namespace

TEST(Keychain, StoringForANewPairAddsOneItem)
{
    ASSERT_EQ(itemCount("alpha", "joe"), 0u);
    kpUtility::StorePassword("alpha", "joe", "s3cret!");
    EXPECT_EQ(fetched("alpha", "joe"), "s3cret!");

    auto items = itemsFor("alpha", "joe");
    ASSERT_EQ(g_list_length(items.get()), 1u);
    auto* item = static_cast<SecretItem*>(items->data);
    std::unique_ptr<gchar, decltype(&g_free)> label(secret_item_get_label(item), &g_free);
    EXPECT_STREQ(label.get(), "alpha");
}

TEST(Keychain, StoringAgainReplacesThePasswordWithoutASecondItem)
{
    kpUtility::StorePassword("bravo", "ann", "first");
    kpUtility::StorePassword("bravo", "ann", "second");
    EXPECT_EQ(fetched("bravo", "ann"), "second");
    EXPECT_EQ(itemCount("bravo", "ann"), 1u);
}

TEST(Keychain, SameUserOnTwoServersKeepsTwoItems)
{
    kpUtility::StorePassword("charlie", "sam", "for-charlie");
    kpUtility::StorePassword("charlie2", "sam", "for-charlie2");
    EXPECT_EQ(fetched("charlie", "sam"), "for-charlie");
    EXPECT_EQ(fetched("charlie2", "sam"), "for-charlie2");
    EXPECT_EQ(itemCount("charlie", "sam"), 1u);
    EXPECT_EQ(itemCount("charlie2", "sam"), 1u);
}

TEST(Keychain, StoredEmptyPasswordIsFetchedAsEmptyText)
{
    kpUtility::StorePassword("delta", "eve", "");
    EXPECT_EQ(fetched("delta", "eve", "not empty"), "");
    EXPECT_EQ(itemCount("delta", "eve"), 1u);
}

TEST(Keychain, PasswordKeepsEveryCharacter)
{
    const wxString password = wxString::FromUTF8("p\xC3\xA4ss w\xC3\xB6rd \xE2\x82\xAC \"'\\;$(x)");
    const wxString user = wxString::FromUTF8("j\xC3\xBCrgen");
    kpUtility::StorePassword("echo", user, password);
    EXPECT_EQ(fetched("echo", user), password);
}

// A lookup finds only the exact server and user that were stored.
class KeychainMissing : public testing::TestWithParam<std::pair<std::string, std::string>>
{
};

TEST_P(KeychainMissing, FetchLeavesTheCallersTextUnchanged)
{
    kpUtility::StorePassword("foxtrot", "kim", "kims-password");
    const auto& [server, user] = GetParam();
    EXPECT_EQ(fetched(wxString::FromUTF8(server), wxString::FromUTF8(user)), "untouched");
    EXPECT_EQ(fetched(wxString::FromUTF8(server), wxString::FromUTF8(user), ""), "");
}

INSTANTIATE_TEST_SUITE_P(OtherPairs, KeychainMissing,
                         testing::Values(std::make_pair<std::string, std::string>("foxtrot", "ki"),
                                         std::make_pair<std::string, std::string>("foxtrot", "kimberly"),
                                         std::make_pair<std::string, std::string>("foxtrot", "KIM"),
                                         std::make_pair<std::string, std::string>("foxtro", "kim"),
                                         std::make_pair<std::string, std::string>("golf", "kim"),
                                         std::make_pair<std::string, std::string>("", "kim"),
                                         std::make_pair<std::string, std::string>("foxtrot", "")));

// Items of another program with the same two attributes are not ours.
TEST(Keychain, ItemsOfAnotherSchemaAreIgnored)
{
    SecretSchema foreign{};
    foreign.name = "org.example.Other";
    foreign.flags = SECRET_SCHEMA_NONE;
    foreign.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    foreign.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    GError* error = nullptr;
    ASSERT_TRUE(secret_password_store_sync(&foreign, SECRET_COLLECTION_DEFAULT, "hotel", "not-ours", nullptr,
                                           &error, "service", "hotel", "account", "liz", nullptr));
    std::unique_ptr<GError, GErrorFree> owned(error);
    ASSERT_EQ(owned, nullptr);

    EXPECT_EQ(fetched("hotel", "liz"), "untouched");
    kpUtility::StorePassword("hotel", "liz", "ours");
    EXPECT_EQ(fetched("hotel", "liz"), "ours");
}

namespace
{
// An item of our schema put straight into a collection, as another run (or
// another version) of the program may have left it.
void storeOursIn(const char* collection, const char* server, const char* user, const char* password)
{
    SecretSchema ours{};
    ours.name = SecretStore::kSchemaName;
    ours.flags = SECRET_SCHEMA_NONE;
    ours.attributes[0] = {SecretStore::kServiceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    ours.attributes[1] = {SecretStore::kAccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(&ours, collection, server, password, nullptr, &error, SecretStore::kServiceAttribute,
                                   server, SecretStore::kAccountAttribute, user, nullptr);
    std::unique_ptr<GError, GErrorFree> owned(error);
    ASSERT_TRUE(stored) << (owned ? owned->message : "");
}

// Points the "default" alias at another collection for as long as it lives.
class DefaultAlias
{
public:
    explicit DefaultAlias(const char* collection) : m_service(service())
    {
        GError* error = nullptr;
        std::unique_ptr<SecretCollection, GObjectUnref> target(secret_collection_for_alias_sync(
            m_service.get(), collection, SECRET_COLLECTION_NONE, nullptr, &error));
        std::unique_ptr<GError, GErrorFree> owned(error);
        if (target)
            m_set = secret_service_set_alias_sync(m_service.get(), SECRET_COLLECTION_DEFAULT, target.get(), nullptr,
                                                  nullptr);
    }
    ~DefaultAlias()
    {
        std::unique_ptr<SecretCollection, GObjectUnref> login(
            secret_collection_for_alias_sync(m_service.get(), "login", SECRET_COLLECTION_NONE, nullptr, nullptr));
        if (m_set && login)
            secret_service_set_alias_sync(m_service.get(), SECRET_COLLECTION_DEFAULT, login.get(), nullptr, nullptr);
    }
    DefaultAlias(const DefaultAlias&) = delete;
    DefaultAlias& operator=(const DefaultAlias&) = delete;

    bool set() const { return m_set; }

private:
    std::unique_ptr<SecretService, GObjectUnref> m_service;
    bool m_set = false;
};

struct ElsewhereCase
{
    const char* name;
    std::vector<const char*> oldItemsIn; // collections holding an old item
    const char* defaultWhileStoring;     // null: the default stays "login"
    unsigned itemsAfter;
};

std::ostream& operator<<(std::ostream& out, const ElsewhereCase& c)
{
    return out << c.name;
}
} // namespace

class KeychainElsewhere : public testing::TestWithParam<ElsewhereCase>
{
};

// An item of ours outside the default collection is the one the lookup
// answers: storing must change it, not add a second one beside it.
TEST_P(KeychainElsewhere, StoringReplacesTheItemWhereItLies)
{
    const std::string server = std::string("mike-") + GetParam().name;
    for (const char* collection : GetParam().oldItemsIn)
        storeOursIn(collection, server.c_str(), "una", "stale");
    ASSERT_EQ(fetched(server, "una"), "stale");
    {
        std::unique_ptr<DefaultAlias> alias;
        if (GetParam().defaultWhileStoring != nullptr)
        {
            alias = std::make_unique<DefaultAlias>(GetParam().defaultWhileStoring);
            ASSERT_TRUE(alias->set());
        }
        kpUtility::StorePassword(server, "una", "fresh");
        EXPECT_EQ(fetched(server, "una"), "fresh");
        // Each item holds the new password, not only the one the lookup finds.
        EXPECT_EQ(secretsOf(server, "una"), std::vector<std::string>(GetParam().itemsAfter, "fresh"));
    }
    EXPECT_EQ(fetched(server, "una"), "fresh");
}

INSTANTIATE_TEST_SUITE_P(
    Collections, KeychainElsewhere,
    testing::Values(ElsewhereCase{"SessionCollection", {SECRET_COLLECTION_SESSION}, nullptr, 1u},
                    ElsewhereCase{"DefaultChangedSince", {SECRET_COLLECTION_DEFAULT}, SECRET_COLLECTION_SESSION, 1u},
                    // Twins an older version left: both hold the new password.
                    ElsewhereCase{"TwinsInTwoCollections",
                                  {SECRET_COLLECTION_SESSION, SECRET_COLLECTION_DEFAULT},
                                  nullptr,
                                  2u}),
    [](const testing::TestParamInfo<ElsewhereCase>& info) { return std::string(info.param.name); });

namespace
{
// Runs the statement in a child process with the keyring out of reach: the
// bus connection of this process would otherwise be reused.
int fetchWithoutTheService(const char* how)
{
    testfiles::TempDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    ::unsetenv("DISPLAY");
    if (std::string(how) == "no bus")
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime.path() + "/gone").c_str(), 1);

    wxString password = "untouched";
    kpUtility::FetchPassword("india", "max", password);
    kpUtility::StorePassword("india", "max", "lost");
    kpUtility::FetchPassword("india", "max", password);
    return password == "untouched" ? 0 : 1;
}
} // namespace

class KeychainUnreachable : public testing::TestWithParam<const char*>
{
};

TEST_P(KeychainUnreachable, FetchLeavesTheTextAndNothingHangs)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(fetchWithoutTheService(GetParam())), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Service, KeychainUnreachable, testing::Values("no bus", "dead bus"));

namespace
{
// Locks the "login" collection, as the desktop does when asked to.
bool lockLogin()
{
    auto connected = service();
    GError* error = nullptr;
    std::unique_ptr<SecretCollection, GObjectUnref> login(
        secret_collection_for_alias_sync(connected.get(), "login", SECRET_COLLECTION_NONE, nullptr, &error));
    std::unique_ptr<GError, GErrorFree> owned(error);
    if (!login)
        return false;
    GList* objects = g_list_append(nullptr, login.get());
    secret_service_lock_sync(connected.get(), objects, nullptr, nullptr, &error);
    g_list_free(objects);
    owned.reset(error);
    return !owned && secret_collection_get_locked(login.get());
}

// Unlocks the "login" collection with the password with-keyring gave it,
// through the daemon's own interface for a session manager: the unlock
// dialogue cannot be shown here.
bool unlockLogin()
{
    GError* error = nullptr;
    std::unique_ptr<GDBusConnection, GObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    std::unique_ptr<GError, GErrorFree> owned(error);
    if (!bus)
        return false;
    std::unique_ptr<GVariant, decltype(&g_variant_unref)> opened(
        g_dbus_connection_call_sync(bus.get(), "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                    "org.freedesktop.Secret.Service", "OpenSession",
                                    g_variant_new("(sv)", "plain", g_variant_new_string("")), G_VARIANT_TYPE("(vo)"),
                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error),
        &g_variant_unref);
    owned.reset(error);
    if (!opened)
        return false;
    const gchar* session = nullptr;
    g_variant_get_child(opened.get(), 1, "&o", &session);
    static const char password[] = "kp-test-keyring";
    GVariant* master = g_variant_new(
        "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, sizeof password - 1, 1), "text/plain");
    std::unique_ptr<GVariant, decltype(&g_variant_unref)> unlocked(
        g_dbus_connection_call_sync(bus.get(), "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                    "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                                    "UnlockWithMasterPassword",
                                    g_variant_new("(o@(oayays))", "/org/freedesktop/secrets/collection/login", master),
                                    nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error),
        &g_variant_unref);
    owned.reset(error);
    return unlocked != nullptr;
}

std::vector<std::string> sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}
} // namespace

// A locked collection needs the desktop's unlock dialogue, which this
// session cannot show: the calls give up instead of waiting for it.
TEST(Keychain, LockedKeyringStoresNothingAndFetchesNothing)
{
    kpUtility::StorePassword("juliet", "ned", "before-lock");
    ASSERT_TRUE(lockLogin());

    EXPECT_EQ(fetched("juliet", "ned"), "untouched");
    kpUtility::StorePassword("juliet", "oli", "while-locked");
    EXPECT_EQ(itemCount("juliet", "oli"), 0u);
}

// Our item in the "login" collection, locked, while the default collection
// is another one: it cannot take the new password, which goes to the
// default collection beside it; the lookup answers the new one, then and
// once the old one can be read again.
TEST(Keychain, ANewPasswordBesideALockedItemIsTheOneFetched)
{
    storeOursIn("login", "november", "pia", "stale");
    // The old item is from an earlier run: the service lists the item
    // changed last first, by modification times in whole seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    {
        DefaultAlias alias(SECRET_COLLECTION_SESSION);
        ASSERT_TRUE(alias.set());
        ASSERT_TRUE(lockLogin());
        // Seen, locked, as the store's search sees it.
        ASSERT_EQ(secretsOf("november", "pia"), std::vector<std::string>{"(locked)"});

        kpUtility::StorePassword("november", "pia", "fresh");
        EXPECT_EQ(sorted(secretsOf("november", "pia")), (std::vector<std::string>{"(locked)", "fresh"}));
        EXPECT_EQ(fetched("november", "pia"), "fresh");
    }
    // The next start, with "login" the default again.
    EXPECT_EQ(fetched("november", "pia"), "fresh");

    ASSERT_TRUE(unlockLogin());
    EXPECT_EQ(sorted(secretsOf("november", "pia")), (std::vector<std::string>{"fresh", "stale"}));
    EXPECT_EQ(fetched("november", "pia"), "fresh");
}

namespace
{
// Stops the keyring daemon for as long as it lives: the service's name stays
// on the bus, and calls to it get no answer.
class FrozenDaemon
{
public:
    FrozenDaemon()
    {
        GError* error = nullptr;
        std::unique_ptr<GDBusConnection, GObjectUnref> bus(
            g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
        std::unique_ptr<GError, GErrorFree> owned(error);
        if (!bus)
            return;
        std::unique_ptr<GVariant, decltype(&g_variant_unref)> reply(
            g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                        g_variant_new("(s)", "org.freedesktop.secrets"),
                                        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error),
            &g_variant_unref);
        owned.reset(error);
        if (!reply)
            return;
        guint32 pid = 0;
        g_variant_get(reply.get(), "(u)", &pid);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), SIGSTOP) == 0)
            m_pid = static_cast<pid_t>(pid);
    }
    ~FrozenDaemon()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
    }
    FrozenDaemon(const FrozenDaemon&) = delete;
    FrozenDaemon& operator=(const FrozenDaemon&) = delete;

    bool frozen() const { return m_pid > 0; }

private:
    pid_t m_pid = 0;
};
} // namespace

TEST(SecretStore, SilentServiceTimesOutAndLeavesTheTextAlone)
{
    kpUtility::StorePassword("lima", "ray", "stored-before");
    {
        FrozenDaemon daemon;
        ASSERT_TRUE(daemon.frozen());
        const SecretStore store(std::chrono::milliseconds(300));
        std::string password = "untouched";
        EXPECT_EQ(store.Fetch("lima", "ray", password), SecretStore::Result::kFailed);
        EXPECT_EQ(password, "untouched");
        EXPECT_EQ(store.Store("lima", "ray", "while-frozen"), SecretStore::Result::kFailed);
    }
    // The service works again once it answers; the store given up on was
    // already sent, and may still land then.
    const wxString after = fetched("lima", "ray");
    EXPECT_TRUE(after == "stored-before" || after == "while-frozen") << after;
}

TEST(DeletePassword, RemovesTheRegistryValueAndLeavesTheKeyringAlone)
{
    CRegistry* registry = CRegistry::GetInstance();
    ASSERT_TRUE(registry->WriteString(CRegistry::kUserBranch, CRegistry::sKeyName, "kilo.pat", "x"));
    ASSERT_TRUE(registry->WriteString(CRegistry::kUserBranch, CRegistry::sKeyName, "kilo.patrick", "y"));
    kpUtility::StorePassword("kilo", "pat", "kept");

    kpUtility::DeletePassword("kilo", "pat");

    EXPECT_FALSE(registry->ValueExists(CRegistry::kUserBranch, CRegistry::sKeyName, "kilo.pat"));
    EXPECT_TRUE(registry->ValueExists(CRegistry::kUserBranch, CRegistry::sKeyName, "kilo.patrick"));
    EXPECT_EQ(fetched("kilo", "pat"), "kept");
    // A value that is not there is no error either.
    kpUtility::DeletePassword("kilo", "nobody");
    CRegistry::DeleteInstance();
}
