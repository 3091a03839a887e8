/*
 * Opens the hotkeys page over a chosen config and drives it with mouse clicks and synthetic key
 * events. A click on a recorder's key button starts the recording, and the next key event sent to
 * the window ends it. The tests then compare three places that can differ: the draft, which takes
 * a new value at once, the settings store, which a clash keeps waiting, and the page itself with
 * its strip and messages. The hotkey center runs on a fake registrar, and the tests check that it
 * is not left paused after a recording.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <string>
#include <vector>

#include "Hotkeys/HotkeyCenter.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/HotkeyRecorder.hpp"
#include "SettingsSection/SHotkeys.hpp"
#include "SettingsSection/SRow.hpp"
#include "State/AppState.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"
#include "support/FakeRegistrar.hpp"

namespace tolvex::test {
namespace {

class SHotkeysTest : public SettingsPageFixture {
protected:
    SHotkeys* open(const nlohmann::json& config = nlohmann::json::object()) {
        start(config);
        return shown(new SHotkeys(state->ui(), state->shared(), state->settings(), *draft, recorder(), center), 680);
    }
    std::vector<SRow*> rows() { return controls<SRow>(); }
    // Finds a recorder by the object name of its key button, so "hotkey" looks for "hk.hotkey". It
    // gives null when the page has no such recorder, and the tests use the result without a check.
    HotkeyRecorder* field(const std::string& key) {
        for (auto* found : controls<HotkeyRecorder>())
            if (found->keyButton()->objectName().toStdString() == "hk." + key) return found;
        return nullptr;
    }
    bool stripShown() { return !controls<AStrip>().empty(); }
    // A key that is missing reads as "", the same as a cleared hotkey. Where that difference
    // matters, the tests ask the draft with "-" as the fallback.
    std::string saved(const std::string& key) { return state->settings().store().string(key).value_or(""); }
    // The Qt key is unknown and the Qt modifiers are empty, so only the native keycode and the X11
    // state can tell the recorder what was pressed. The event goes to the window, not to the
    // recorder. In the state, 4 is Control and 8 is Mod1, usually Alt.
    void press(std::uint32_t keycode, std::uint32_t x11State) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, keycode, 0, x11State);
        QApplication::sendEvent(window.get(), &event);
        QApplication::processEvents();
    }

    FakeRegistrar registrar;
    // Declared after the registrar because members are built in order and this one is made from
    // it; it is also destroyed first.
    HotkeyCenter center{registrar.make()};
};

TEST_F(SHotkeysTest, ListsTheHotkeysInTheirGroupsThenTheFixedShortcuts) {
    open();
    std::vector<std::string> titles, descs;
    for (auto* row : rows()) {
        titles.push_back(row->titleView()->text());
        descs.push_back(row->descView() ? row->descView()->document().toPlainText().toStdString() : "");
    }
    const auto& t = state->ui().t();
    const std::vector<std::string> keys = {
        "hotkey",          "inlineCheckHotkey", "grammarHotkey",        "inlineCompleteHotkey",
        "dictationHotkey", "interpreterHotkey", "interpreterMuteHotkey"};
    std::vector<std::string> wantTitles, wantDescs;
    for (const auto& key : keys) {
        wantTitles.push_back(t("s.hk." + key));
        wantDescs.push_back(t("s.hk." + key + ".desc"));
    }
    wantTitles.insert(wantTitles.end(), {t("s.hk.history"), t("s.hk.run"), t("s.hk.views")});
    wantDescs.insert(wantDescs.end(), {"", "", t("s.hk.new")});
    EXPECT_EQ(titles, wantTitles);
    EXPECT_EQ(descs, wantDescs);
    EXPECT_EQ(controls<HotkeyRecorder>().size(), 7u);
    std::vector<std::vector<std::string>> fixed;
    // Seven hotkeys take the rows 0 to 6, then history is 7, run is 8 and views is 9.
    for (auto* caps : rows()[9]->findChildren<AKeys*>()) fixed.push_back(caps->keys());
    EXPECT_EQ(fixed, (std::vector<std::vector<std::string>>{{"Ctrl", "1"}, {"Ctrl", "2"}}));
    EXPECT_FALSE(stripShown());
}

TEST_F(SHotkeysTest, AClashIsShownAndHeldBackUntilItEnds) {
    open({{"hotkey", "CommandOrControl+Alt+J"}, {"grammarHotkey", "CommandOrControl+Alt+G"}});
    QTest::mouseClick(field("grammarHotkey")->keyButton(), Qt::LeftButton);
    press(44, 4 | 8);  // Ctrl+Alt+J, the translate hotkey's keys
    EXPECT_EQ(draft->value("grammarHotkey").value_or(nlohmann::json("")), "CommandOrControl+Alt+J");
    EXPECT_TRUE(stripShown());
    // The store still has the G combination although the draft already holds J.
    EXPECT_EQ(saved("grammarHotkey"), "CommandOrControl+Alt+G");
    EXPECT_EQ(field("grammarHotkey")->message(),
              state->ui().t()("hk.duplicate", {{"name", state->ui().t()("settings.hk.translate")}}));
    EXPECT_FALSE(center.isPaused());

    // Clearing the other one ends the clash, and the held-back value is saved.
    QTest::mouseClick(field("hotkey")->keyButton(), Qt::LeftButton);
    press(22, 0);  // Backspace
    EXPECT_EQ(draft->value("hotkey").value_or(nlohmann::json("-")), "");
    EXPECT_FALSE(stripShown());
    EXPECT_EQ(saved("grammarHotkey"), "CommandOrControl+Alt+J");
    EXPECT_EQ(saved("hotkey"), "");
}

TEST_F(SHotkeysTest, TwoEmptyHotkeysDoNotClashAndEscapeWritesNothing) {
    open({{"hotkey", ""}, {"grammarHotkey", ""}});
    EXPECT_FALSE(stripShown());
    // Read before the key press instead of spelled out, so the test holds whatever the default
    // hotkey is.
    const std::string before = draft->value("dictationHotkey").value_or(nlohmann::json("-"));
    QTest::mouseClick(field("dictationHotkey")->keyButton(), Qt::LeftButton);
    press(9, 0);  // Escape
    EXPECT_FALSE(field("dictationHotkey")->isRecording());
    EXPECT_EQ(draft->value("dictationHotkey").value_or(nlohmann::json("-")), before);
    EXPECT_EQ(saved("dictationHotkey"), before);
    EXPECT_FALSE(center.isPaused());
}

}  // namespace
}  // namespace tolvex::test
