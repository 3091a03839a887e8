/*
 * Holds a forced and a system appearance and emits appearanceChanged only when the one in effect
 * differs: with dark forced, a desktop that turns dark causes no signal.
 */
#include "Kit/Style/ThemeHub.hpp"

#include <QDBusConnection>

#include "Kit/Style/SystemAppearance.hpp"

namespace tolvex {

ThemeHub& ThemeHub::shared() {
    static ThemeHub hub;
    return hub;
}

void ThemeHub::setAppearance(std::optional<Appearance> forced) {
    // Taken before the field changes, or told would have nothing to compare with.
    const auto before = appearance();
    forced_ = forced;
    told(before);
}

void ThemeHub::setSystemAppearance(Appearance appearance) {
    const auto before = this->appearance();
    system_ = appearance;
    told(before);
}

void ThemeHub::followSystem() {
    if (follower_) return;
    follower_ = new SystemAppearance(QDBusConnection::sessionBus(), this);
    connect(follower_, &SystemAppearance::changed, this, &ThemeHub::setSystemAppearance);
    follower_->start();
}

void ThemeHub::told(Appearance before) {
    if (appearance() != before) Q_EMIT appearanceChanged();
}

}  // namespace tolvex
