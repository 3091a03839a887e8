#include "KeyHold.hpp"

#include <ostream>
#include <utility>

#include "Text/FieldPrinter.hpp"

namespace tolvex::fieldwatch {

std::uint32_t KeyHold::start(double now) {
    std::lock_guard lock(mutex_);
    holding_ = true;
    holdingSince_ = now;
    typeAwaited_ = true;
    typeCancelled_ = false;
    return ++generation_;
}

KeyHold::Offer KeyHold::offer(HeldKey key, double now) {
    std::lock_guard lock(mutex_);
    if (!holding_) return Offer::notHolding;
    if (now - holdingSince_ >= holdWindow) return Offer::windowPassed;
    held_.push_back(key);
    return Offer::held;
}

void KeyHold::click() {
    std::lock_guard lock(mutex_);
    if (!typeAwaited_) return;
    typeAwaited_ = false;
    typeCancelled_ = true;
    holding_ = false;
    held_.clear();
}

std::vector<HeldKey> KeyHold::release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    return std::exchange(held_, {});
}

std::optional<std::vector<HeldKey>> KeyHold::releaseIfCurrent(std::uint32_t generation) {
    std::lock_guard lock(mutex_);
    if (!holding_ || generation != generation_) return std::nullopt;
    holding_ = false;
    return std::exchange(held_, {});
}

bool KeyHold::takeCancelled() {
    std::lock_guard lock(mutex_);
    typeAwaited_ = false;
    return std::exchange(typeCancelled_, false);
}

bool KeyHold::needsWatcher(double now) const {
    std::lock_guard lock(mutex_);
    return holding_ || (typeAwaited_ && now - holdingSince_ < typeAwaitedFor);
}

bool KeyHold::holding() const {
    std::lock_guard lock(mutex_);
    return holding_;
}

std::ostream& operator<<(std::ostream& out, const HeldKey& heldKey) {
    return FieldPrinter(out)("keycode", heldKey.keycode)("modifiers", heldKey.modifiers).done();
}

std::ostream& operator<<(std::ostream& out, KeyHold::Offer offer) {
    switch (offer) {
        case KeyHold::Offer::held:
            return out << "held";
        case KeyHold::Offer::windowPassed:
            return out << "windowPassed";
        case KeyHold::Offer::notHolding:
            return out << "notHolding";
    }
    return out << "KeyHold::Offer " << int(offer);
}

}  // namespace tolvex::fieldwatch
