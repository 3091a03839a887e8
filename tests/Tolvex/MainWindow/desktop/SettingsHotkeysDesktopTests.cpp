// The hotkeys section in the main window on the private 1366 × 768 desktop with a window manager (openbox): its
// look with one hotkey cleared and two that clash, kept in the build's looks folder for a person to look at, and a
// hotkey recorded through the X server's keyboard in the Russian group with Caps Lock on, bound by the app's own
// hotkey center on the X display.
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Hotkeys/HotkeyCenter.hpp"
#include "SettingsSection/HotkeyRecorder.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"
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

class SettingsHotkeysDesktop : public SettingsDesktop {
protected:
    ~SettingsHotkeysDesktop() override { HotkeyCenter::shared().unbindAll(); }

    HotkeyRecorder* field(const std::string& key) {
        QWidget* window = controller->window();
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
    // Binds the saved hotkeys anew after every save, as the app does.
    void bindOnSave() {
        const auto bind = [this] {
            HotkeyCenter& center = HotkeyCenter::shared();
            center.unbindAll();
            center.bind("dictationHotkey", state->settings().string("dictationHotkey"), [this] { ++dictations; });
            center.bind("hotkey", state->settings().string("hotkey"), [this] { ++translations; });
        };
        bind();
        state->onSettingsSaved = [bind](const std::set<std::string>&) { bind(); };
    }

    int dictations = 0;
    int translations = 0;
};

TEST_F(SettingsDesktop, TheHotkeysSectionWithAClash) {
    ASSERT_TRUE(state->save({{"inlineCompleteHotkey", ""}, {"interpreterMuteHotkey", "CommandOrControl+Alt+I"}}));
    openOn(SettingsSection::hotkeys);
    looksAt(SettingsSection::hotkeys, "settings-hotkeys.png");
}

TEST_F(SettingsHotkeysDesktop, ARecordedHotkeyIsTheUSOneAndWorksAtOnce) {
    XKeyboard keyboard;
    ASSERT_TRUE(keyboard.russianWithCapsLock()) << readFile(openbox->desktop().folder() / "setxkbmap.log");
    ASSERT_TRUE(
        state->save({{"dictationHotkey", "CommandOrControl+Shift+Space"}, {"hotkey", "CommandOrControl+Alt+Y"}}));
    bindOnSave();
    openOn(SettingsSection::hotkeys);

    ASSERT_TRUE(startRecording("dictationHotkey"));
    EXPECT_TRUE(HotkeyCenter::shared().isPaused());
    keyboard.press({XK_Control_L, XK_Shift_L, XK_d});
    ASSERT_TRUE(servedUntil([&] { return state->settings().string("dictationHotkey") == "CommandOrControl+Shift+D"; }));
    ASSERT_TRUE(servedUntil([&] { return !HotkeyCenter::shared().isPaused(); }));
    EXPECT_EQ(dictations, 0);

    // The new combination fires the dictation's binding; the old one is free for another program.
    keyboard.press({XK_Control_L, XK_Shift_L, XK_d});
    EXPECT_TRUE(servedUntil([&] { return dictations == 1; }));
    EXPECT_TRUE(keyboard.canGrab(XK_space, ControlMask | ShiftMask));

    // The translate hotkey pressed while recording is recorded, not run, and shown as a clash that is not saved.
    ASSERT_TRUE(startRecording("dictationHotkey"));
    keyboard.press({XK_Control_L, XK_Alt_L, XK_y});
    const std::string clash = state->t()("hk.duplicate", {{"name", state->t()("settings.hk.translate")}});
    EXPECT_TRUE(servedUntil([&] { return field("dictationHotkey") && field("dictationHotkey")->message() == clash; }));
    EXPECT_EQ(state->settings().string("dictationHotkey"), "CommandOrControl+Shift+D");
    EXPECT_EQ(translations, 0);
    EXPECT_FALSE(HotkeyCenter::shared().isPaused());
}

}  // namespace
}  // namespace tolvex::test
