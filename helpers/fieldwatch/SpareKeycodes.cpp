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

void SpareKeycodes::setMapping(unsigned keycode, std::uint32_t keysym) {
    KeySym symbol = keysym;
    XChangeKeyboardMapping(display_, static_cast<int>(keycode), 1, &symbol, 1);
    XSync(display_, False);
}

unsigned SpareKeycodes::keycodeFor(std::uint32_t keysym, double now) {
    std::lock_guard lock(mutex_);
    if (!open() || spares_.empty()) return 0;
    for (auto& [keycode, loan] : loans_) {
        if (loan.keysym == keysym) {
            loan.lastUse = now;
            return keycode;
        }
    }
    const auto unused =
        std::find_if(spares_.begin(), spares_.end(), [&](unsigned keycode) { return !loans_.contains(keycode); });
    unsigned keycode = 0;
    if (unused != spares_.end()) {
        keycode = *unused;
    } else {
        keycode = std::min_element(loans_.begin(), loans_.end(), [](const auto& a, const auto& b) {
                      return a.second.lastUse < b.second.lastUse;
                  })->first;
    }
    setMapping(keycode, keysym);
    loans_[keycode] = {keysym, now};
    return keycode;
}

bool SpareKeycodes::lends(unsigned keycode) {
    std::lock_guard lock(mutex_);
    return loans_.contains(keycode);
}

void SpareKeycodes::restoreIdle(double now) {
    std::lock_guard lock(mutex_);
    for (auto it = loans_.begin(); it != loans_.end();) {
        if (now - it->second.lastUse < spareIdleSeconds) {
            ++it;
            continue;
        }
        setMapping(it->first, NoSymbol);
        it = loans_.erase(it);
    }
}

void SpareKeycodes::restoreAll() {
    std::lock_guard lock(mutex_);
    for (const auto& [keycode, loan] : loans_) setMapping(keycode, NoSymbol);
    loans_.clear();
}

}  // namespace tolvex::fieldwatch
