#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <xcb/xcb.h>

#include "Kit/Compositor.hpp"
#include "Kit/SystemAppearance.hpp"
#include "Platform/ProcessInfo.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/SecretServiceFixture.hpp"

namespace tolvex {
namespace {

constexpr auto portalName = "org.freedesktop.portal.Desktop";

// A private session bus, the test's own connection to it, and the hub following the desktop's appearance over it.
class PortalTest : public test::KitFixture {
protected:
    PortalTest()
        : bus_(test::SecretServiceFixture::Start::busOnly),
          name_("kit-portal-" + std::to_string(++connections)),
          connection_(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                    QString::fromStdString(name_))) {}

    ~PortalTest() override {
        follower_.reset();
        portal_.reset();
        QDBusConnection::disconnectFromBus(QString::fromStdString(name_));
    }

    // Starts the stand-in portal answering `value` and waits until it owns the portal's name.
    void startPortal(const std::string& value, bool hold = false) {
        std::vector<std::string> arguments{value};
        if (hold) arguments.push_back("--hold");
        portal_ = std::make_unique<test::ChildProcess>(
            platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_portal", arguments);
        ASSERT_TRUE(QTest::qWaitFor([&] { return connection_.interface()->isServiceRegistered(portalName).value(); },
                                    10000));
    }

    void follow() {
        follower_ = std::make_unique<SystemAppearance>(connection_);
        QObject::connect(follower_.get(), &SystemAppearance::changed, &ThemeHub::shared(),
                         &ThemeHub::setSystemAppearance);
        follower_->start();
    }

    // Steers the stand-in: "Set" with a value, or "Answer".
    void control(const QString& method, std::optional<uint> value = std::nullopt) {
        auto message = QDBusMessage::createMethodCall(portalName, "/control", "org.tolvex.TestPortal", method);
        if (value) message << *value;
        const auto reply = connection_.call(message);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    // Keeps the event loop turning for a while, so that whatever the bus brings arrives.
    static void settle(int milliseconds = 300) { QTest::qWait(milliseconds); }

    static inline int connections = 0;
    test::SecretServiceFixture bus_;
    std::string name_;
    QDBusConnection connection_;
    std::unique_ptr<test::ChildProcess> portal_;
    std::unique_ptr<SystemAppearance> follower_;
};

TEST_F(PortalTest, TheColourSchemeOneIsDarkAnythingElseLight) {
    for (const auto& [value, expected] : {std::pair{"1", Appearance::dark}, {"0", Appearance::light},
                                          {"2", Appearance::light}}) {
        ThemeHub::shared().setSystemAppearance(expected == Appearance::dark ? Appearance::light : Appearance::dark);
        startPortal(value);
        follow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ThemeHub::shared().appearance() == expected; }, 5000)) << value;
        follower_.reset();
        portal_.reset();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !connection_.interface()->isServiceRegistered(portalName).value(); }, 5000));
    }
}

TEST_F(PortalTest, AChangeOfTheSettingFlipsTheHubOnce) {
    startPortal("0");
    // The first answer turns a dark hub light: the follower has been heard from before the change comes.
    ThemeHub::shared().setSystemAppearance(Appearance::dark);
    follow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ThemeHub::shared().appearance() == Appearance::light; }, 10000));
    settle();
    int told = 0;
    const auto connection = QObject::connect(&ThemeHub::shared(), &ThemeHub::appearanceChanged, [&] { ++told; });
    control("Set", 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThemeHub::shared().appearance() == Appearance::dark; }, 10000));
    settle();
    EXPECT_EQ(told, 1);
    // A forced appearance hides the desktop's.
    ThemeHub::shared().setAppearance(Appearance::light);
    control("Set", 0);
    control("Set", 1);
    settle();
    EXPECT_EQ(ThemeHub::shared().appearance(), Appearance::light);
    QObject::disconnect(connection);
}

TEST_F(PortalTest, WithoutAPortalTheHubStaysLight) {
    follow();
    settle();
    EXPECT_EQ(ThemeHub::shared().appearance(), Appearance::light);
}

TEST_F(PortalTest, AHeldBackAnswerLeavesTheHubLightAndTheLoopTurning) {
    startPortal("1", true);
    follow();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    settle(500);
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(ThemeHub::shared().appearance(), Appearance::light);
    control("Answer");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThemeHub::shared().appearance() == Appearance::dark; }, 5000));
}

// The compositor's selection on a private X display, owned by a window of the test's own connection.
TEST(Compositor, GlassIsAvailableOnlyWhileTheSelectionIsHeld) {
    test::DesktopFixture desktop;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(desktop.display().c_str(), &screenNumber);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    EXPECT_FALSE(kit::compositorPresent(connection, screenNumber));

    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t owner = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    auto* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.c_str()), nullptr);
    xcb_set_selection_owner(connection, owner, atom->atom, XCB_CURRENT_TIME);
    xcb_flush(connection);
    EXPECT_TRUE(kit::compositorPresent(connection, screenNumber));
    // Another screen's selection is not this one's.
    EXPECT_FALSE(kit::compositorPresent(connection, screenNumber + 1));

    xcb_set_selection_owner(connection, XCB_NONE, atom->atom, XCB_CURRENT_TIME);
    xcb_flush(connection);
    EXPECT_FALSE(kit::compositorPresent(connection, screenNumber));
    std::free(atom);
    xcb_disconnect(connection);
    // The test's own application runs offscreen: no glass whatever the display.
    EXPECT_FALSE(kit::glassAvailable());
}

}  // namespace
}  // namespace tolvex
