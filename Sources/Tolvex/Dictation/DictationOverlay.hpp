#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Dictation/OverlayPlacement.hpp"
#include "Dictation/PanelWindow.hpp"
#include "Dictation/X11PanelWindow.hpp"

namespace tolvex {

class DictationOverlayView;
class DictationService;
class KitContext;
class SettingsState;

// The dictation pill's window: a frameless tool window that never takes the keyboard focus, stays above the other
// windows on every desktop and follows the screen under the pointer. It shows while the service's phase is not
// idle and mirrors the service's state. Main thread only; it must go before the service.
class DictationOverlay : public QObject {
    Q_OBJECT

public:
    // Takes over the service's showPill and adds itself to its changed callback, until it goes.
    DictationOverlay(const KitContext& kit, SettingsState& settings, DictationService& service);
    ~DictationOverlay() override;

    // The screens, primary first, and the pointer; replaceable for tests.
    std::function<std::vector<OverlayPlacement::Screen>()> screens = liveScreens;
    std::function<QPointF()> pointer = livePointer;
    // The window manager's side of the pill.
    PanelWindowCalls windowManager = X11PanelWindow::calls();

    // Brings the pill up for the current phase, placed on the screen under the pointer. A pill found off the active
    // desktop is replaced by a new window.
    void show();
    // Hides the pill; the window stays for the next show.
    void hide();

    // Null until the first show.
    QWidget* panel() const { return panel_; }
    DictationOverlayView* view() const;

    // One line about the pill for the self-checks: "no window", or its phase, visibility, frame and desktop.
    std::string debugPill() const;
    // Writes the pill as PNG; failures are silent.
    void snapshot(const std::filesystem::path& file) const;

    static std::vector<OverlayPlacement::Screen> liveScreens();
    static QPointF livePointer();

private:
    QWidget* makePanel();
    void place();

    const KitContext& kit_;
    SettingsState& settings_;
    DictationService& service_;
    std::function<void()> previousChanged_;
    QPointer<QWidget> panel_;
};

}  // namespace tolvex
