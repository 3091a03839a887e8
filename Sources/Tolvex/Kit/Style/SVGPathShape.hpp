#pragma once

#include <QPainterPath>
#include <QRectF>

#include <string>
#include <string_view>

namespace tolvex {

// A shape drawn from SVG path data (the `d` attribute: M, L, H, V, C, S, A, Z, absolute and relative, with implicit
// repetition) in a 24 × 24 design box. Our own reader: no path text can make it hang, crash or read past its end;
// text that is not well-formed yields whatever path its readable part builds. Needs no QApplication.
class SVGPathShape {
public:
    explicit SVGPathShape(std::string d) : d_(std::move(d)) {}

    // The path in the text's own units, unscaled.
    static QPainterPath parse(std::string_view text);
    // What parse(text) gives, read once per thread and text and then kept.
    static const QPainterPath& parsed(const std::string& text);
    // The design box scaled by min(width, height) / 24 and centred in `rect`.
    QPainterPath path(const QRectF& rect) const;

    const std::string& d() const { return d_; }

private:
    std::string d_;
};

}  // namespace tolvex
