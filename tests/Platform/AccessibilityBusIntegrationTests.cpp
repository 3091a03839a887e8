#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/AccessibilityBus.hpp"
#include "support/DesktopFixture.hpp"

namespace tolvex::platform {
namespace {

// The serial in the unique name the session bus gives a connection made now (":1.<serial>"); none without a bus.
std::optional<long> nextConnectionSerial() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) return std::nullopt;
    const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* probe = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
    g_free(address);
    if (!probe) return std::nullopt;
    const std::string name = g_dbus_connection_get_unique_name(probe);
    g_object_unref(probe);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return std::strtol(name.c_str() + dot + 1, nullptr, 10);
}

// Every paste asks whether the switch is on: the questions share one connection to the bus, each desktop's own.
TEST(AccessibilityBus, QuestionsShareOneConnectionToTheSessionBus) {
    for (int desktop = 0; desktop < 2; ++desktop) {
        test::DesktopFixture session;
        const auto before = nextConnectionSerial();
        ASSERT_TRUE(before);
        constexpr int questions = 6;
        for (int question = 0; question < questions; ++question) {
            EXPECT_TRUE(AccessibilityBus::reachable());
            EXPECT_TRUE(AccessibilityBus::enabled().has_value());
        }
        const auto after = nextConnectionSerial();
        ASSERT_TRUE(after);
        // The probes and one connection of ours; a few more for anything else the desktop's programs connect.
        EXPECT_LE(*after - *before, 4) << "desktop " << desktop << ": " << 2 * questions << " questions";
    }
}

}  // namespace
}  // namespace tolvex::platform
