#pragma once

#include <QFont>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Task.hpp"
#include "Dictation/PanelWindow.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "Kit/Style/DynColor.hpp"

class QWidget;

namespace tolvex {

class KitContext;
class SettingsState;

// A small status pill by the caret of the field the inline assistant works on: a spinner while a check or a
// completion runs, a check mark when the model gave the text back unchanged, a warning when the field holds no
// text, the model failed or its answer was refused (then the text was not checked at all). Clicks go through it to the
// field beneath and it never takes the focus. The final states hide themselves after a while; the busy one stays until
// it is replaced or hidden. Main thread only.
class ProofreadIndicator {
public:
    enum class State { busy, clean, empty, error, refused };

    // Where the pill goes, in Qt's global coordinates: the caret's top-left, its height (that of its line, 0 when
    // unknown) and the visible frame of the caret's screen (empty when the caret is on none).
    struct Anchor {
        QPointF caret;
        double height = 0;
        QRectF visibleFrame;
    };

    // What a state shows: its symbol (none: the spinner), in which colour, its text, whether the pill spells the
    // text out (else it is only the help text) and how long it stays (none: until replaced or hidden).
    struct Look {
        std::optional<std::string> symbol;
        DynColor colour;
        std::string text;
        bool textShown = false;
        std::optional<Clock::Duration> hidesAfter;
    };

    // The pill's text lines are never wider than this.
    static constexpr double textWidth = 280;

    // The hide delays wait on `clock`.
    ProofreadIndicator(const KitContext& ui, const SettingsState& settings, Clock& clock = Clock::real());
    ~ProofreadIndicator();
    ProofreadIndicator(const ProofreadIndicator&) = delete;
    ProofreadIndicator& operator=(const ProofreadIndicator&) = delete;

    // The window manager's side of the pill.
    PanelWindowCalls windowManager = X11PanelWindow::calls();

    // Replaces what the pill shows and brings it up by the caret without activating the app; a final state then
    // hides itself after its delay, unless a newer show or a hide comes first. `completing` tells a completion's
    // busy state from a check's; `retryIn` is the whole seconds before the model may be asked again after an error.
    void show(State state, const Anchor& anchor, bool completing = false, std::optional<int> retryIn = std::nullopt);
    // Hides the pill and drops the pending automatic hide; the window stays for the next show.
    void hide();
    bool visible() const;

    // The window, made with the indicator and reused by every show.
    QWidget* panel() const;

    Look look(State state, bool completing, std::optional<int> retryIn) const;

    // The top-left of a pill of `size`: 6 below the caret's line (a line of 20 when its height is unknown), or 6
    // above the caret when it would end within 4 of the visible frame's bottom; 6 left of the caret but kept 4
    // inside the frame's sides, the left one winning.
    static QPointF origin(const Anchor& anchor, QSizeF size);
    // The text wrapped at words within `width`, cut at the end of its second line with an ellipsis; the lines are
    // joined by line breaks.
    static QString twoLines(const QString& text, const QFont& font, double width);

private:
    // The refused state's text, with the check hotkey that tries again.
    std::string notChecked() const;
    void scheduleHide(Clock::Duration delay, std::uint64_t shown);

    const KitContext& ui_;
    const SettingsState& settings_;
    Clock& clock_;
    QPointer<QWidget> panel_;
    std::uint64_t shows_ = 0;  // every show and hide counts, so a stale hide sees it is no longer the latest
    std::shared_ptr<ProofreadIndicator> life_;  // owns nothing: its weak handles tell a late hide whether we live
    Task<void> hideTask_;                       // declared last so that it is stopped and joined first
};

}  // namespace tolvex
