#include "Platform/AccessibilityBus.hpp"

#include <gio/gio.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace tolvex::platform {

namespace {

constexpr char service[] = "org.a11y.Bus";
constexpr char path[] = "/org/a11y/bus";
constexpr char statusInterface[] = "org.a11y.Status";
constexpr int timeoutMs = 1000;

// The session bus, on a connection of our own kept for the next call (a reference to unref, or null): every paste
// asks whether the accessibility bus is on, and connecting anew costs milliseconds. GLib's shared connection would
// end the process should the bus close. A new one is made when the bus's address changed or the kept one closed.
GDBusConnection* sessionBus() {
    static std::mutex lock;
    static std::string keptAddress;
    static GDBusConnection* kept = nullptr;
    gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!found) return nullptr;
    const std::string address = found;
    g_free(found);
    const std::lock_guard held(lock);
    if (kept && (address != keptAddress || g_dbus_connection_is_closed(kept))) g_clear_object(&kept);
    if (!kept) {
        const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        kept = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
        keptAddress = address;
    }
    return kept ? G_DBUS_CONNECTION(g_object_ref(kept)) : nullptr;
}

// A call on the session bus; the reply (to unref) or null.
GVariant* call(const char* interface, const char* method, GVariant* parameters) {
    GDBusConnection* bus = sessionBus();
    if (!bus) {
        if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, service, path, interface, method, parameters, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, nullptr, nullptr);
    g_object_unref(bus);
    return reply;
}

}  // namespace

bool AccessibilityBus::reachable() {
    const char* named = std::getenv("AT_SPI_BUS_ADDRESS");
    return (named && *named) || address().has_value();
}

std::optional<std::string> AccessibilityBus::address() {
    GVariant* reply = call(service, "GetAddress", nullptr);
    if (!reply) return std::nullopt;
    std::optional<std::string> result;
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(s)"))) {
        const gchar* text = nullptr;
        g_variant_get(reply, "(&s)", &text);
        if (text) result = text;
    }
    g_variant_unref(reply);
    return result;
}

std::optional<bool> AccessibilityBus::enabled() {
    GVariant* reply =
        call("org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", statusInterface, "IsEnabled"));
    if (!reply) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool on = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    if (value) g_variant_unref(value);
    g_variant_unref(reply);
    return on;
}

void AccessibilityBus::setEnabled(bool on) {
    GVariant* reply = call("org.freedesktop.DBus.Properties", "Set",
                           g_variant_new("(ssv)", statusInterface, "IsEnabled", g_variant_new_boolean(on)));
    if (reply) g_variant_unref(reply);
}

}  // namespace tolvex::platform
