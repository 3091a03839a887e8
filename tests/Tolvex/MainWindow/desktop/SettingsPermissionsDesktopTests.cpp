// The permissions section of the settings area in the main window on the private 1366 × 768 desktop with a window
// manager (openbox), whose session bus carries the accessibility switch (org.a11y.Status IsEnabled); its picture is
// kept in the build's looks folder for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Platform/AccessibilityBus.hpp"
#include "Shell/AppLaunch.hpp"
#include "State/PermissionsStatus.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/qt/XView.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The settings over the desktop's own permission reads, accessibility off and asked for as the app asks.
class SettingsPermissionsDesktop : public SettingsDesktop {
protected:
    SettingsPermissionsDesktop() {
        platform::AccessibilityBus::setEnabled(false);
        controller->requestTrust = AppLaunch::liveRequestTrust;
    }
    ~SettingsPermissionsDesktop() override { platform::AccessibilityBus::setEnabled(false); }

    std::string pill(const std::string& titleKey) const {
        for (const SRow* row : page()->findChildren<SRow*>()) {
            if (!row->isVisible() || row->titleView()->text() != state->ui().t()(titleKey)) continue;
            if (const auto* shown = row->right()->findChild<APill*>()) return shown->text();
        }
        return {};
    }
    AButton* button(const std::string& name) const {
        for (auto* found : page()->findChildren<AButton*>())
            if (found->isVisible() && found->objectName().toStdString() == name) return found;
        return nullptr;
    }
    // Clicks the button as the X server delivers a click, once it is on screen.
    void click(const std::string& name) {
        ASSERT_TRUE(servedUntil([&] {
            AButton* found = button(name);
            return found && !found->visibleRegion().isEmpty();
        })) << name;
        serveFor(200ms);
        AButton* found = button(name);
        display.click(found->mapToGlobal(found->rect().center()));
    }

    XView display;
};

TEST_F(SettingsPermissionsDesktop, TheSectionAsTheWindowOpensThere) {
    openOn(SettingsSection::permissions);
    ASSERT_TRUE(servedUntil([&] { return pill("perm.accessibility") == state->ui().t()("s.pe.notGranted"); }));
    looksAt(SettingsSection::permissions, "settings-permissions.png");
}

TEST_F(SettingsPermissionsDesktop, TheAccessibilityButtonTurnsTheSwitchOnAndTheRefreshShowsItGranted) {
    openOn(SettingsSection::permissions);
    ASSERT_TRUE(servedUntil([&] { return pill("perm.accessibility") == state->ui().t()("s.pe.notGranted"); }));
    click("perm.open.accessibility");
    ASSERT_TRUE(servedUntil([] { return platform::AccessibilityBus::enabled() == true; }));
    EXPECT_TRUE(servedUntil([&] { return pill("perm.accessibility") == state->ui().t()("settings.granted"); }));
    EXPECT_FALSE(button("perm.open.accessibility"));
}

TEST_F(SettingsPermissionsDesktop, TheSoundCheckHearsItsToneThroughTheSoundServersMonitor) {
    const PulseAudioFixture pulse;
    // The capture helper is started with the environment as the app took it: taken again, it names this daemon.
    const ScopedDebugEnvironment environment({});
    openOn(SettingsSection::permissions);
    ASSERT_EQ(pill("native.perm.outsound"), state->ui().t()("settings.notChecked"));
    click("perm.check");
    ASSERT_TRUE(servedUntil([&] { return page()->permissions().checkingOutsound(); }));
    EXPECT_TRUE(servedUntil([&] { return pill("native.perm.outsound") == state->ui().t()("s.pe.checked"); }, 60s))
        << pulse.log();
    EXPECT_EQ(button("perm.check")->label().title, state->ui().t()("s.pe.checkAgain"));
}

}  // namespace
}  // namespace tolvex::test
