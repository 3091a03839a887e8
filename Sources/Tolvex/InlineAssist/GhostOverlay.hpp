#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

#include "Dictation/PanelWindow.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "InlineAssist/CaretRect.hpp"

namespace tolvex {

// The inline assistant's suggestion floating at the caret of another application's field, with the hint that Tab
// takes it. A measured caret gets the text on its line in the field's font, set as the field sets its own (the inline
// form); a guessed one a small chip just below the line (the chip form). One frameless window, made here and kept: it
// never takes the focus and clicks pass through it to the field. Main thread only.
class GhostOverlay {
public:
    GhostOverlay();
    ~GhostOverlay();
    GhostOverlay(const GhostOverlay&) = delete;
    GhostOverlay& operator=(const GhostOverlay&) = delete;

    // The window manager's side of the window.
    PanelWindowCalls windowManager = X11PanelWindow::calls();

    // Replaces what the window shows with `display` (a correction of the word at the caret, or text that continues
    // it), sizes it, puts it at the caret and brings it up without taking the focus.
    void show(const std::string& display, bool isCorrection, const CaretRect& caret);

    // Hiding and visibility are the window's own.
    QWidget* panel() const { return panel_; }

    // The text line's height for a caret height: limited to 14…64, 20 when there is none; whole pixels.
    static double lineHeight(double caretHeight);
    // The text's size in pixels: the field's size in points when it is strictly between 6 and 72 (at `logicalDpi`),
    // else the whole size whose line in the field's font is nearest `line`.
    static double fontPixels(const CaretRect& caret, double line, double logicalDpi);

private:
    QPointer<QWidget> panel_;
};

}  // namespace tolvex
