#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <atspi/atspi.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/AtspiThread.hpp"
#include "Platform/Workspace.hpp"
#include "support/DesktopFixture.hpp"
#include "support/DesktopUser.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TextApp.hpp"

namespace tolvex::platform {
namespace {

using namespace std::chrono_literals;

// The threads on which libatspi's bus connection was served and its focus events delivered.
struct Deliveries {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::size_t events = 0;

    void note() {
        const std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
    }

    static void record(AtspiEvent* event, void* self) {
        auto& deliveries = *static_cast<Deliveries*>(self);
        deliveries.note();
        {
            const std::lock_guard lock(deliveries.mutex);
            ++deliveries.events;
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    // Runs beside libatspi's own filter for every message that arrives on its connection.
    static DBusHandlerResult filter(DBusConnection*, DBusMessage*, void* self) {
        static_cast<Deliveries*>(self)->note();
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    std::size_t count() {
        const std::lock_guard lock(mutex);
        return events;
    }
};

// The main thread holds and runs the process's default main context, as Qt's event loop does in the app; libatspi
// must still call back on the accessibility thread alone.
TEST(AtspiThread, LibatspiCallsBackOnItsOwnThreadWhileTheMainThreadRunsTheDefaultContext) {
    test::DesktopFixture desktop;
    ASSERT_TRUE(g_main_context_acquire(nullptr));
    Deliveries deliveries;
    std::unique_ptr<Workspace> workspace;
    AtspiEventListener* listener = nullptr;
    AtspiThread thread([&] {
        workspace = std::make_unique<Workspace>(true);
        ASSERT_TRUE(workspace->connect());
        dbus_connection_add_filter(atspi_get_a11y_bus(), &Deliveries::filter, &deliveries, nullptr);
        listener = atspi_event_listener_new(&Deliveries::record, &deliveries, nullptr);
        atspi_event_listener_register(listener, "object:state-changed:focused", nullptr);
    });

    test::TextApp app(desktop, {"--field", "line"});
    test::DesktopUser user;
    user.focus(app.window());
    const auto served = [&](auto condition, std::chrono::milliseconds limit) {
        return test::waitFor(
            [&] {
                while (g_main_context_iteration(nullptr, FALSE)) {
                }
                return condition();
            },
            limit);
    };
    // Tab and Shift+Tab move the focus between the first two fields (the second takes Tab as a character but not
    // Shift+Tab): each move is a focus event. A move made before the application's tree is published goes
    // unreported, so the keys are pressed until three have come.
    bool back = false;
    EXPECT_TRUE(test::waitFor(
        [&] {
            const auto seen = deliveries.count();
            if (seen >= 3) return true;
            user.tap(XK_Tab, back ? std::vector<unsigned long>{XK_Shift_L} : std::vector<unsigned long>{});
            back = !back;
            served([&] { return deliveries.count() > seen; }, std::chrono::milliseconds(500));
            return deliveries.count() >= 3;
        },
        std::chrono::seconds(20)))
        << deliveries.count() << " focus events";

    thread.sync([&] {
        atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
        g_object_unref(listener);
        dbus_connection_remove_filter(atspi_get_a11y_bus(), &Deliveries::filter, &deliveries);
        workspace.reset();
    });
    g_main_context_release(nullptr);
    const std::lock_guard lock(deliveries.mutex);
    EXPECT_GT(deliveries.threads.size(), deliveries.events);
    for (const auto& where : deliveries.threads) EXPECT_NE(where, std::this_thread::get_id());
}

}  // namespace
}  // namespace tolvex::platform
