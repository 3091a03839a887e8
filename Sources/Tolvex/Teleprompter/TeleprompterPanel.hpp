#pragma once

#include <functional>

#include "Dictation/PanelWindow.hpp"

namespace tolvex {

class SettingsState;

// The teleprompter's window: a floating panel above the others on every desktop that takes clicks but never the
// keyboard focus, so the application in front stays there. Its rounded ground shows through where a compositor
// runs; otherwise the window is cut to it. Every move and resize is told, so that the frame can be kept.
class TeleprompterPanel : public FloatingPanel {
    Q_OBJECT

public:
    static constexpr QSize contentSize{760, 210};

    explicit TeleprompterPanel(const QString& title);

    // The user's wish to keep the panel out of screen sharing: "interpreterHideFromSharing", true unless it holds
    // false. The X11 desktop cannot keep a window out of a capture, so the wish is kept but changes nothing.
    static bool hidesFromSharing(const SettingsState& settings);
    bool hiddenFromSharing = true;

    std::function<void()> frameChanged = [] {};
    // Cuts the window to its ground's shape where no compositor shows the rounded corners.
    void applyMask();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace tolvex
