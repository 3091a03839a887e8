#include "Typist.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include "Keysyms.hpp"
#include "SharedState.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Utf16.hpp"
#include "TypableText.hpp"

namespace tolvex::fieldwatch {

namespace {

using namespace std::chrono_literals;

constexpr auto chunkPause = 2500us;
constexpr auto backspacePause = 3ms;

// The modifiers a held key is replayed with: Shift, Control, Alt, Super and AltGr (not the locks).
constexpr unsigned replayedModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask | Mod5Mask;

}  // namespace

Typist::Typist(SpareKeycodes& spares) : spares_(spares) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return;
    }
    display_ = display;
}

Typist::~Typist() {
    if (display_) XCloseDisplay(display_);
}

void Typist::refreshMapping() {
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
    }
}

std::optional<Typist::Stroke> Typist::layoutStroke(std::uint32_t keysym) {
    const KeyCode keycode = XKeysymToKeycode(display_, keysym);
    if (keycode == 0) return std::nullopt;
    if (XkbKeycodeToKeysym(display_, keycode, 0, 0) == keysym) return Stroke{keycode, false};
    if (XkbKeycodeToKeysym(display_, keycode, 0, 1) == keysym) return Stroke{keycode, true};
    return std::nullopt;
}

void Typist::tap(const Stroke& stroke) {
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    const bool pressShift = stroke.shifted && shift != 0;
    if (pressShift) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    XTestFakeKeyEvent(display_, stroke.keycode, True, CurrentTime);
    XTestFakeKeyEvent(display_, stroke.keycode, False, CurrentTime);
    if (pressShift) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
}

void Typist::type(const std::u16string& text) {
    if (!display_ || text.empty()) return;
    refreshMapping();
    for (const auto& chunk : typingChunks(text)) {
        text::forEachCodePoint(text::fromUtf16(chunk), [&](const text::CodePoint& point) {
            const std::uint32_t keysym = keysymForCodePoint(point.value);
            // A spare found in the mapping is typed as a spare, so that it stays lent while it is used.
            if (auto stroke = layoutStroke(keysym); stroke && !spares_.lends(stroke->keycode)) {
                tap(*stroke);
            } else if (const unsigned spare = spares_.keycodeFor(keysym, secondsNow())) {
                tap({spare, false});
            }
        });
        XSync(display_, False);
        std::this_thread::sleep_for(chunkPause);
    }
}

void Typist::backspaces(int count) {
    if (!display_) return;
    const KeyCode backspace = XKeysymToKeycode(display_, XK_BackSpace);
    for (int i = 0; i < count && backspace != 0; ++i) {
        tap({backspace, false});
        XSync(display_, False);
        std::this_thread::sleep_for(backspacePause);
    }
}

std::vector<unsigned> Typist::missingModifierKeys(unsigned mask) {
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    const unsigned missing = mask & replayedModifiers & ~static_cast<unsigned>(state.mods);
    std::vector<unsigned> keys;
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (!map) return keys;
    for (int modifier = 0; modifier < 8; ++modifier) {
        if (!(missing & (1U << modifier))) continue;
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
            if (keycode != 0) {
                keys.push_back(keycode);
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return keys;
}

void Typist::replay(const std::vector<HeldKey>& keys) {
    if (!display_) return;
    for (const HeldKey& key : keys) {
        const auto modifiers = missingModifierKeys(key.modifiers);
        for (unsigned modifier : modifiers) XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
        XTestFakeKeyEvent(display_, key.keycode, True, CurrentTime);
        XTestFakeKeyEvent(display_, key.keycode, False, CurrentTime);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
            XTestFakeKeyEvent(display_, *it, False, CurrentTime);
        }
    }
    XSync(display_, False);
}

void Typist::pass(unsigned keycode, bool press) {
    if (!display_) return;
    XTestFakeKeyEvent(display_, keycode, press ? True : False, CurrentTime);
    XFlush(display_);
}

}  // namespace tolvex::fieldwatch
