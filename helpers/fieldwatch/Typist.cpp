#include "Typist.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "FieldwatchLog.hpp"
#include "SharedState.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Utf16.hpp"
#include "TypableText.hpp"

namespace tolvex::fieldwatch {

namespace {

using namespace std::chrono_literals;

constexpr auto chunkPause = 2500us;
constexpr auto pingLimit = 1s;
constexpr auto backspacePause = 3ms;

// The modifiers a held key is replayed with: Shift, Control, Alt, Super and AltGr (not the locks).
constexpr unsigned replayedModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask | Mod5Mask;

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The focus window, or its nearest ancestor, that answers _NET_WM_PING; None without one.
Window pingableFocusWindow(Display* display) {
    Window window = None;
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    const Window root = DefaultRootWindow(display);
    const Atom pingAtom = atom(display, "_NET_WM_PING");
    while (window != None && window != PointerRoot && window != root) {
        Atom* protocols = nullptr;
        int count = 0;
        bool pingable = false;
        if (XGetWMProtocols(display, window, &protocols, &count)) {
            pingable = std::find(protocols, protocols + count, pingAtom) != protocols + count;
            XFree(protocols);
        }
        if (pingable) return window;
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned childCount = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &childCount)) break;
        if (children) XFree(children);
        window = parent;
    }
    return None;
}

// The token stands in the timestamp field, which the answer carries back unchanged.
void sendPing(Display* display, Window window, long token) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom(display, "_NET_WM_PING"));
    event.xclient.data.l[1] = token;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool isPingAnswer(Display* display, const XEvent& event, long token) {
    return token != 0 && event.type == ClientMessage && event.xclient.message_type == atom(display, "WM_PROTOCOLS") &&
           event.xclient.data.l[0] == static_cast<long>(atom(display, "_NET_WM_PING")) &&
           event.xclient.data.l[1] == token;
}

}  // namespace

Typist::Typist(SpareKeycodes& spares, InjectedKeys& injected) : spares_(spares), injected_(injected) {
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
    layout_ = std::make_unique<KeyboardLayout>(display_);
    // Applications answer pings to the root window, some (Qt) for its structure, others (GTK) for its substructure.
    XSelectInput(display_, DefaultRootWindow(display_), StructureNotifyMask | SubstructureNotifyMask);
}

Typist::~Typist() {
    layout_.reset();
    if (display_) XCloseDisplay(display_);
}

bool Typist::drainEvents(long pingToken) {
    bool answered = false;
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
        answered = answered || isPingAnswer(display_, event, pingToken);
    }
    return answered;
}

void Typist::tap(const Stroke& stroke) {
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    const bool pressShift = stroke.shifted && shift != 0;
    if (pressShift) key(shift, true);
    key(stroke.keycode, true);
    key(stroke.keycode, false);
    if (pressShift) key(shift, false);
}

void Typist::key(unsigned keycode, bool press) {
    if (press) injected_.pressed(keycode, secondsNow());
    XTestFakeKeyEvent(display_, keycode, press ? True : False, CurrentTime);
}

std::optional<Stroke> Typist::spareStroke(char32_t character) {
    for (const auto& levels : spareKeyLevels(character)) {
        unsigned keycode = spares_.lend({levels}, secondsNow()).front();
        if (keycode == 0 && sparesUsed_) {
            awaitReceived();
            keycode = spares_.lend({levels}, secondsNow()).front();
        }
        if (keycode == 0) return std::nullopt;
        sparesUsed_ = true;
        layout_->refresh();
        if (const auto stroke = layout_->strokeOn(keycode, character)) return stroke;
    }
    return std::nullopt;
}

std::size_t Typist::lendSpares(const std::vector<char32_t>& characters, std::size_t from) {
    const auto isLent = [this](unsigned keycode) { return spares_.lends(keycode); };
    std::vector<std::size_t> needing;
    std::vector<std::vector<std::uint32_t>> wanted;
    for (std::size_t i = from; i < characters.size(); ++i) {
        const auto levels = spareKeyLevels(characters[i]);
        if (levels.empty() || layout_->strokeFor(characters[i], isLent)) continue;
        needing.push_back(i);
        wanted.push_back(levels.front());
    }
    if (wanted.empty()) return characters.size();
    const auto keycodes = spares_.lend(wanted, secondsNow());
    sparesUsed_ = sparesUsed_ || keycodes.front() != 0;
    layout_->refresh();
    const auto missing = std::find(keycodes.begin(), keycodes.end(), 0u);
    return missing == keycodes.end() ? characters.size() : needing[missing - keycodes.begin()];
}

void Typist::typeCharacter(char32_t character) {
    // A spare found in the mapping is typed as a spare, so that it stays lent while it is used.
    auto stroke = layout_->strokeFor(character, [this](unsigned keycode) { return spares_.lends(keycode); });
    if (!stroke) stroke = spareStroke(character);
    if (stroke) tap(*stroke);
}

void Typist::type(const std::u16string& text) {
    if (!display_ || text.empty()) return;
    drainEvents();
    layout_->refresh();
    for (const auto& chunk : typingChunks(text)) {
        std::vector<char32_t> characters;
        text::forEachCodePoint(text::fromUtf16(chunk),
                               [&](const text::CodePoint& point) { characters.push_back(point.value); });
        for (std::size_t next = 0; next < characters.size();) {
            std::size_t end = lendSpares(characters, next);
            // Every spare waits for the keys typed with it: once the application has them, they can be lent anew.
            if (end == next && sparesUsed_) {
                awaitReceived();
                end = lendSpares(characters, next);
            }
            // A character that gets no spare even so is typed as well as it can be.
            end = std::max(end, next + 1);
            for (; next < end; ++next) typeCharacter(characters[next]);
        }
        XSync(display_, False);
        std::this_thread::sleep_for(chunkPause);
    }
    // The spares may be given back or lent anew once the application has what was typed with them.
    if (sparesUsed_) awaitReceived();
}

void Typist::awaitReceived() {
    if (const Window window = pingableFocusWindow(display_); window != None) {
        const long token = ++pings_;
        sendPing(display_, window, token);
        const auto deadline = std::chrono::steady_clock::now() + pingLimit;
        bool answered = false;
        while (!(answered = drainEvents(token)) && std::chrono::steady_clock::now() < deadline) {
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, 10);
        }
        if (!answered) FieldwatchLog::shared().debug("typing: the focused application did not answer the ping");
    }
    spares_.confirmReceived();
    sparesUsed_ = false;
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
    for (const HeldKey& held : keys) {
        const auto modifiers = missingModifierKeys(held.modifiers);
        for (unsigned modifier : modifiers) key(modifier, true);
        key(held.keycode, true);
        key(held.keycode, false);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) key(*it, false);
    }
    XSync(display_, False);
}

void Typist::pass(unsigned keycode, bool press) {
    if (!display_) return;
    key(keycode, press);
    // Processed before the watcher's next request on its own connection, the end of a grab among them.
    XSync(display_, False);
}

}  // namespace tolvex::fieldwatch
