/*
 * Turns SVG path data into a QPainterPath and fits it into a rectangle. The text is first split
 * into command letters and numbers by tokenise(); Reader then runs the commands in order, carrying
 * the current point, the subpath's start and the last cubic control point from one to the next.
 * Arcs are converted to cubic curves on the way. The text is parsed afresh on every path() call,
 * and the result is scaled evenly from a 24 by 24 square.
 */
#include "Kit/SVGPathShape.hpp"

#include <QString>
#include <QTextBoundaryFinder>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <numbers>
#include <utility>
#include <vector>

namespace tolvex {

namespace {

// One piece of the path text; value stays 0 unless isNumber is set.
struct Token {
    QString text;
    bool isNumber = false;
    double value = 0;
};

// A number is the whole token as the C library reads it in the C locale, whatever the process locale says.
// (from_chars would refuse "+5" and so change which tokens are numbers.) An overflowing exponent reads as infinity.
Token makeToken(QString text) {
    // Created once and kept for the life of the process, so parsing a token does not build a
    // locale each time.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    Token token{std::move(text)};
    const auto bytes = token.text.toUtf8();
    // strtod skips leading white space, so without this test a token such as a line break followed
    // by 5 would count as a number.
    if (bytes.isEmpty() || QChar::isSpace(token.text.front().unicode())) return token;
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // Text left over after the number disqualifies the token: "1e" stops before the "e" and is not
    // a number.
    if (end == bytes.constData() + bytes.size()) {
        token.isNumber = true;
        token.value = value;
    }
    return token;
}

char32_t firstCodePoint(QStringView character) {
    if (character.size() > 1 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

// Letters stand alone (a lowercase "e" belongs to a number's exponent); spaces and commas only separate; a minus
// starts a new number unless it follows an "e"; a second full stop starts a new number. Everything else, tabs and
// line breaks included, stays inside the token.
std::vector<Token> tokenise(std::string_view text) {
    const auto string = QString::fromUtf8(text.data(), qsizetype(text.size()));
    std::vector<Token> tokens;
    QString buffer;
    const auto flush = [&] {
        if (!buffer.isEmpty()) tokens.push_back(makeToken(std::exchange(buffer, QString())));
    };
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, string);
    qsizetype start = 0;
    // At the end of the string the finder returns -1, which fails end > start and stops the loop.
    for (auto end = characters.toNextBoundary(); end > start; start = end, end = characters.toNextBoundary()) {
        const QStringView character = QStringView(string).mid(start, end - start);
        if (QChar::isLetter(firstCodePoint(character)) && character != u"e") {
            flush();
            tokens.push_back(makeToken(character.toString()));
        } else if (character == u" " || character == u",") {
            flush();
        } else if (character == u"-") {
            if (!buffer.isEmpty() && !buffer.endsWith(u'e')) flush();
            buffer += character;
        } else if (character == u"." && buffer.contains(u'.')) {
            // Both splitting rules in one example: "M10-5.5.5" becomes M, 10, -5.5 and .5, with no
            // separator needed.
            flush();
            buffer = QStringLiteral(".");
        } else {
            buffer += character;
        }
    }
    flush();
    return tokens;
}

bool finite(QPointF point) { return std::isfinite(point.x()) && std::isfinite(point.y()); }

// Runs the tokens as drawing commands. Points are stored in current_ and start_ only after a
// finiteness check, so relative commands always build on a finite origin. lastControl_ has meaning
// only while cubic_ is true.
class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    QPainterPath read() {
        while (index_ < tokens_.size()) {
            if (tokens_[index_].isNumber) {
                // Z reads nothing, so a number after it would repeat Z forever: the reading ends, as SVG's error
                // rule has it.
                if (command_ == u"Z" || command_ == u"z") break;
            } else {
                command_ = tokens_[index_++].text;
            }
            // Each pass consumes at least one token or leaves the loop, so reading always ends.
            if (!step()) break;
        }
        return path_;
    }

private:
    // Acts on the command in force; false when its operands run past the last token, which ends the reading.
    bool step() {
        const bool relative = QChar::isLower(firstCodePoint(command_));
        const auto name = command_.toUpper();
        const auto origin = relative ? current_ : QPointF();
        if (name == u"M") {
            if (!has(2)) return false;
            const auto point = origin + readPoint();
            // Further pairs after a move are lines: "M0 0 5 5" moves to (0, 0) and then draws to
            // (5, 5).
            command_ = relative ? QStringLiteral("l") : QStringLiteral("L");
            if (finite(point)) {
                path_.moveTo(point);
                current_ = start_ = point;
            }
            cubic_ = false;
        } else if (name == u"L") {
            if (!has(2)) return false;
            lineTo(origin + readPoint());
        } else if (name == u"H") {
            if (!has(1)) return false;
            lineTo({origin.x() + operand(), current_.y()});
        } else if (name == u"V") {
            if (!has(1)) return false;
            lineTo({current_.x(), origin.y() + operand()});
        } else if (name == u"C") {
            if (!has(6)) return false;
            // The points are read in separate statements because C++ does not fix the order in
            // which function arguments are evaluated.
            const auto first = origin + readPoint();
            const auto second = origin + readPoint();
            curveTo(first, second, origin + readPoint());
        } else if (name == u"S") {
            if (!has(4)) return false;
            // The first control point mirrors the previous curve's second one about the current
            // point: at (10, 0) with a last control of (8, 3) it is (12, -3). After anything but a
            // curve it is the current point itself.
            const auto first = cubic_ ? 2 * current_ - lastControl_ : current_;
            const auto second = origin + readPoint();
            curveTo(first, second, origin + readPoint());
        } else if (name == u"A") {
            if (!has(7)) return false;
            arc(relative);
        } else if (name == u"Z") {
            path_.closeSubpath();
            current_ = start_;
            cubic_ = false;
        } else {
            // Anything else is skipped together with the token after it.
            if (!has(1)) return false;
            // Numbers that follow return here under the same command and are dropped one at a
            // time, so "Q 1 2 3 4" draws nothing.
            ++index_;
        }
        return true;
    }

    // Callers test this before reading, which keeps index_ at or below the token count and the
    // unsigned subtraction from wrapping.
    bool has(size_t count) const { return tokens_.size() - index_ >= count; }
    double operand() {
        // A token that is not a number is still consumed and counts as 0, so a letter in an
        // operand's place does not start a command.
        const auto& token = tokens_[index_++];
        return token.isNumber ? token.value : 0;
    }
    QPointF readPoint() {
        const double x = operand();
        return {x, operand()};
    }

    // A point that is not finite (an overflowing number) draws nothing and leaves the current point.
    void lineTo(QPointF point) {
        if (finite(point)) {
            path_.lineTo(point);
            current_ = point;
        }
        cubic_ = false;
    }
    void curveTo(QPointF first, QPointF second, QPointF end) {
        if (!finite(first) || !finite(second) || !finite(end)) return;
        path_.cubicTo(first, second, end);
        lastControl_ = second;
        current_ = end;
        cubic_ = true;
    }

    // Converts the arc from its end points to a centre, a start angle and a sweep, then draws it
    // as cubics. All seven operands are read before the first return, so index_ ends up past them
    // whichever way the arc is handled.
    void arc(bool relative) {
        double rx = std::abs(operand()), ry = std::abs(operand());
        const double phi = operand() * std::numbers::pi / 180;
        const bool large = operand() != 0, sweep = operand() != 0;
        const auto end = (relative ? current_ : QPointF()) + readPoint();
        cubic_ = false;
        if (!finite(end) || (end.x() == current_.x() && end.y() == current_.y())) return;
        // A flat ellipse is drawn as a line; this also keeps the divisions by the radii below away
        // from zero.
        if (rx == 0 || ry == 0) return lineTo(end);
        const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
        // Half the distance between the end points, then turned into the ellipse's own axes as
        // (x1, y1).
        const double dx = (current_.x() - end.x()) * 0.5, dy = (current_.y() - end.y()) * 0.5;
        const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        // Radii too small to span the end points grow until they just do: radii of 1 from (0, 0)
        // to (4, 0) give lambda 4 and become 2.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double rx2 = rx * rx, ry2 = ry * ry;
        const double q = (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / (rx2 * y1 * y1 + ry2 * x1 * x1);
        // After such growth q is zero in exact arithmetic, and rounding can push it below, where
        // the square root would be NaN.
        double c = std::sqrt(std::max(q, 0.0));
        // Two ellipses of this size generally pass through both points; the sign chooses the
        // centre that suits the two flags.
        if (large == sweep) c = -c;
        const double cxp = c * rx * y1 / ry, cyp = -c * ry * x1 / rx;
        const double cx = cosPhi * cxp - sinPhi * cyp + (current_.x() + end.x()) / 2;
        const double cy = sinPhi * cxp + cosPhi * cyp + (current_.y() + end.y()) / 2;
        // u and v point from the centre to the start and the end, scaled to the unit circle, so
        // atan2 of their cross and dot products is the signed angle between them.
        const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
        const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
        const double theta = std::atan2(uy, ux);
        double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        // atan2 gives the shorter way round; a full turn is added when the direction disagrees, so
        // -90 degrees with sweep set becomes 270.
        if (sweep && delta < 0) delta += 2 * std::numbers::pi;
        if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
        // Radii, centre or sweep that overflowed leave no arc to draw: a straight line still reaches the end point.
        for (const double value : {rx, ry, cx, cy, theta, delta, cosPhi, sinPhi})
            if (!std::isfinite(value)) return lineTo(end);

        // Each curve covers at most a quarter turn, where a cubic follows an ellipse closely: 270
        // degrees takes three. k is the handle length for one piece and takes the sign of step, so
        // the handles also point the right way on a negative sweep.
        const int count = int(std::ceil(std::abs(delta) / (std::numbers::pi / 2)));
        const double step = count > 0 ? delta / count : 0;
        const double k = 1.3333333333333333 * std::tan(step / 4);
        const auto point = [&](double t) {
            return QPointF(cx + rx * std::cos(t) * cosPhi - ry * std::sin(t) * sinPhi,
                           cy + rx * std::cos(t) * sinPhi + ry * std::sin(t) * cosPhi);
        };
        const auto slope = [&](double t) {
            return QPointF(-rx * std::sin(t) * cosPhi - ry * std::cos(t) * sinPhi,
                           -rx * std::sin(t) * sinPhi + ry * std::cos(t) * cosPhi);
        };
        double a = theta;
        for (int i = 0; i < count; ++i) {
            const double b = a + step;
            path_.cubicTo(point(a) + k * slope(a), point(b) - k * slope(b), point(b));
            a = b;
        }
        // The end point as given, not the computed point(b), so rounding does not carry into the
        // next relative command.
        current_ = end;
    }

    std::vector<Token> tokens_;
    size_t index_ = 0;
    QString command_ = QStringLiteral("M");
    QPointF current_, start_, lastControl_;
    bool cubic_ = false;
    QPainterPath path_;
};

}  // namespace

QPainterPath SVGPathShape::parse(std::string_view text) {
    return Reader(tokenise(text)).read();
}

QPainterPath SVGPathShape::path(const QRectF& rect) const {
    // The shorter side sets the scale and the spare room is split evenly: a 48 by 24 rectangle at
    // the origin gives scale 1, dx 12 and dy 0.
    const double scale = std::min(rect.width(), rect.height()) / 24;
    const double dx = rect.left() + (rect.width() - 24 * scale) * 0.5;
    const double dy = rect.top() + (rect.height() - 24 * scale) * 0.5;
    return QTransform(scale, 0, 0, scale, dx, dy).map(parse(d_));
}

}  // namespace tolvex
