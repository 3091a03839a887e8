// The hotkeys section in the main window on the private 1366 × 768 desktop with a window manager (openbox): its
// look with one hotkey cleared and two that clash, kept in the build's looks folder for a person to look at, and, in
// the app as it starts, a hotkey recorded through the X server's keyboard in the Russian group with Caps Lock on,
// bound on the X display.
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Desktop/Hotkey.hpp"
#include "Dictation/DictationService.hpp"
#include "Hotkeys/HotkeyCenter.hpp"
#include "Kit/A/AKeys.hpp"
#include "SettingsSection/HotkeyRecorder.hpp"
#include "State/AppState.hpp"
#include "Tolvex/MainWindow/desktop/AppOnOpenbox.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"
#include "Tray/MenuPanel.hpp"
#include "Tray/TrayIconController.hpp"
#include "support/ChildProcess.hpp"
#include "support/qt/OpenboxTestMain.hpp"

// After Qt: the X11 headers define names that Qt's own use.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tolvex::test {
namespace {

// Presses keys through XTest, modifiers first, and holds key grabs of its own as another program would.
class XKeyboard {
public:
    XKeyboard() : display_(XOpenDisplay(nullptr)) {}
    ~XKeyboard() { XCloseDisplay(display_); }
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    // The us,ru layouts with the Russian group locked and Caps Lock on.
    bool russianWithCapsLock() {
        ChildProcess setxkbmap("setxkbmap", {"-layout", "us,ru"},
                               {.environment = {}, .output = openbox->desktop().folder() / "setxkbmap.log"});
        if (setxkbmap.wait() != 0) return false;
        XkbLockGroup(display_, XkbUseCoreKbd, 1);
        XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, LockMask);
        XSync(display_, False);
        return true;
    }
    void press(const std::vector<KeySym>& keys) {
        for (const KeySym key : keys) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *it), False, CurrentTime);
        XSync(display_, False);
    }
    // Whether this client can grab the key with exactly this state: false while another client holds it.
    bool canGrab(KeySym key, unsigned state) {
        refused_ = false;
        const auto previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
            if (error->error_code == BadAccess) refused_ = true;
            return 0;
        });
        XGrabKey(display_, XKeysymToKeycode(display_, key), state, DefaultRootWindow(display_), True, GrabModeAsync,
                 GrabModeAsync);
        XSync(display_, False);
        XSetErrorHandler(previous);
        return !refused_;
    }

private:
    static inline bool refused_ = false;
    Display* display_;
};

// A dictation that counts the toggles its hotkey asks for; the rest of the app is the real one.
class CountedDictation : public DictationService {
public:
    explicit CountedDictation(AppState& state, int& toggles)
        : DictationService(state.ui(), state.settings(), state.models(), state.records(), state.links(), state.shared(),
                           nullptr),
          toggles_(toggles) {}
    bool isAvailable() const override { return true; }
    void toggle(std::optional<bool>) override { ++toggles_; }

private:
    int& toggles_;
};

// The app as it starts, with the real hotkey centre on the X display.
class HotkeysInTheApp : public AppOnOpenbox {
protected:
    HotkeysInTheApp() {
        writeConfig(R"({"welcomeDone": true,
            "dictationHotkey": "CommandOrControl+Shift+Space", "hotkey": "CommandOrControl+Alt+Y"})");
        adjust = [this](AppLaunch& launch) {
            launch.makeDictation = [this](AppState& state) {
                return std::make_unique<CountedDictation>(state, dictations);
            };
            launch.text.selectedTextViaAccessibility = [this] {
                ++translations;
                return std::string();
            };
        };
        start();
    }
    ~HotkeysInTheApp() override { stop(); }

    void openHotkeys() { showSettings(SettingsSection::hotkeys); }
    HotkeyRecorder* field(const std::string& key) const {
        QWidget* window = shell->mainWindow()->window();
        for (auto* found : window->findChildren<HotkeyRecorder*>())
            if (found->isVisible() && found->keyButton()->objectName().toStdString() == "hk." + key) return found;
        return nullptr;
    }
    // Clicks the hotkey's field once the page shows it; false when it does not start recording.
    bool startRecording(const std::string& key) {
        if (!servedUntil([&] { return field(key) != nullptr; })) return false;
        field(key)->keyButton()->click();
        return servedUntil([&] { return field(key) && field(key)->isRecording(); });
    }
    // The keycaps the tray's menu panel shows on its dictation row.
    std::vector<std::string> trayDictationCaps() const {
        TrayIconController& tray = *shell->trayIcon();
        if (!tray.panel().isShown()) tray.showPanel(QRect(1300, 0, 24, 24));
        if (!servedUntil([&] { return tray.panel().menuCard() != nullptr; })) return {};
        const auto* row = tray.panel().menuCard()->findChild<QWidget*>("tray.dictation");
        const auto* caps = row ? row->findChild<AKeys*>() : nullptr;
        return caps ? caps->keys() : std::vector<std::string>{};
    }

    int dictations = 0;
    int translations = 0;
};

TEST_F(SettingsDesktop, TheHotkeysSectionWithAClash) {
    ASSERT_TRUE(
        state->settings().save({{"inlineCompleteHotkey", ""}, {"interpreterMuteHotkey", "CommandOrControl+Alt+I"}}));
    openOn(SettingsSection::hotkeys);
    looksAt(SettingsSection::hotkeys, "settings-hotkeys.png");
}

// Recorded in the settings of the running app, the new combination is saved as the US one, bound by the app as the
// save lands, shown in the tray's panel and bound again by the next start; the old one is free for other programs.
TEST_F(HotkeysInTheApp, ARecordedHotkeyIsTheUSOneAndWorksAtOnceAndAfterARestart) {
    XKeyboard keyboard;
    ASSERT_TRUE(keyboard.russianWithCapsLock()) << readFile(openbox->desktop().folder() / "setxkbmap.log");
    const std::vector<std::string> newCaps = Hotkey::keycaps("CommandOrControl+Shift+D", shell->state()->ui().t());
    ASSERT_NE(trayDictationCaps(), newCaps);
    shell->trayIcon()->panel().close();
    openHotkeys();

    ASSERT_TRUE(startRecording("dictationHotkey"));
    EXPECT_TRUE(HotkeyCenter::shared().isPaused());
    keyboard.press({XK_Control_L, XK_Shift_L, XK_d});
    ASSERT_TRUE(servedUntil(
        [&] { return state().settings().store().string("dictationHotkey") == "CommandOrControl+Shift+D"; }));
    ASSERT_TRUE(servedUntil([&] { return !HotkeyCenter::shared().isPaused(); }));
    EXPECT_EQ(dictations, 0);

    // The new combination fires the dictation; the old one is free for another program.
    keyboard.press({XK_Control_L, XK_Shift_L, XK_d});
    EXPECT_TRUE(servedUntil([&] { return dictations == 1; }));
    EXPECT_TRUE(keyboard.canGrab(XK_space, ControlMask | ShiftMask));
    EXPECT_EQ(trayDictationCaps(), newCaps);
    shell->trayIcon()->panel().close();

    // The translate hotkey pressed while recording is recorded, not run, and shown as a clash that is not saved.
    ASSERT_TRUE(startRecording("dictationHotkey"));
    keyboard.press({XK_Control_L, XK_Alt_L, XK_y});
    const std::string clash = state().ui().t()("hk.duplicate", {{"name", state().ui().t()("settings.hk.translate")}});
    EXPECT_TRUE(servedUntil([&] { return field("dictationHotkey") && field("dictationHotkey")->message() == clash; }));
    EXPECT_EQ(state().settings().store().string("dictationHotkey"), "CommandOrControl+Shift+D");
    keyboard.press({XK_Escape});
    ASSERT_TRUE(servedUntil([&] { return !HotkeyCenter::shared().isPaused(); }));
    serveFor(std::chrono::milliseconds(300));
    EXPECT_EQ(translations, 0);

    // The next start binds what was recorded.
    stop();
    dictations = 0;
    start();
    keyboard.press({XK_Control_L, XK_Shift_L, XK_d});
    EXPECT_TRUE(servedUntil([&] { return dictations == 1; }));
    EXPECT_TRUE(keyboard.canGrab(XK_space, ControlMask | ShiftMask));
    EXPECT_EQ(trayDictationCaps(), newCaps);
}

}  // namespace
}  // namespace tolvex::test
