#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Kit/Style/SystemAppearance.hpp"
#include "Platform/ProcessInfo.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/SecretServiceFixture.hpp"

namespace tolvex {
namespace {

constexpr auto portalName = "org.freedesktop.portal.Desktop";

// A private session bus, the test's own connection to it, and the hub following the desktop's appearance over it.
class PortalTest : public test::KitFixture {
protected:
    // Members are initialised in the order they are declared: the bus comes first, then its
    // address is read from the environment. Qt keeps connections by name, so the counter gives
    // each test a name of its own.
    PortalTest()
        : bus_(test::SecretServiceFixture::Start::busOnly),
          name_("kit-portal-" + std::to_string(++connections)),
          connection_(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                    QString::fromStdString(name_))) {}

    // The follower goes first because it works over the connection, then the portal, then the
    // named connection. bus_ is declared first and so is destroyed last.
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
        // Following before the name is owned would look like a desktop without a portal. A failed
        // ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return connection_.interface()->isServiceRegistered(portalName).value(); }, 10000));
    }

    void follow() {
        follower_ = std::make_unique<SystemAppearance>(connection_);
        // Connected before start(), so that not even the first answer can be missed.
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
    for (const auto& [value, expected] :
         {std::pair{"1", Appearance::dark}, {"0", Appearance::light}, {"2", Appearance::light}}) {
        // Starting from the opposite appearance makes the wait below prove that an answer arrived:
        // for "0" the hub is dark beforehand.
        ThemeHub::shared().setSystemAppearance(expected == Appearance::dark ? Appearance::light : Appearance::dark);
        startPortal(value);
        follow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ThemeHub::shared().appearance() == expected; }, 5000)) << value;
        follower_.reset();
        portal_.reset();
        // The old name must be gone before the next round, or startPortal() would see it still
        // registered and return too early.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !connection_.interface()->isServiceRegistered(portalName).value(); }, 5000));
    }
}

TEST_F(PortalTest, AChangeOfTheSettingFlipsTheHubOnce) {
    startPortal("0");
    // The first answer turns a dark hub light: the follower has been heard from before the change comes.
    ThemeHub::shared().setSystemAppearance(Appearance::dark);
    follow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ThemeHub::shared().appearance() == Appearance::light; }, 10000));
    // Lets late news of the start arrive before counting begins, so that it is not taken for the
    // change.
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
    // The desktop ends on dark, so a hub that still followed it would fail the check below.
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
    // A 10 ms timer could fire about 50 times in this span; asking for more than 10 leaves room
    // for a slow machine yet still shows a loop that turns.
    settle(500);
    EXPECT_GT(ticks, 10);
    // The held value is 1, which means dark, so light here shows that the answer has not come yet.
    EXPECT_EQ(ThemeHub::shared().appearance(), Appearance::light);
    control("Answer");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThemeHub::shared().appearance() == Appearance::dark; }, 5000));
}

}  // namespace
}  // namespace tolvex
