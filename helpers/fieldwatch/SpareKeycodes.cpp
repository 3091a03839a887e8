#include "SpareKeycodes.hpp"

#include <X11/Xlib.h>

#include <algorithm>

namespace tolvex::fieldwatch {

namespace {

std::vector<unsigned> keycodesWithoutSymbols(Display* display) {
    int minimum = 0;
    int maximum = 0;
    XDisplayKeycodes(display, &minimum, &maximum);
    int perKeycode = 0;
    KeySym* symbols = XGetKeyboardMapping(display, static_cast<KeyCode>(minimum), maximum - minimum + 1, &perKeycode);
    std::vector<unsigned> free;
    if (!symbols) return free;
    for (int keycode = minimum; keycode <= maximum; ++keycode) {
        const KeySym* row = symbols + (keycode - minimum) * perKeycode;
        if (std::all_of(row, row + perKeycode, [](KeySym symbol) { return symbol == NoSymbol; })) {
            free.push_back(static_cast<unsigned>(keycode));
        }
    }
    XFree(symbols);
    return free;
}

}  // namespace

SpareKeycodes::~SpareKeycodes() {
    restoreAll();
    if (display_) XCloseDisplay(display_);
}

bool SpareKeycodes::open() {
    if (!display_) {
        display_ = XOpenDisplay(nullptr);
        if (display_) spares_ = keycodesWithoutSymbols(display_);
    }
    return display_ != nullptr;
}

void SpareKeycodes::setMapping(unsigned keycode, const std::vector<std::uint32_t>& keysyms) {
    std::vector<KeySym> symbols(keysyms.begin(), keysyms.end());
    if (symbols.empty()) symbols.push_back(NoSymbol);
    XChangeKeyboardMapping(display_, static_cast<int>(keycode), static_cast<int>(symbols.size()), symbols.data(), 1);
    XSync(display_, False);
}

std::map<unsigned, SpareKeycodes::Loan>::iterator SpareKeycodes::reusableLoan() {
    auto oldest = loans_.end();
    for (auto it = loans_.begin(); it != loans_.end(); ++it) {
        if (it->second.received && (oldest == loans_.end() || it->second.lastUse < oldest->second.lastUse)) {
            oldest = it;
        }
    }
    return oldest;
}

unsigned SpareKeycodes::keycodeFor(const std::vector<std::uint32_t>& keysyms, double now) {
    std::lock_guard lock(mutex_);
    if (!open() || spares_.empty()) return 0;
    for (auto& [keycode, loan] : loans_) {
        if (loan.keysyms == keysyms) {
            loan.lastUse = now;
            loan.received = false;
            return keycode;
        }
    }
    const auto unused =
        std::find_if(spares_.begin(), spares_.end(), [&](unsigned keycode) { return !loans_.contains(keycode); });
    unsigned keycode = 0;
    if (unused != spares_.end()) {
        keycode = *unused;
    } else if (const auto reusable = reusableLoan(); reusable != loans_.end()) {
        keycode = reusable->first;
    } else {
        return 0;
    }
    setMapping(keycode, keysyms);
    loans_[keycode] = {keysyms, now, false};
    return keycode;
}

bool SpareKeycodes::any() {
    std::lock_guard lock(mutex_);
    return open() && !spares_.empty();
}

void SpareKeycodes::confirmReceived() {
    std::lock_guard lock(mutex_);
    for (auto& [keycode, loan] : loans_) loan.received = true;
}

bool SpareKeycodes::lends(unsigned keycode) {
    std::lock_guard lock(mutex_);
    return loans_.contains(keycode);
}

void SpareKeycodes::restoreIdle(double now) {
    std::lock_guard lock(mutex_);
    for (auto it = loans_.begin(); it != loans_.end();) {
        if (!it->second.received || now - it->second.lastUse < spareIdleSeconds) {
            ++it;
            continue;
        }
        setMapping(it->first, {});
        it = loans_.erase(it);
    }
}

void SpareKeycodes::restoreAll() {
    std::lock_guard lock(mutex_);
    for (const auto& [keycode, loan] : loans_) setMapping(keycode, {});
    loans_.clear();
}

}  // namespace tolvex::fieldwatch
