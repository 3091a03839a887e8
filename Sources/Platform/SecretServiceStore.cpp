#include "Platform/SecretServiceStore.hpp"

#include <libsecret/secret.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace tolvex::platform {

namespace {

// Every item carries the service and the account; libsecret adds the schema name.
const SecretSchema* schema() {
    static const SecretSchema value = [] {
        SecretSchema schema{};
        schema.name = "com.tolvex.app.Secret";
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return schema;
    }();
    return &value;
}

struct ItemsFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using Items = std::unique_ptr<GList, ItemsFree>;

struct AttributesFree {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, AttributesFree>;

// Search attributes; the strings must outlive the table.
Attributes attributes(const std::string& service, const std::string* account = nullptr) {
    Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    if (account) g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account->c_str()));
    return table;
}

// Cancels everything one call still waits for once the call has taken `limit`: a frozen service,
// or a prompt nobody answers, would otherwise hold the caller for good. A watcher thread keeps the
// time, since libsecret's blocking calls run a main context of their own.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds limit)
        : cancellable_(g_cancellable_new()), watcher_([this, limit] { watch(limit); }) {}
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        ended_.notify_all();
        watcher_.join();
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return cancellable_; }

private:
    void watch(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (!ended_.wait_for(lock, limit, [this] { return finished_; })) g_cancellable_cancel(cancellable_);
    }

    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
    std::thread watcher_;  // last: it starts once the rest is ready
};

// Whether the last call ran out of time. Until a call ends in time again, each call first pings the
// service with a short limit, so that a frozen service costs the full limit once rather than at every
// call (the app's start makes several in a row).
std::atomic<bool> stalled{false};
constexpr int pingLimitMs = 1000;

// False only when the service holds its name but does not answer a ping in time. A name nobody holds
// is left to the real call, which may have the bus start the service.
bool answersPing(GDBusConnection* bus, GCancellable* cancellable) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                  "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, pingLimitMs, cancellable, &error);
    if (reply) g_variant_unref(reply);
    const bool late = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    g_clear_error(&error);
    return !late;
}

// The locked ones among the items (borrowed pointers).
std::unique_ptr<GList, decltype(&g_list_free)> lockedAmong(GList* items) {
    GList* locked = nullptr;
    for (GList* entry = items; entry; entry = entry->next) {
        if (secret_item_get_locked(SECRET_ITEM(entry->data))) locked = g_list_prepend(locked, entry->data);
    }
    return {locked, &g_list_free};
}

// Whether the item is among the items, told by its object path.
bool listed(GList* items, SecretItem* item) {
    const char* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
    for (GList* entry = items; entry; entry = entry->next) {
        if (g_strcmp0(g_dbus_proxy_get_object_path(G_DBUS_PROXY(entry->data)), path) == 0) return true;
    }
    return false;
}

// A Secret Service proxy of our own (not libsecret's shared one) with an open session, every step
// bounded by one deadline. It runs over GLib's shared session-bus connection, which by default ends
// the whole process when the bus goes away; that is switched off before the service is asked anything.
class Session {
public:
    Session() : deadline_(SecretServiceStore::callLimit) {
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable(), nullptr);
        if (!bus_) return;
        g_dbus_connection_set_exit_on_close(bus_, FALSE);
        if (stalled && !answersPing(bus_, cancellable())) {
            stillStalled_ = true;
            return;
        }
        service_ =
            secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, cancellable(), nullptr);
    }
    ~Session() {
        g_clear_object(&service_);
        g_clear_object(&bus_);
        stalled = stillStalled_ || g_cancellable_is_cancelled(cancellable());
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SecretService* service() const { return service_; }
    GCancellable* cancellable() const { return deadline_.cancellable(); }

    // The matching items, locked ones included, with the secrets of the unlocked ones loaded when
    // `withSecrets`. Absent when the search fails.
    std::optional<Items> search(GHashTable* attributes, bool withSecrets = true) const {
        GError* error = nullptr;
        const auto flags =
            static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | (withSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
        Items items(secret_service_search_sync(service_, schema(), attributes, flags, cancellable(), &error));
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        return items;
    }

    // Asks the service once to unlock the items (it may ask the user); the ones it unlocked.
    Items unlock(GList* items) const {
        GList* unlocked = nullptr;
        secret_service_unlock_sync(service_, items, cancellable(), &unlocked, nullptr);
        return Items(unlocked);
    }

    // True when the service unlocked every one of the items.
    bool unlockAll(GList* items) const { return g_list_length(unlock(items).get()) == g_list_length(items); }

    // Deletes the matching items, after asking once to unlock the locked ones, and tells whether none
    // is left. The answer comes from a second search, never from the deletions: the service may leave
    // a locked item in place without reporting an error.
    bool clear(GHashTable* attributes) const {
        if (!service_) return false;
        const auto items = search(attributes, false);
        if (!items) return false;
        if (!*items) return true;
        const auto locked = lockedAmong(items->get());
        const Items unlocked = locked ? unlock(locked.get()) : Items();
        for (GList* entry = items->get(); entry; entry = entry->next) {
            auto* item = SECRET_ITEM(entry->data);
            // A locked item is left alone: deleting it could ask the user a second time.
            if (!secret_item_get_locked(item) || listed(unlocked.get(), item))
                secret_item_delete_sync(item, cancellable(), nullptr);
        }
        const auto left = search(attributes, false);
        return left && !*left;
    }

private:
    Deadline deadline_;
    bool stillStalled_ = false;
    GDBusConnection* bus_ = nullptr;
    SecretService* service_ = nullptr;
};

struct ItemText {
    bool readable = false;
    std::optional<std::string> text;  // absent when the data is not UTF-8 text
};

ItemText loadText(SecretItem* item, GCancellable* cancellable) {
    SecretValue* value = secret_item_get_secret(item);
    if (!value) {
        if (!secret_item_load_secret_sync(item, cancellable, nullptr)) return {};
        value = secret_item_get_secret(item);
        if (!value) return {};
    }
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    ItemText result{true, std::nullopt};
    if (g_utf8_validate_len(data, length, nullptr)) result.text = length ? std::string(data, length) : std::string();
    secret_value_unref(value);
    return result;
}

std::optional<std::string> accountOf(SecretItem* item) {
    GHashTable* attributes = secret_item_get_attributes(item);
    std::optional<std::string> account;
    if (auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, "account"))) account = value;
    g_hash_table_unref(attributes);
    return account;
}

}  // namespace

SecretServiceStore::SecretServiceStore(std::string service) : service_(std::move(service)) {}

SecretServiceStore::Read SecretServiceStore::read(const std::string& account) const {
    Session session;
    if (!session.service()) return {Status::unreachable, {}};
    auto items = session.search(attributes(service_, &account).get());
    if (!items) return {Status::unreachable, {}};
    if (!*items) return {Status::missing, {}};

    SecretItem* item = SECRET_ITEM(items->get()->data);
    for (GList* entry = items->get(); entry; entry = entry->next) {
        if (!secret_item_get_locked(SECRET_ITEM(entry->data))) {
            item = SECRET_ITEM(entry->data);
            break;
        }
    }
    if (secret_item_get_locked(item)) {
        GList single{item, nullptr, nullptr};
        if (!session.unlockAll(&single)) return {Status::unreachable, {}};
    }
    ItemText loaded = loadText(item, session.cancellable());
    if (!loaded.readable) return {Status::unreachable, {}};
    if (!loaded.text) return {Status::missing, {}};
    return {Status::found, std::move(*loaded.text)};
}

std::optional<std::map<std::string, std::string>> SecretServiceStore::readAll() const {
    Session session;
    if (!session.service()) return std::nullopt;
    auto items = session.search(attributes(service_).get());
    if (!items) return std::nullopt;
    if (auto locked = lockedAmong(items->get()); locked && !session.unlockAll(locked.get())) return std::nullopt;

    std::map<std::string, std::string> result;
    for (GList* entry = items->get(); entry; entry = entry->next) {
        auto* item = SECRET_ITEM(entry->data);
        auto account = accountOf(item);
        if (!account) continue;
        ItemText loaded = loadText(item, session.cancellable());
        if (!loaded.readable) return std::nullopt;
        if (loaded.text) result.insert_or_assign(*account, std::move(*loaded.text));
    }
    return result;
}

bool SecretServiceStore::write(const std::string& account, const std::string& text, const std::string& label) const {
    Session session;
    if (!session.service()) return false;
    SecretValue* value = secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain");
    GError* error = nullptr;
    const gboolean stored =
        secret_service_store_sync(session.service(), schema(), attributes(service_, &account).get(),
                                  SECRET_COLLECTION_DEFAULT, label.c_str(), value, session.cancellable(), &error);
    secret_value_unref(value);
    g_clear_error(&error);
    return stored;
}

bool SecretServiceStore::erase(const std::string& account) const {
    Session session;
    return session.clear(attributes(service_, &account).get());
}

bool SecretServiceStore::eraseAll() const {
    Session session;
    return session.clear(attributes(service_).get());
}

}  // namespace tolvex::platform
