#include "EventTap.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "FieldwatchLog.hpp"
#include "Keysyms.hpp"
#include "Output.hpp"

namespace tolvex::fieldwatch {

namespace {

using namespace std::chrono_literals;

constexpr auto retryInterval = 2s;
constexpr auto holdRelease = 400ms;
constexpr auto typeAwaitedUpdate = 5100ms;
constexpr unsigned leftButton = 1;
constexpr unsigned rightButton = 3;

const FieldwatchLog& log() { return FieldwatchLog::shared(); }

bool endsWith(const char* text, const char* suffix) {
    const std::size_t length = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

Modifiers modifiersOf(unsigned mask) {
    return {(mask & ShiftMask) != 0, (mask & ControlMask) != 0, (mask & Mod1Mask) != 0, (mask & Mod4Mask) != 0};
}

XIEventMask keyMask(unsigned char (&bits)[XIMaskLen(XI_LASTEVENT)], int device) {
    std::memset(bits, 0, sizeof bits);
    XISetMask(bits, XI_KeyPress);
    XISetMask(bits, XI_KeyRelease);
    return {device, sizeof bits, bits};
}

}  // namespace

EventTap::EventTap(SharedState& state, RunLoop& loop, SpareKeycodes& spares, TypingPause& pause, Hooks hooks)
    : state_(state), loop_(loop), spares_(spares), pause_(pause), hooks_(std::move(hooks)) {}

EventTap::~EventTap() {
    if (display_) turnOff();
}

void EventTap::requestUpdate() {
    loop_.post([this] { sync(); });
}

void EventTap::update(const std::function<void()>& change) {
    loop_.sync([&] {
        if (change) change();
        sync();
    });
}

void EventTap::releaseHold() {
    loop_.post([this] {
        releaseHeldKeys();
        sync();
    });
}

void EventTap::sync() {
    const bool needed =
        state_.automatic || state_.ghostVisible || state_.cardVisible || state_.hold.needsWatcher(secondsNow());
    if (!needed) {
        if (display_) {
            log().debug("event tap off");
            // Closing the connection would drop the keys the grab took and we have not read yet.
            if (keyboardsGrab_.holds()) letKeyboardsGo();
            turnOff();
        }
        if (retryTimer_) loop_.cancel(*std::exchange(retryTimer_, std::nullopt));
        return;
    }
    if (display_) {
        // Devices that came meanwhile get their grabs before the state is matched.
        readEvents();
    } else {
        std::string failure;
        if (!turnOn(failure)) {
            if (!failReported_) {
                failReported_ = true;
                log().debug("event tap failed: %s", failure.c_str());
                Output::line(std::string("{\"type\":\"tap_failed\",\"isTrusted\":") + (hooks_.trusted() ? "1" : "0") +
                             "}");
            }
            if (!retryTimer_) retryTimer_ = loop_.every(retryInterval, retryInterval, [this] { sync(); });
            return;
        }
        log().debug("event tap on");
        if (retryTimer_) loop_.cancel(*std::exchange(retryTimer_, std::nullopt));
        if (failReported_) {
            failReported_ = false;
            Output::line("{\"type\":\"ready\",\"isTrusted\":1}");
        }
    }
    updateGrabs();
}

bool EventTap::turnOn(std::string& failure) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        failure = "no X display; fieldwatch needs X11 (or XWayland applications)";
        return false;
    }
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode_, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
        XCloseDisplay(display);
        failure = "the X server lacks XInput 2.2";
        return false;
    }
    display_ = display;
    tabKeycode_ = XKeysymToKeycode(display_, XK_Tab);
    escapeKeycode_ = XKeysymToKeycode(display_, XK_Escape);
    findDevices();
    loadModifierMap();
    // Keys already down count for the modifiers of the next ones.
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    for (unsigned keycode = 0; keycode < 256; ++keycode) down_[keycode] = (keys[keycode / 8] >> (keycode % 8)) & 1;
    selectRawEvents(true);
    if (!typist_ || !typist_->available()) typist_ = std::make_unique<Typist>(spares_, state_.injected);
    loop_.watch(ConnectionNumber(display_), [this] { readEvents(); });
    return true;
}

void EventTap::turnOff() {
    loop_.unwatch();
    // Closing the connection ends its selections and grabs, and thaws a keyboard frozen by one.
    XCloseDisplay(display_);
    display_ = nullptr;
    tabWanted_ = escapeWanted_ = false;
    tabGrab_ = escapeGrab_ = keyboardsGrab_ = {};
    frozenKey_.reset();
    grabbedKeyboards_.clear();
    swallowed_.clear();
    for (unsigned keycode : std::exchange(passedDown_, {})) typist_->pass(keycode, false);
}

void EventTap::findDevices() {
    int pointer = 0;
    XIGetClientPointer(display_, None, &pointer);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    int keyboard = -1;
    masterKeyboards_.clear();
    for (int i = 0; i < count; ++i) {
        if (devices[i].deviceid == pointer) keyboard = devices[i].attachment;
        if (devices[i].use == XIMasterKeyboard) masterKeyboards_.push_back(devices[i].deviceid);
    }
    typingKeyboard_ = keyboard;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        if (device.use == XISlaveKeyboard && device.attachment == keyboard && endsWith(device.name, "XTEST keyboard")) {
            xtestKeyboard_ = device.deviceid;
        }
    }
    XIFreeDeviceInfo(devices);
}

void EventTap::loadModifierMap() {
    for (auto& keys : modifierKeys_) keys.clear();
    numLockMask_ = 0;
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (!map) return;
    const unsigned numLock = XKeysymToKeycode(display_, XK_Num_Lock);
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const unsigned keycode = map->modifiermap[modifier * map->max_keypermod + i];
            if (keycode == 0) continue;
            modifierKeys_[modifier].push_back(keycode);
            if (keycode == numLock) numLockMask_ = 1U << modifier;
        }
    }
    XFreeModifiermap(map);
}

void EventTap::selectRawEvents(bool on) {
    unsigned char raw[XIMaskLen(XI_LASTEVENT)] = {};
    unsigned char hierarchy[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(raw, XI_RawKeyPress);
        XISetMask(raw, XI_RawKeyRelease);
        XISetMask(raw, XI_RawButtonPress);
        XISetMask(hierarchy, XI_HierarchyChanged);
    }
    XIEventMask masks[] = {{XIAllMasterDevices, sizeof raw, raw}, {XIAllDevices, sizeof hierarchy, hierarchy}};
    XISelectEvents(display_, DefaultRootWindow(display_), masks, 2);
    XSync(display_, False);
}

void EventTap::updateGrabs() {
    const bool tab = state_.ghostVisible;
    const bool escape = state_.ghostVisible || state_.cardVisible;
    if (tab != tabWanted_) {
        tabWanted_ = tab;
        changeKeyGrab(tabGrab_, tabKeycode_, tabModifiers(), tab);
    }
    if (escape != escapeWanted_) {
        escapeWanted_ = escape;
        changeKeyGrab(escapeGrab_, escapeKeycode_, {XIAnyModifier}, escape);
    }
    const bool holding = state_.hold.holding();
    if (holding != keyboardsGrab_.holds()) grabKeyboards(holding);
    XSync(display_, False);
}

bool EventTap::grabKey(unsigned keycode, const std::vector<unsigned>& modifiers, bool on) {
    if (keycode == 0) return false;
    std::vector<XIGrabModifiers> variants;
    for (unsigned modifier : modifiers) {
        if (std::none_of(variants.begin(), variants.end(), [&](const XIGrabModifiers& variant) {
                return variant.modifiers == static_cast<int>(modifier);
            })) {
            variants.push_back({static_cast<int>(modifier), 0});
        }
    }
    const Window root = DefaultRootWindow(display_);
    const int count = static_cast<int>(variants.size());
    // One grab per master keyboard: a grab for all master devices at once is not replayed to the application.
    bool held = false;
    for (int keyboard : masterKeyboards_) {
        if (!on) {
            XIUngrabKeycode(display_, keyboard, static_cast<int>(keycode), root, count, variants.data());
            continue;
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)];
        XIEventMask mask = keyMask(bits, keyboard);
        held = XIGrabKeycode(display_, keyboard, static_cast<int>(keycode), root, XIGrabModeSync, XIGrabModeAsync,
                             False, &mask, count, variants.data()) < count ||
               held;
    }
    XSync(display_, False);
    return held;
}

void EventTap::changeKeyGrab(GrabSpan& span, unsigned keycode, const std::vector<unsigned>& modifiers, bool on) {
    // An event carries the serial of the last request the server had processed when it made the event. Events made
    // between the grabs of the several keyboards count as ungrabbed: typing, replayed should a grab have taken them.
    const unsigned long first = NextRequest(display_);
    const bool held = grabKey(keycode, modifiers, on);
    if (!on) {
        span.until = std::min(span.until, first);
    } else if (held) {
        span = {LastKnownRequestProcessed(display_), std::numeric_limits<unsigned long>::max()};
    }
}

void EventTap::onHierarchyChanged() {
    if (tabGrab_.holds()) changeKeyGrab(tabGrab_, tabKeycode_, tabModifiers(), false);
    if (escapeGrab_.holds()) changeKeyGrab(escapeGrab_, escapeKeycode_, {XIAnyModifier}, false);
    findDevices();
    if (tabWanted_) changeKeyGrab(tabGrab_, tabKeycode_, tabModifiers(), true);
    if (escapeWanted_) changeKeyGrab(escapeGrab_, escapeKeycode_, {XIAnyModifier}, true);
}

void EventTap::grabKeyboards(bool on) {
    if (!on) return letKeyboardsGo();
    grabbedKeyboards_.clear();
    keyboardsGrab_ = {NextRequest(display_), std::numeric_limits<unsigned long>::max()};
    // The keys of the user's other keyboards come to us alone until holding ends. Only whole master keyboards are
    // grabbed: a grabbed device leaves its master, which then misses the releases of keys down at the time, the
    // accepting Tab among them, keeps them down and drops their next press. The keyboard our typing goes through
    // cannot be grabbed whole, so its keys are not held: what the user types there at once may mix with our text.
    for (int master : masterKeyboards_) {
        if (master != typingKeyboard_ && grabKeyboard(master, XIGrabModeAsync)) grabbedKeyboards_.push_back(master);
    }
    // The accepting Tab may still freeze its keyboard: taken whole above, that one now thaws (and this does nothing).
    releaseFrozenKey(XIAsyncDevice);
}

bool EventTap::grabKeyboard(int device, int mode) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)];
    XIEventMask mask = keyMask(bits, device);
    return XIGrabDevice(display_, device, DefaultRootWindow(display_), CurrentTime, None, mode, XIGrabModeAsync, False,
                        &mask) == GrabSuccess;
}

void EventTap::letKeyboardsGo() {
    // The keys the grab took reach the application through our typing, later than the keys typed once it ends
    // would. So the keyboards are frozen first (the server queues their keys), the keys they sent before are passed
    // on, and the grab ends: the queued keys follow them.
    for (int device : grabbedKeyboards_) grabKeyboard(device, XIGrabModeSync);
    XSync(display_, False);
    readEvents();
    if (state_.hold.holding()) {  // one of those keys was an accepting Tab
        for (int device : grabbedKeyboards_) grabKeyboard(device, XIGrabModeAsync);
        return;
    }
    // A key passed on and still down would stay down on our typing's keyboard, and repeat there: its release
    // reaches the application from the user's keyboard.
    for (unsigned keycode : std::exchange(passedDown_, {})) typist_->pass(keycode, false);
    keyboardsGrab_.until = NextRequest(display_);
    for (int device : grabbedKeyboards_) XIUngrabDevice(display_, device, CurrentTime);
}

bool EventTap::heldForUs(int device, unsigned long serial) const {
    return keyboardsGrab_.covers(serial) &&
           std::find(grabbedKeyboards_.begin(), grabbedKeyboards_.end(), device) != grabbedKeyboards_.end();
}

void EventTap::readEvents() {
    while (display_ && XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(event);
    }
}

void EventTap::handle(XEvent& event) {
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        loadModifierMap();
        return;
    }
    XGenericEventCookie& cookie = event.xcookie;
    if (cookie.type != GenericEvent || cookie.extension != opcode_ || !XGetEventData(display_, &cookie)) return;
    switch (cookie.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease: {
            const auto* raw = static_cast<XIRawEvent*>(cookie.data);
            onRawKey(static_cast<unsigned>(raw->detail), raw->deviceid, raw->sourceid, cookie.evtype == XI_RawKeyPress,
                     raw->serial);
            break;
        }
        case XI_RawButtonPress: {
            const auto* raw = static_cast<XIRawEvent*>(cookie.data);
            onRawButton(static_cast<unsigned>(raw->detail));
            break;
        }
        case XI_HierarchyChanged: {
            const auto* change = static_cast<XIHierarchyEvent*>(cookie.data);
            if (change->flags & (XIMasterAdded | XIMasterRemoved | XISlaveAttached | XISlaveDetached))
                onHierarchyChanged();
            break;
        }
        case XI_KeyPress:
        case XI_KeyRelease: {
            const auto* key = static_cast<XIDeviceEvent*>(cookie.data);
            onGrabbedKey(key->deviceid, key->sourceid, static_cast<unsigned>(key->detail),
                         static_cast<unsigned>(key->mods.effective), cookie.evtype == XI_KeyPress, key->time,
                         key->serial);
            break;
        }
        default:
            break;
    }
    XFreeEventData(display_, &cookie);
}

void EventTap::onRawKey(unsigned keycode, int device, int source, bool press, unsigned long serial) {
    if (keycode >= down_.size()) return;
    if (!press) {
        down_[keycode] = false;
        if (source == xtestKeyboard_) state_.injected.released(keycode, secondsNow());
        return;
    }
    const unsigned modifiers = trackedModifierMask();
    down_[keycode] = true;
    // Modifier keys only change how later keys read; alone they are no typing.
    if (isModifierKey(keycode)) return;
    if (isOwnPress(source, keycode)) return noteTyping();
    // Keys that a passive grab took are handled when the grab reports them.
    const bool plain = (modifiers & ~(LockMask | numLockMask_)) == 0;
    if ((keycode == tabKeycode_ && tabGrab_.covers(serial) && plain) ||
        (keycode == escapeKeycode_ && escapeGrab_.covers(serial))) {
        log().debug("key %u: left to the grab (serial %lu)", keycode, serial);
        return;
    }
    if (heldForUs(device, serial)) return;
    keyDown(keycode, modifiers, false);
}

bool EventTap::isOwnPress(int source, unsigned keycode) {
    return source == xtestKeyboard_ && state_.injected.isOwnPress(keycode, secondsNow());
}

void EventTap::onRawButton(unsigned button) {
    if (button != leftButton && button != rightButton) return;
    click();
}

void EventTap::onGrabbedKey(int device, int source, unsigned keycode, unsigned modifierMask, bool press,
                            unsigned long time, unsigned long serial) {
    if (heldForUs(device, serial)) return onHeldKeyboardKey(keycode, press);
    // A passive grab of Tab or Escape: the keyboard waits for our word.
    if (!press) {
        swallowed_.erase(keycode);
        return;
    }
    frozenKey_ = FrozenKey{device, time};
    bool swallow = false;
    if (isOwnPress(source, keycode)) {
        log().debug("key %u: grabbed, our own press", keycode);
        noteTyping();
    } else {
        swallow = keyDown(keycode, modifierMask, true);
    }
    releaseFrozenKey(swallow ? XIAsyncDevice : XIReplayDevice);
    if (!swallow) return;
    if (device != typingKeyboard_) {
        swallowed_.insert(keycode);
        return;
    }
    // The grab would last until the key is let go and take all this keyboard's keys meanwhile, the text we type in
    // answer among them: it ends now, and the key's release goes to the application like any other.
    XIUngrabDevice(display_, device, CurrentTime);
    XFlush(display_);
}

void EventTap::releaseFrozenKey(int mode) {
    if (!frozenKey_) return;
    XIAllowEvents(display_, frozenKey_->device, mode, frozenKey_->time);
    XFlush(display_);
    frozenKey_.reset();
}

void EventTap::onHeldKeyboardKey(unsigned keycode, bool press) {
    if (keycode >= down_.size()) return;
    if (!press) {
        down_[keycode] = false;
        if (swallowed_.erase(keycode) == 0) passKey(keycode, false);
        return;
    }
    const unsigned modifiers = trackedModifierMask();
    down_[keycode] = true;
    // Modifiers only change how later keys read; they go on at once.
    if (isModifierKey(keycode)) return passKey(keycode, true);
    const auto offer = state_.hold.offer({keycode, modifiers}, secondsNow());
    if (offer == KeyHold::Offer::held) {
        swallowed_.insert(keycode);
        return;
    }
    // The held keys go on first, then this one; the grab may end only after both.
    if (offer == KeyHold::Offer::windowPassed) typist_->replay(state_.hold.release());
    if (keyDown(keycode, modifiers, true)) {
        swallowed_.insert(keycode);
    } else {
        passKey(keycode, true);
    }
    if (offer == KeyHold::Offer::windowPassed) updateGrabs();
}

void EventTap::passKey(unsigned keycode, bool press) {
    if (press) {
        passedDown_.insert(keycode);
    } else {
        passedDown_.erase(keycode);
    }
    typist_->pass(keycode, press);
}

bool EventTap::keyDown(unsigned keycode, unsigned modifierMask, bool canSwallow) {
    const KeyKind kind = keyKindOfKeysym(static_cast<std::uint32_t>(XkbKeycodeToKeysym(display_, keycode, 0, 0)));
    KeySituation situation{state_.ghostVisible, state_.cardVisible, false};
    if ((situation.ghostVisible || situation.cardVisible) && (kind == KeyKind::tab || kind == KeyKind::escape)) {
        situation.targetInFront = hooks_.targetInFront();
    }
    KeyAction action = decideKey(kind, modifiersOf(modifierMask), situation);
    // A key that was only observed has reached the application: it is typing like any other.
    if (!canSwallow && (action == KeyAction::acceptTab || action == KeyAction::dismiss)) action = KeyAction::keystroke;
    // Only Tab and Escape are named: what else the user types stays out of the log.
    if (kind == KeyKind::tab || kind == KeyKind::escape)
        log().debug("key %u: %s, ghost %d, card %d, in front %d, action %d", keycode, canSwallow ? "grabbed" : "seen",
                    situation.ghostVisible ? 1 : 0, situation.cardVisible ? 1 : 0, situation.targetInFront ? 1 : 0,
                    static_cast<int>(action));
    switch (action) {
        case KeyAction::acceptTab:
            state_.ghostVisible = false;
            startHoldingKeys();
            Output::line("{\"type\":\"tab\"}");
            return true;
        case KeyAction::dismiss:
            state_.ghostVisible = false;
            state_.cardVisible = false;
            Output::line("{\"type\":\"dismiss\"}");
            requestUpdate();
            return true;
        case KeyAction::keystroke:
            reportKeystroke();
            break;
        case KeyAction::hideGhost:
            if (state_.ghostVisible.exchange(false)) Output::line("{\"type\":\"mouse\"}");
            break;
        case KeyAction::none:
            break;
    }
    noteTyping();
    return false;
}

void EventTap::click() {
    state_.hold.click();
    requestUpdate();
    if (state_.ghostVisible.exchange(false)) Output::line("{\"type\":\"mouse\"}");
    noteTyping();
}

void EventTap::startHoldingKeys() {
    const std::uint32_t generation = state_.hold.start(secondsNow());
    updateGrabs();
    loop_.after(holdRelease, [this, generation] {
        if (auto keys = state_.hold.releaseIfCurrent(generation); keys && typist_) typist_->replay(*keys);
        sync();
    });
    loop_.after(typeAwaitedUpdate, [this] { sync(); });
}

void EventTap::releaseHeldKeys() {
    const auto keys = state_.hold.release();
    if (typist_) typist_->replay(keys);
    if (display_) updateGrabs();
}

void EventTap::reportKeystroke() {
    std::unique_lock guard(state_.burstLock);
    if (!state_.ghostVisible && !state_.cardVisible && state_.burstReported) return;
    state_.ghostVisible = false;
    state_.cardVisible = false;
    state_.burstReported = true;
    Output::line("{\"type\":\"keystroke\"}");
    guard.unlock();
    requestUpdate();
}

void EventTap::noteTyping() { pause_.noteTyping(); }

std::vector<unsigned> EventTap::tabModifiers() const {
    const unsigned lock = LockMask;
    return {0, lock, numLockMask_, lock | numLockMask_};
}

unsigned EventTap::trackedModifierMask() const {
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (unsigned keycode : modifierKeys_[modifier]) {
            if (keycode < down_.size() && down_[keycode]) mask |= 1U << modifier;
        }
    }
    return mask;
}

bool EventTap::isModifierKey(unsigned keycode) const {
    return std::any_of(modifierKeys_.begin(), modifierKeys_.end(), [&](const std::vector<unsigned>& keys) {
        return std::find(keys.begin(), keys.end(), keycode) != keys.end();
    });
}

}  // namespace tolvex::fieldwatch
