// The accessibility banners of the main window on the private desktop, whose session bus carries the
// accessibility switch (org.a11y.Status IsEnabled): the warning's button turns the switch on as the app asks for it.
#include <QApplication>
#include <gtest/gtest.h>

#include <atomic>

#include "Concurrency/MainQueue.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/TranslatePage.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/AccessBanners.hpp"
#include "Platform/AccessibilityBus.hpp"
#include "Shell/AppLaunch.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/qt/XView.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The main window as the app makes it, its trust read as the app reads it and asked for as the app asks; every
// reading of the trust is counted.
class AccessBannersDesktop : public AppStateFixture {
protected:
    AccessBannersDesktop() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        platform::AccessibilityBus::setEnabled(false);
        TextSystem::system.isTrusted = [this, live = TextSystemCalls::live().isTrusted] {
            ++readings;
            return live();
        };
        state = make();
        controller = std::make_unique<MainWindowController>(*state);
        controller->defaultsFile = dir / "defaults.ini";
        controller->requestTrust = AppLaunch::liveRequestTrust;
    }
    ~AccessBannersDesktop() override {
        if (controller->window()) controller->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TextSystem::system = TextSystemCalls{};
        platform::AccessibilityBus::setEnabled(false);
    }

    AccessBanners& banners() {
        auto* view = qobject_cast<MainView*>(controller->host()->rootView());
        return *qobject_cast<TranslatePage*>(view->content())->banners();
    }

    XView display;
    std::atomic<int> readings = 0;
    std::unique_ptr<CountingState> state;
    std::unique_ptr<MainWindowController> controller;
};

TEST_F(AccessBannersDesktop, TheGrantButtonTurnsAccessibilityOnAndHidesTheWarningWithoutConfirmation) {
    ASSERT_EQ(platform::AccessibilityBus::enabled(), false);
    state->workspace().go(WorkspacePage::translate);
    controller->show();
    QWidget* window = controller->window();
    ASSERT_TRUE(servedUntil([&] { return window->isActiveWindow(); }));
    ASSERT_TRUE(servedUntil([&] { return banners().warning()->isVisible(); }));
    AButton* grant = banners().grantButton();
    ASSERT_TRUE(servedUntil([&] { return grant->isVisible() && !grant->visibleRegion().isEmpty(); }));
    serveFor(200ms);

    // The user clicks the button, as the X server delivers it.
    display.click(grant->mapToGlobal(grant->rect().center()));
    ASSERT_TRUE(servedUntil([] { return platform::AccessibilityBus::enabled() == true; }));
    EXPECT_TRUE(servedUntil([&] { return !banners().warning()->isVisible(); }));
    EXPECT_FALSE(banners().confirmation()->isVisible());

    // The watch's next reading finds what the button already took: still no confirmation.
    const int before = readings;
    ASSERT_TRUE(servedUntil([&] { return readings > before; }, 5s));
    serveFor(100ms);
    EXPECT_FALSE(banners().warning()->isVisible());
    EXPECT_FALSE(banners().confirmation()->isVisible());
}

}  // namespace
}  // namespace tolvex::test
