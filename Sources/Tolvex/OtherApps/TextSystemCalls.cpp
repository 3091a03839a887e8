#include "OtherApps/TextSystemCalls.hpp"

#include <QApplication>
#include <QWidget>

#include <X11/keysym.h>
#include <unistd.h>

#include <mutex>

#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "OtherApps/AccessibleText.hpp"
#include "OtherApps/MemoryClipboard.hpp"
#include "OtherApps/OwnWindows.hpp"
#include "OtherApps/QtClipboard.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Platform/Trust.hpp"
#include "Platform/X11Desktop.hpp"
#include "Platform/X11Keyboard.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;

// How long a key waits for the user's modifiers to be let go, and how often it looks.
constexpr auto heldModifiersWait = 1500ms;
constexpr auto heldModifiersPoll = 15ms;

// The keys that X11 would add to our synthetic ones: Control is the one we press.
const std::vector<unsigned long> heldModifiers{XK_Shift_L, XK_Shift_R, XK_Alt_L,   XK_Alt_R,
                                               XK_Meta_L,  XK_Meta_R,  XK_Super_L, XK_Super_R};

// The desktop's X side, on connections of the record's own.
struct X11 {
    std::mutex mutex;
    platform::X11Desktop desktop;  // under the mutex
    platform::X11Keyboard keyboard;

    static X11& shared() {
        static auto* x11 = new X11;
        return *x11;
    }

    WindowKeys keysOf(pid_t pid) {
        const std::lock_guard lock(mutex);
        return WindowKeys::of(pid > 0 ? desktop.windowClass(pid) : desktop.frontClass());
    }
};

bool anyModifierHeld() { return X11::shared().keyboard.anyHeld(heldModifiers); }

void typeClipboardKey(std::uint16_t keyCode) {
    const auto deadline = Clock::real().now() + heldModifiersWait;
    while (anyModifierHeld() && Clock::real().now() < deadline) Clock::real().sleepFor(heldModifiersPoll, {});
    using Paste = WindowKeys::Paste;
    using Copy = WindowKeys::Copy;
    const WindowKeys keys = X11::shared().keysOf(0);
    auto& keyboard = X11::shared().keyboard;
    switch (keyCode) {
        case 0:
            if (keys.selectsAll()) keyboard.tap(XK_a, {XK_Control_L});
            break;
        case 8:
            // A selection made in xterm is copied already.
            if (keys.copy == Copy::controlC) keyboard.tap(XK_c, {XK_Control_L});
            if (keys.copy == Copy::controlShiftC) keyboard.tap(XK_c, {XK_Control_L, XK_Shift_L});
            break;
        case 9:
            if (keys.paste == Paste::controlV) keyboard.tap(XK_v, {XK_Control_L});
            if (keys.paste == Paste::controlShiftV) keyboard.tap(XK_v, {XK_Control_L, XK_Shift_L});
            if (keys.paste == Paste::shiftInsert) keyboard.tap(XK_Insert, {XK_Shift_L});
            break;
        default:
            break;
    }
}

std::optional<pid_t> frontWindowPid() {
    auto& x11 = X11::shared();
    const std::lock_guard lock(x11.mutex);
    return x11.desktop.frontPid();
}

void bringToFront(pid_t pid) {
    if (pid != getpid()) {
        auto& x11 = X11::shared();
        const std::lock_guard lock(x11.mutex);
        x11.desktop.activate(pid);
        return;
    }
    MainQueue::shared()->post([] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            window->raise();
            window->activateWindow();
            return;
        }
    });
}

// Our windows given back after a paste must not cover the window that has the keyboard: a window manager may map
// them on top (openbox raises every window it maps without focusing it), and the user would type into a window
// hidden under ours. Main thread.
void giveBackBelowTheFront() {
    if (!OwnWindows::shared().giveBack()) return;
    // The window manager has our maps before the restacking, so it does not raise ours again after it.
    QGuiApplication::sync();
    auto& x11 = X11::shared();
    const std::lock_guard lock(x11.mutex);
    const auto front = x11.desktop.frontWindow();
    if (front && x11.desktop.frontPid() != getpid()) x11.desktop.raise(*front);
}

}  // namespace

TextSystemCalls TextSystemCalls::live() {
    TextSystemCalls live;
    live.clipboard = []() -> Clipboard& {
        static QtClipboard clipboard;
        return clipboard;
    };
    live.postKey = typeClipboardKey;
    live.windowKeys = [](pid_t pid) { return X11::shared().keysOf(pid); };
    live.frontmostPid = frontWindowPid;
    live.isTrusted = [] { return platform::Trust::accessibilityBusOn() && platform::Trust::xtestPresent(); };
    live.modifiersHeld = anyModifierHeld;
    live.keysHeld = [] { return X11::shared().keyboard.anyKeyHeld(); };
    live.focusedElement = AccessibleText::liveFocusedElement;
    live.fieldMark = AccessibleText::readFieldMark;
    live.historyField = AccessibleText::readHistoryField;
    live.pasteCommandEnabled = AccessibleText::readPasteCommandEnabled;
    live.activate = bringToFront;
    live.beep = [] { MainQueue::shared()->post([] { QApplication::beep(); }); };
    live.appIsActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    live.hideApp = [] { MainQueue::shared()->post([] { OwnWindows::shared().putAside(); }); };
    live.giveBackWindows = [] { MainQueue::shared()->post(giveBackBelowTheFront); };
    return live;
}

Clipboard& TextSystemCalls::memoryClipboard() {
    static MemoryClipboard clipboard;
    return clipboard;
}

}  // namespace tolvex
