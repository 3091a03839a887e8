#pragma once

#include <QObject>

#include <optional>

#include "Kit/Style/Appearance.hpp"

namespace tolvex {

class SystemAppearance;

// Where the kit's widgets learn that the look or the language changed, and the app's appearance: the one the
// "theme" setting forces, else the desktop's (light until the desktop answers). Main thread only.
class ThemeHub : public QObject {
    Q_OBJECT

public:
    static ThemeHub& shared();

    Appearance appearance() const { return forced_.value_or(system_); }
    // From the "theme" setting; none follows the desktop.
    void setAppearance(std::optional<Appearance> forced);
    Appearance systemAppearance() const { return system_; }
    void setSystemAppearance(Appearance appearance);
    // Starts following the desktop's appearance on the session bus; later calls do nothing.
    void followSystem();

Q_SIGNALS:
    // The current skin changed: the windows have been restyled, every kit widget repaints.
    void skinChanged();
    // The app's appearance, or one forced on a part of a window, changed.
    void appearanceChanged();
    void localeChanged();

private:
    // Emits appearanceChanged when the appearance in effect is no longer `before`.
    void told(Appearance before);

    std::optional<Appearance> forced_;
    Appearance system_ = Appearance::light;
    SystemAppearance* follower_ = nullptr;
};

}  // namespace tolvex
