#pragma once

#include <QPointF>
#include <QRect>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QScreen;

namespace tolvex {

// The caret as fieldwatch reports it with every context: X11 root coordinates, y down, in device pixels; the font
// at the caret when the application tells it, and how the helper found the position.
struct CaretRect {
    double x = 0;
    double y = 0;
    // The caret's height, that of its text line.
    double h = 0;
    // In typographic points.
    std::optional<double> fontSize;
    std::optional<std::string> fontFamily;
    // "char", "insertion" or "marker" when measured; "estimate" or "mouse" when guessed.
    std::optional<std::string> source;

    // Whether the position was measured on the text rather than guessed.
    bool precise() const;

    // The screen holding the caret's top-left corner, the first in Qt's list (the right and bottom edges are
    // outside); else the primary screen; none without screens.
    QScreen* screen() const;
    // The same caret in Qt's global coordinates (device-independent pixels, y down), scaled by the screen() ratio.
    CaretRect inQtCoordinates() const;

    // A screen as the two above see it: its geometry in Qt's coordinates and its device pixel ratio.
    struct Screen {
        QRect geometry;
        double ratio = 1;
    };
    // Which of these screens holds the caret (primary first), else the primary (0); none when there are none.
    std::optional<std::size_t> screenIn(const std::vector<Screen>& screens) const;
    // Qt keeps each screen's origin and scales the distance from it, as it maps the X server's pixels.
    CaretRect scaledFor(const Screen& screen) const;
};

}  // namespace tolvex
