#include "SpareKeycodes.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "SharedState.hpp"

namespace tolvex::fieldwatch {

namespace {

constexpr auto idleCheckInterval = std::chrono::seconds(1);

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

// {"display": ":0", "keycodes": {"200": [keysym, ...], ...}}
std::string encodedRecord(const std::string& display, const std::map<unsigned, std::vector<std::uint32_t>>& lent) {
    nlohmann::json keycodes = nlohmann::json::object();
    for (const auto& [keycode, keysyms] : lent) keycodes[std::to_string(keycode)] = keysyms;
    return nlohmann::json{{"display", display}, {"keycodes", keycodes}}.dump();
}

// The keycodes a record lends on `display` with what they make; empty for a record of another display or one
// that does not decode.
std::map<unsigned, std::vector<std::uint32_t>> lentIn(const std::string& text, const std::string& display) {
    std::map<unsigned, std::vector<std::uint32_t>> lent;
    const auto record = nlohmann::json::parse(text, nullptr, false);
    if (!record.is_object() || record.value("display", "") != display) return lent;
    const auto keycodes = record.find("keycodes");
    if (keycodes == record.end() || !keycodes->is_object()) return lent;
    for (const auto& [name, keysyms] : keycodes->items()) {
        unsigned keycode = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), keycode);
        if (error != std::errc() || end != name.data() + name.size() || keycode > 255 || !keysyms.is_array()) continue;
        std::vector<std::uint32_t> values;
        for (const auto& keysym : keysyms) {
            if (keysym.is_number_unsigned()) values.push_back(keysym.get<std::uint32_t>());
        }
        if (!values.empty() && values.size() == keysyms.size()) lent[keycode] = std::move(values);
    }
    return lent;
}

}  // namespace

SpareKeycodes::SpareKeycodes(RunLoop& loop, std::optional<helpers::ProcessRecordFiles> records)
    : records_(std::move(records)), loop_(loop) {}

std::optional<helpers::ProcessRecordFiles> SpareKeycodes::recordsInRuntimeFolder() {
    return helpers::ProcessRecordFiles::inRuntimeFolder("tolvex-fieldwatch-");
}

SpareKeycodes::~SpareKeycodes() {
    restoreAll();
    if (idleCheck_) loop_.cancel(*idleCheck_);
    if (display_) XCloseDisplay(display_);
}

bool SpareKeycodes::open() {
    if (!display_) {
        display_ = XOpenDisplay(nullptr);
        if (display_) spares_ = keycodesWithoutSymbols(display_);
    }
    return display_ != nullptr;
}

bool SpareKeycodes::setAlphabeticMappings(const std::map<unsigned, std::vector<std::uint32_t>>& mappings) {
    XkbDescPtr keymap = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keymap) return false;
    XkbMapChangesRec changes{};
    bool changed = true;
    for (const auto& [keycode, keysyms] : mappings) {
        int types[XkbNumKbdGroups] = {XkbAlphabeticIndex};
        if (keysyms.size() != 2 || keycode < keymap->min_key_code || keycode > keymap->max_key_code ||
            XkbChangeTypesOfKey(keymap, static_cast<int>(keycode), 1, XkbGroup1Mask, types, &changes) != Success) {
            changed = false;
            break;
        }
        KeySym* levels = XkbKeySymsPtr(keymap, keycode);
        levels[0] = keysyms[0];
        levels[1] = keysyms[1];
    }
    // The keys between the first and the last spare go along unchanged: one request covers them all.
    if (changed) {
        changes.changed = XkbKeySymsMask;
        changes.first_key_sym = static_cast<KeyCode>(mappings.begin()->first);
        changes.num_key_syms = static_cast<unsigned char>(mappings.rbegin()->first - mappings.begin()->first + 1);
        changed = XkbChangeMap(display_, keymap, &changes);
        XSync(display_, False);
    }
    XkbFreeKeyboard(keymap, 0, True);
    return changed;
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

std::vector<unsigned> SpareKeycodes::lend(const std::vector<std::vector<std::uint32_t>>& wanted, double now) {
    std::lock_guard lock(mutex_);
    std::vector<unsigned> keycodes(wanted.size(), 0);
    if (!open() || spares_.empty()) return keycodes;
    std::map<unsigned, std::vector<std::uint32_t>> remapped;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const bool lentAlready = std::any_of(loans_.begin(), loans_.end(),
                                             [&](const auto& loan) { return loan.second.keysyms == wanted[i]; });
        keycodes[i] = take(wanted[i], now);
        if (keycodes[i] == 0) break;
        if (!lentAlready) remapped[keycodes[i]] = wanted[i];
    }
    if (remapped.empty()) return keycodes;
    if (!idleCheck_)
        idleCheck_ = loop_.every(idleCheckInterval, idleCheckInterval, [this] { restoreIdle(secondsNow()); });
    // Recorded before they are lent, so that no kill can leave one lent unrecorded.
    saveRecord();
    if (!setAlphabeticMappings(remapped)) {
        for (const auto& [keycode, keysyms] : remapped) setMapping(keycode, keysyms);
    }
    return keycodes;
}

unsigned SpareKeycodes::take(const std::vector<std::uint32_t>& keysyms, double now) {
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
    const std::size_t lent = loans_.size();
    for (auto it = loans_.begin(); it != loans_.end();) {
        if (!it->second.received || now - it->second.lastUse < spareIdleSeconds) {
            ++it;
            continue;
        }
        setMapping(it->first, {});
        it = loans_.erase(it);
    }
    if (loans_.size() != lent) saveRecord();
    if (loans_.empty() && idleCheck_) loop_.cancel(*std::exchange(idleCheck_, std::nullopt));
}

void SpareKeycodes::restoreAll() {
    std::lock_guard lock(mutex_);
    for (const auto& [keycode, loan] : loans_) setMapping(keycode, {});
    loans_.clear();
    saveRecord();
}

void SpareKeycodes::reclaimLeftovers() {
    std::lock_guard lock(mutex_);
    if (!records_ || !open()) return;
    for (const auto& [pid, text] : records_->leftovers(::getpid())) {
        for (const auto& [keycode, keysyms] : lentIn(text, DisplayString(display_))) {
            if (makes(keycode, keysyms)) setMapping(keycode, {});
        }
        records_->remove(pid);
    }
    spares_ = keycodesWithoutSymbols(display_);
}

bool SpareKeycodes::makes(unsigned keycode, const std::vector<std::uint32_t>& keysyms) {
    int minimum = 0;
    int maximum = 0;
    XDisplayKeycodes(display_, &minimum, &maximum);
    if (static_cast<int>(keycode) < minimum || static_cast<int>(keycode) > maximum) return false;
    int perKeycode = 0;
    KeySym* symbols = XGetKeyboardMapping(display_, static_cast<KeyCode>(keycode), 1, &perKeycode);
    if (!symbols) return false;
    const bool same =
        perKeycode >= static_cast<int>(keysyms.size()) &&
        std::equal(keysyms.begin(), keysyms.end(), symbols, [](std::uint32_t lent, KeySym now) { return lent == now; });
    XFree(symbols);
    return same;
}

void SpareKeycodes::saveRecord() {
    if (!records_ || !display_) return;
    if (loans_.empty()) {
        records_->remove(::getpid());
        return;
    }
    std::map<unsigned, std::vector<std::uint32_t>> lent;
    for (const auto& [keycode, loan] : loans_) lent[keycode] = loan.keysyms;
    records_->save(::getpid(), encodedRecord(DisplayString(display_), lent));
}

}  // namespace tolvex::fieldwatch
