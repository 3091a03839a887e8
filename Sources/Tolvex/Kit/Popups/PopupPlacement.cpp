#include "Kit/Popups/PopupPlacement.hpp"

#include <algorithm>

#include "Kit/Style/Metrics.hpp"

namespace tolvex::PopupPlacement {

namespace m = kit::metrics::popup;

namespace {

// Within [lower, upper]; when the bounds cross, the upper one wins.
double clampUpperWins(double value, double lower, double upper) { return std::min(std::max(value, lower), upper); }

// The same with the lower bound winning.
double clampLowerWins(double value, double lower, double upper) { return std::max(std::min(value, upper), lower); }

}  // namespace

double width(const QRectF& anchor, std::optional<double> minWidth) {
    return std::clamp(minWidth.value_or(anchor.width()), m::minWidth, m::maxWidth);
}

QRectF area(const QRectF& anchor, const std::optional<QRectF>& screen) {
    if (screen) return *screen;
    const double g = m::noScreenGrowth;
    return anchor.adjusted(-g, -g, g, g);
}

double maxHeight(const QRectF& anchor, const QRectF& area) {
    const double below = area.bottom() - anchor.bottom();
    const double above = anchor.top() - area.top();
    return std::clamp(std::max(below, above) - m::roomMargin, m::minHeight, m::maxHeight);
}

QRectF frame(const QRectF& anchor, const std::optional<QRectF>& screen, std::optional<double> minWidth,
             double fittingHeight) {
    const QRectF bounds = area(anchor, screen);
    const double w = width(anchor, minWidth);
    const double h = std::min(fittingHeight, maxHeight(anchor, bounds));
    const double below = bounds.bottom() - anchor.bottom();
    const double above = anchor.top() - bounds.top();
    const bool under = below >= h + m::sideSlack || below >= above;
    const double x = clampUpperWins(anchor.left(), bounds.left() + m::edge, bounds.right() - w - m::edge);
    // With y growing downwards the list's top edge is the bound that must stay on screen.
    const double y = clampLowerWins(under ? anchor.bottom() + m::gap : anchor.top() - m::gap - h,
                                    bounds.top() + m::edge, bounds.bottom() - h - m::edge);
    return {x, y, w, h};
}

}  // namespace tolvex::PopupPlacement
