#include "common/linux/SecretStore.h"

#include <libsecret/secret.h>

#include <cstring>
#include <memory>

const char* const SecretStore::kSchemaName = "com.nestrel.SetupWizard.Password";
const char* const SecretStore::kServiceAttribute = "service";
const char* const SecretStore::kAccountAttribute = "account";

namespace
{
struct GErrorFree
{
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GObjectUnref
{
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
using CancellablePtr = std::unique_ptr<GCancellable, GObjectUnref>;
using AsyncResultPtr = std::unique_ptr<GAsyncResult, GObjectUnref>;

struct HashTableUnref
{
    void operator()(GHashTable* table) const noexcept { g_hash_table_unref(table); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct MainContextUnref
{
    void operator()(GMainContext* context) const noexcept { g_main_context_unref(context); }
};
using MainContextPtr = std::unique_ptr<GMainContext, MainContextUnref>;

struct SourceDestroy
{
    void operator()(GSource* source) const noexcept
    {
        g_source_destroy(source);
        g_source_unref(source);
    }
};
using SourcePtr = std::unique_ptr<GSource, SourceDestroy>;

struct ItemListFree
{
    void operator()(GList* items) const noexcept { g_list_free_full(items, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

// The value keeps its copy of the secret in memory that is wiped when freed.
struct SecretValueUnref
{
    void operator()(SecretValue* value) const noexcept { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// secret_password_free wipes the text before freeing it.
struct SecretPasswordFree
{
    void operator()(gchar* password) const noexcept { secret_password_free(password); }
};
using SecretPasswordPtr = std::unique_ptr<gchar, SecretPasswordFree>;

// Makes a context the thread's default for as long as it lives, so that the
// call's D-Bus replies and callbacks are dispatched to it and nowhere else
// (not to the toolkit's loop).
class ThreadDefaultContext
{
public:
    explicit ThreadDefaultContext(GMainContext* context) : m_context(context)
    {
        g_main_context_push_thread_default(m_context);
    }
    ~ThreadDefaultContext() { g_main_context_pop_thread_default(m_context); }
    ThreadDefaultContext(const ThreadDefaultContext&) = delete;
    ThreadDefaultContext& operator=(const ThreadDefaultContext&) = delete;

private:
    GMainContext* m_context;
};

const SecretSchema* schema()
{
    static const SecretSchema theSchema = []
    {
        SecretSchema s;
        std::memset(&s, 0, sizeof s);
        s.name = SecretStore::kSchemaName;
        // Lookups also match on the schema's name, so items of other
        // programs with the same two attributes are never ours.
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {SecretStore::kServiceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {SecretStore::kAccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &theSchema;
}

// The table points into the two strings, which must outlive it.
HashTablePtr attributesFor(const std::string& service, const std::string& account)
{
    HashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>(SecretStore::kServiceAttribute),
                        const_cast<char*>(service.c_str()));
    g_hash_table_insert(table.get(), const_cast<char*>(SecretStore::kAccountAttribute),
                        const_cast<char*>(account.c_str()));
    return table;
}

// Where a call's callback leaves its result. On the heap: a call given up
// on may still complete later, and its callback then frees this.
struct Completion
{
    GAsyncResult* result = nullptr;
    bool abandoned = false;
};

void onCompleted(GObject*, GAsyncResult* result, gpointer data)
{
    auto* completion = static_cast<Completion*>(data);
    if (completion->abandoned)
    {
        delete completion;
        return;
    }
    completion->result = G_ASYNC_RESULT(g_object_ref(result));
}

gboolean onDeadline(gpointer data)
{
    g_cancellable_cancel(static_cast<GCancellable*>(data));
    return G_SOURCE_REMOVE;
}

gboolean onGiveUp(gpointer data)
{
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

// How long a cancelled call may take to wind up (a dismissed prompt answers
// the service first) before it is abandoned.
constexpr guint kGraceMilliseconds = 2000;

// Runs one asynchronous libsecret call to its end on a private context: the
// call is cancelled at the time-out and abandoned if even that does not end
// it, so no prompt nor silent service can block the caller for ever. Answers
// null when abandoned.
template <typename Start> AsyncResultPtr runWithTimeout(std::chrono::milliseconds timeout, Start start)
{
    MainContextPtr context(g_main_context_new());
    ThreadDefaultContext current(context.get());
    CancellablePtr cancellable(g_cancellable_new());

    auto* completion = new Completion;
    start(cancellable.get(), &onCompleted, completion);

    const auto deadlineMs = static_cast<guint>(timeout.count() > 0 ? timeout.count() : 0);
    SourcePtr deadline(g_timeout_source_new(deadlineMs));
    g_source_set_callback(deadline.get(), &onDeadline, cancellable.get(), nullptr);
    g_source_attach(deadline.get(), context.get());

    bool giveUp = false;
    SourcePtr grace(g_timeout_source_new(deadlineMs + kGraceMilliseconds));
    g_source_set_callback(grace.get(), &onGiveUp, &giveUp, nullptr);
    g_source_attach(grace.get(), context.get());

    while (completion->result == nullptr && !giveUp)
        g_main_context_iteration(context.get(), TRUE);

    if (completion->result == nullptr)
    {
        completion->abandoned = true;
        return nullptr;
    }
    AsyncResultPtr result(completion->result);
    delete completion;
    return result;
}
// What is left of a call's time; the steps of one call share it.
std::chrono::milliseconds remainingUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}
} // namespace

SecretStore::SecretStore(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

SecretStore::Result SecretStore::Store(const std::string& service, const std::string& account,
                                       const std::string& password) const
{
    const auto deadline = std::chrono::steady_clock::now() + m_timeout;
    HashTablePtr attributes = attributesFor(service, account);

    // Our items for the pair in every collection, as the lookup sees them:
    // an item kept in another collection than the default one (a session
    // collection, or a default that has changed since) gets the new secret
    // in place, so no second item shadows it or is shadowed by it.
    AsyncResultPtr searched = runWithTimeout(
        remainingUntil(deadline),
        [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
        {
            secret_service_search(nullptr, schema(), attributes.get(),
                                  static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                                  cancellable, callback, data);
        });
    if (!searched)
        return Result::kFailed;
    GError* rawError = nullptr;
    ItemListPtr items(secret_service_search_finish(nullptr, searched.get(), &rawError));
    GErrorPtr error(rawError);
    if (error)
        return Result::kFailed;

    // Every one of them, should an older program have left several: whichever
    // the lookup answers then holds this password.
    SecretValuePtr value(secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain"));
    bool replaced = false;
    for (GList* entry = items.get(); entry != nullptr; entry = entry->next)
    {
        auto* item = static_cast<SecretItem*>(entry->data);
        AsyncResultPtr result = runWithTimeout(
            remainingUntil(deadline),
            [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
            { secret_item_set_secret(item, value.get(), cancellable, callback, data); });
        if (result && secret_item_set_secret_finish(item, result.get(), &rawError))
            replaced = true;
        error.reset(rawError);
        rawError = nullptr;
    }
    if (replaced)
        return Result::kOk;

    // None there, or none that could take it (its collection stayed locked):
    // a new item in the default collection. The lookup prefers an item it
    // can read, and the service lists the one changed last first, so the
    // new one is answered, also once the old one is unlocked again.
    AsyncResultPtr result = runWithTimeout(
        remainingUntil(deadline),
        [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
        {
            secret_password_storev(schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, service.c_str(),
                                   password.c_str(), cancellable, callback, data);
        });
    if (!result)
        return Result::kFailed;
    const gboolean stored = secret_password_store_finish(result.get(), &rawError);
    error.reset(rawError);
    return stored && !error ? Result::kOk : Result::kFailed;
}

SecretStore::Result SecretStore::Fetch(const std::string& service, const std::string& account,
                                       std::string& password) const
{
    HashTablePtr attributes = attributesFor(service, account);
    AsyncResultPtr result =
        runWithTimeout(m_timeout, [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
                       { secret_password_lookupv(schema(), attributes.get(), cancellable, callback, data); });
    if (!result)
        return Result::kFailed;

    GError* rawError = nullptr;
    SecretPasswordPtr secret(secret_password_lookup_nonpageable_finish(result.get(), &rawError));
    GErrorPtr error(rawError);
    if (error)
        return Result::kFailed;
    if (!secret)
        return Result::kNotFound;
    Wipe(password);
    password.assign(secret.get());
    return Result::kOk;
}

void SecretStore::Wipe(std::string& text) noexcept
{
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}
