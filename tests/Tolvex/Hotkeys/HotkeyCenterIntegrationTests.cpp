#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Hotkeys/HotkeyCenter.hpp"
#include "Hotkeys/X11HotkeyRegistrar.hpp"
#include "support/DesktopFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// Another X client: it types through XTest and can hold key grabs of its own.
class XClient {
public:
    XClient() : display_(XOpenDisplay(nullptr)) {}
    ~XClient() {
        if (display_) XCloseDisplay(display_);
    }
    Display* display() const { return display_; }

    void key(KeySym keysym, bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down, 0);
        XSync(display_, False);
    }
    void press(const std::vector<KeySym>& keys) {
        for (const KeySym keysym : keys) key(keysym, true);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) key(*it, false);
    }

    // Grabs a key with exactly this state on the root window; false when another client holds it.
    bool grab(KeySym keysym, unsigned state) {
        refused = false;
        const auto previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
            if (error->error_code == BadAccess) refused = true;
            return 0;
        });
        XGrabKey(display_, XKeysymToKeycode(display_, keysym), state, DefaultRootWindow(display_), True, GrabModeAsync,
                 GrabModeAsync);
        XSync(display_, False);
        XSetErrorHandler(previous);
        return !refused;
    }

    // Key presses this client's grabs caught.
    int caughtPresses() {
        int presses = 0;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == KeyPress) ++presses;
        }
        return presses;
    }

private:
    static inline bool refused = false;
    Display* display_;
};

class HotkeysOnX11 : public ::testing::Test {
protected:
    HotkeysOnX11() { MainQueue::install(main); }
    ~HotkeysOnX11() override { MainQueue::install(nullptr); }

    // Runs the main queue until `count` presses arrived, then a little longer to see that no more come.
    bool pressesReach(const int& presses, int count) {
        const bool reached = waitFor([&] {
            main->drain();
            return presses >= count;
        });
        std::this_thread::sleep_for(150ms);
        main->drain();
        return reached && presses == count;
    }

    DesktopFixture desktop;
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    XClient user;
};

// Each press runs the action once, on the thread that runs the main queue, with Caps Lock and Num Lock on too.
TEST_F(HotkeysOnX11, APressFiresOnceOnTheMainThreadWhateverTheLocks) {
    HotkeyCenter center(x11HotkeyRegistrar(), true);
    int presses = 0;
    std::thread::id where;
    center.bind("hotkey", "CommandOrControl+Shift+K", [&] {
        ++presses;
        where = std::this_thread::get_id();
    });
    ASSERT_TRUE(center.problems().empty());

    int expected = 0;
    for (const std::vector<KeySym>& locks :
         std::vector<std::vector<KeySym>>{{}, {XK_Caps_Lock}, {XK_Num_Lock}, {XK_Caps_Lock, XK_Num_Lock}}) {
        SCOPED_TRACE(locks.size());
        for (const KeySym lock : locks) user.press({lock});  // on
        user.press({XK_Control_L, XK_Shift_L, XK_k});
        EXPECT_TRUE(pressesReach(presses, ++expected)) << presses;
        for (const KeySym lock : locks) user.press({lock});  // off again
    }
    EXPECT_EQ(where, std::this_thread::get_id());

    user.press({XK_k});
    user.press({XK_Control_L, XK_k});
    EXPECT_TRUE(pressesReach(presses, expected));
}

// Moving Num Lock to another modifier bit re-grabs: a press with Num Lock on still fires.
TEST_F(HotkeysOnX11, NumLockOnAnotherModifierStillFires) {
    HotkeyCenter center(x11HotkeyRegistrar(), true);
    int presses = 0;
    center.bind("hotkey", "Ctrl+K", [&] { ++presses; });

    Display* display = user.display();
    XModifierKeymap* map = XGetModifierMapping(display);
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    map = XDeleteModifiermapEntry(map, numLock, Mod2MapIndex);
    map = XInsertModifiermapEntry(map, numLock, Mod3MapIndex);
    ASSERT_EQ(XSetModifierMapping(display, map), MappingSuccess);
    XFreeModifiermap(map);
    XSync(display, False);

    // The center hears of the change a little later: press until a press gets through.
    user.press({XK_Num_Lock});
    EXPECT_TRUE(waitFor([&] {
        user.press({XK_Control_L, XK_k});
        std::this_thread::sleep_for(50ms);
        main->drain();
        return presses > 0;
    }));
    user.press({XK_Num_Lock});
}

// The server repeats a held key; the hotkey still fires once until the key is released.
TEST_F(HotkeysOnX11, AHeldKeyFiresOnce) {
    XkbSetAutoRepeatRate(user.display(), XkbUseCoreKbd, 150, 20);
    XSync(user.display(), False);

    // First, that repeats arrive at all: another client's grab of a held key catches several presses.
    XClient other;
    ASSERT_TRUE(other.grab(XK_j, ControlMask));
    user.key(XK_Control_L, true);
    user.key(XK_j, true);
    std::this_thread::sleep_for(600ms);
    user.key(XK_j, false);
    user.key(XK_Control_L, false);
    XSync(other.display(), False);
    ASSERT_GT(other.caughtPresses(), 3);

    HotkeyCenter center(x11HotkeyRegistrar(), true);
    int presses = 0;
    center.bind("hotkey", "Ctrl+K", [&] { ++presses; });
    user.key(XK_Control_L, true);
    user.key(XK_k, true);
    std::this_thread::sleep_for(600ms);
    user.key(XK_k, false);
    EXPECT_TRUE(pressesReach(presses, 1)) << presses;
    user.key(XK_k, true);
    user.key(XK_k, false);
    user.key(XK_Control_L, false);
    EXPECT_TRUE(pressesReach(presses, 2)) << presses;
}

// A combination another client holds, even only with Caps Lock on, is "taken" and keeps none of its grabs; the
// other names bind; after unbindAll other clients can grab what the center held.
TEST_F(HotkeysOnX11, ACombinationHeldElsewhereIsTaken) {
    XClient other;
    ASSERT_TRUE(other.grab(XK_t, ControlMask | Mod1Mask | LockMask));

    HotkeyCenter center(x11HotkeyRegistrar(), true);
    int presses = 0;
    center.bind("hotkey", "Ctrl+Alt+T", [&] { ++presses; });
    center.bind("grammarHotkey", "Ctrl+Alt+G", [&] { ++presses; });
    EXPECT_EQ(center.problems(), (std::map<std::string, std::string>{{"hotkey", "taken"}}));
    EXPECT_TRUE(center.held("hotkey"));
    EXPECT_FALSE(center.held("grammarHotkey"));

    XClient third;
    EXPECT_TRUE(third.grab(XK_t, ControlMask | Mod1Mask));  // the variant made before the refusal was let go
    EXPECT_FALSE(third.grab(XK_g, ControlMask | Mod1Mask));
    user.press({XK_Control_L, XK_Alt_L, XK_g});
    EXPECT_TRUE(pressesReach(presses, 1));

    center.unbindAll();
    EXPECT_TRUE(third.grab(XK_g, ControlMask | Mod1Mask));
    EXPECT_TRUE(third.grab(XK_g, ControlMask | Mod1Mask | LockMask));
}

TEST_F(HotkeysOnX11, EscapeBindsAndUnbinds) {
    HotkeyCenter center(x11HotkeyRegistrar(), true);
    int cancels = 0;
    center.bindEscape([&] { ++cancels; });
    ASSERT_TRUE(center.escapeRef());
    user.press({XK_Escape});
    EXPECT_TRUE(pressesReach(cancels, 1));

    center.unbindEscape();
    user.press({XK_Escape});
    EXPECT_TRUE(pressesReach(cancels, 1));
    XClient other;
    EXPECT_TRUE(other.grab(XK_Escape, 0));
}

}  // namespace
}  // namespace tolvex::test
