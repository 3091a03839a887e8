#pragma once

#include <QRectF>

#include <optional>

// Where the popup list goes, in screen coordinates with y growing downwards: under its widget when there is room,
// else above, within the screen area and clear of its edges.
namespace tolvex::PopupPlacement {

// `minWidth` replaces the widget's width, even a wider one; either is kept within 200…420.
double width(const QRectF& anchor, std::optional<double> minWidth);
// The screen area, or without a screen the widget grown by 600 on every side.
QRectF area(const QRectF& anchor, const std::optional<QRectF>& screen);
// The larger room above or below the widget less 12, kept within 160…440.
double maxHeight(const QRectF& anchor, const QRectF& area);
// The list's frame for content of `fittingHeight` (cut to the maximum height).
QRectF frame(const QRectF& anchor, const std::optional<QRectF>& screen, std::optional<double> minWidth,
             double fittingHeight);

}  // namespace tolvex::PopupPlacement
