// The interpreter page's live screen as a screen reader reads it: the screen in a window on a private desktop with a
// window manager (openbox) and the accessibility bridge on, its tree read over AT-SPI with libatspi, as Orca does,
// while the main thread serves Qt; keys go to the window as a person types them.
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterPage/InterpreterControlBar.hpp"
#include "InterpreterPage/LiveScreen.hpp"
#include "Tolvex/InterpreterPage/desktop/PageDesktop.hpp"
#include "support/OwnAccessibleTree.hpp"
#include "support/qt/OpenboxDesktop.hpp"

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;
using Status = InterpreterService::Status;

// The live screen of a listening interpreter, English heard into German, the voice on, in a window of its own that
// has the keyboard.
class LiveScreenReader : public PageDesktop {
protected:
    void SetUp() override {
        ASSERT_TRUE(state->settings().save({{"interpreterTtsEnabled", true}}));
        service->sourceLang.set("en");
        service->targetLang.set("de");
        service->setStatus(Status::listening);
        makePage();
        screen = new LiveScreen(state->ui(), state->settings(), state->models(), state->records().clock(),
                                state->workspace(), state->links(), state->account(), *service, *service,
                                service->speech(), *view);
        (new QVBoxLayout(page.get()))->addWidget(screen);
        page->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        page->show();
        ASSERT_TRUE(servedUntil([&] { return page->isActiveWindow(); }));
    }

    // The showing object of that role and name, once the reader finds it with `ready` true; none after 20 s.
    std::optional<AccessibleNode> read(const std::string& role, const std::string& name,
                                       const std::function<bool(const AccessibleNode&)>& ready = nullptr) {
        std::optional<AccessibleNode> found;
        std::ostringstream named;
        servedUntil(
            [&] {
                named.str("");
                for (const auto& node : ownTree()) {
                    if (node.role != role || !node.has(ATSPI_STATE_SHOWING)) continue;
                    named << " \"" << node.name << "\"";
                    if (node.name == name && (!ready || ready(node))) {
                        found = node;
                        return true;
                    }
                }
                return false;
            },
            20s);
        if (!found) ADD_FAILURE() << role << " \"" << name << "\" not read; the showing ones named" << named.str();
        return found;
    }

    // A key to the focused widget, as a person types it.
    static void type(Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
    }

    // The keyboard on the voice toggle, as Tab brings it there.
    void focusVoiceToggle() const {
        auto* voice = screen->controlBar().shownBody()->findChild<QWidget*>("interp.tts");
        ASSERT_NE(voice, nullptr);
        voice->setFocus(Qt::TabFocusReason);
    }

    LiveScreen* screen = nullptr;
};

// The meter says how loud the input is now: a progress bar named for the input whose value is the latest level.
TEST_F(LiveScreenReader, TheLevelMeterReadsAsAProgressBarHoldingTheLatestLevel) {
    for (const float latest : {0.25F, 0.75F}) {
        InterpreterService::Levels levels{};
        levels.fill(0.5F);
        levels.back() = latest;
        service->levels.assign(levels);
        const auto meter = read("progress bar", text("interp.inputLevel"),
                                [&](const AccessibleNode& node) { return node.value && *node.value == 100 * latest; });
        ASSERT_TRUE(meter);
        EXPECT_EQ(meter->minimum, 0);
        EXPECT_EQ(meter->maximum, 100);
    }
    // A muted interpreter hears nothing.
    service->setInputMuted(true);
    EXPECT_TRUE(read("progress bar", text("interp.inputLevel"),
                     [](const AccessibleNode& node) { return node.value && *node.value == 0; }));
}

// The voice is a toggle, a check box checked while the translation is spoken, never a selected button; Space flips it
// and the keyboard stays on it.
TEST_F(LiveScreenReader, TheVoiceToggleIsCheckedWhileTheVoiceIsOn) {
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        ASSERT_TRUE(state->settings().save({{"interpreterTtsEnabled", on}}));
        const auto voice = read("check box", text("ws.voice"),
                                [&](const AccessibleNode& node) { return node.has(ATSPI_STATE_CHECKED) == on; });
        ASSERT_TRUE(voice);
        EXPECT_FALSE(voice->has(ATSPI_STATE_SELECTED));
    }
    focusVoiceToggle();
    type(Qt::Key_Space);
    EXPECT_TRUE(servedUntil([&] { return !state->settings().store().flag(SettingsKeys::interpreterTtsEnabled); }));
    EXPECT_TRUE(read("check box", text("ws.voice"), [](const AccessibleNode& node) {
        return node.has(ATSPI_STATE_FOCUSED) && !node.has(ATSPI_STATE_CHECKED);
    }));
}

// Each language chip is a button named by what it chooses and the language it holds, not by its drawn triangle; the
// target language, drawn as the chosen chip, is no selection. (Qt's bridge does not pass on that it has a popup.)
TEST_F(LiveScreenReader, TheLanguageChipsAreButtonsNamedByTheirChoiceAndLanguage) {
    for (const auto& name : {text("interp.spokenLanguage") + ": English", text("interp.translateInto") + ": German"}) {
        const auto chip = read("push button", name);
        ASSERT_TRUE(chip);
        EXPECT_FALSE(chip->has(ATSPI_STATE_SELECTED)) << name;
    }
}

// The view switch is a named group of two radio buttons, the window checked; Tab brings the reader's focus to the
// checked one and an arrow chooses the teleprompter, all from the keyboard.
TEST_F(LiveScreenReader, TheViewSwitchIsANamedGroupWhoseChoicesTheKeysReach) {
    const auto group = read("panel", text("ws.viewLabel"));
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->has(ATSPI_STATE_FOCUSED));
    const auto window = read("radio button", text("ws.view.window"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->has(ATSPI_STATE_CHECKED));
    EXPECT_FALSE(window->has(ATSPI_STATE_FOCUSED));
    const auto teleprompter = read("radio button", text("ws.view.teleprompter"));
    ASSERT_TRUE(teleprompter);
    EXPECT_FALSE(teleprompter->has(ATSPI_STATE_CHECKED));

    // From the voice toggle before it, Tab reaches the window's choice.
    focusVoiceToggle();
    type(Qt::Key_Tab);
    EXPECT_TRUE(read("radio button", text("ws.view.window"),
                     [](const AccessibleNode& node) { return node.has(ATSPI_STATE_FOCUSED); }));
    const auto left = read("check box", text("ws.voice"));
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->has(ATSPI_STATE_FOCUSED));

    // Right chooses the teleprompter; the bar, built again, keeps the keyboard on the switch, where the page still
    // reads the window as its view.
    type(Qt::Key_Right);
    EXPECT_TRUE(servedUntil([&] { return state->settings().store().string("interpreterView") == "teleprompter"; }));
    EXPECT_TRUE(read("radio button", text("ws.view.window"), [](const AccessibleNode& node) {
        return node.has(ATSPI_STATE_FOCUSED) && node.has(ATSPI_STATE_CHECKED);
    }));
}

}  // namespace

}  // namespace tolvex::test
