#include "Kit/Style/SVGPathShape.hpp"

#include <QTransform>

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex {

namespace {

const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));

struct Token {
    std::string text;
    bool isNumber = false;
    double value = 0;
};

// A number is the whole token as the C library reads it in the C locale, whatever the process locale says.
// (from_chars would refuse "+5" and so change which tokens are numbers.) An overflowing exponent reads as infinity.
Token makeToken(std::string text) {
    Token token{std::move(text)};
    if (isspace_l(static_cast<unsigned char>(token.text.front()), cLocale)) return token;
    char* end = nullptr;
    const double value = strtod_l(token.text.c_str(), &end, cLocale);
    if (end == token.text.c_str() + token.text.size()) {
        token.isNumber = true;
        token.value = value;
    }
    return token;
}

// Letters stand alone (a lowercase "e" belongs to a number's exponent); spaces and commas only separate; a minus
// starts a new number unless it follows an "e"; a second full stop starts a new number. Everything else, tabs and
// line breaks included, stays inside the token.
std::vector<Token> tokenise(std::string_view text) {
    std::vector<Token> tokens;
    std::string buffer;
    const auto flush = [&] {
        if (!buffer.empty()) tokens.push_back(makeToken(std::exchange(buffer, std::string())));
    };
    const auto boundaries = text::graphemeBoundaries(text);
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const auto character = text.substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
        if (text::isLetter(text::codePointAt(character, 0).value) && character != "e") {
            flush();
            tokens.push_back(makeToken(std::string(character)));
        } else if (character == " " || character == ",") {
            flush();
        } else if (character == "-") {
            if (!buffer.empty() && buffer.back() != 'e') flush();
            buffer += character;
        } else if (character == "." && buffer.find('.') != std::string::npos) {
            flush();
            buffer.assign(1, '.');
        } else {
            buffer += character;
        }
    }
    flush();
    return tokens;
}

// The command in force: its upper-case form, and whether it is relative (its first character is lowercase: the
// same when lower-cased, changed when upper-cased).
struct Command {
    std::string name;
    bool relative = false;

    static Command of(std::string_view token) {
        const auto first = token.substr(0, text::graphemeByteOffset(token, 1));
        const bool lower = text::lowercased(first) == first && text::uppercased(first) != first;
        return {text::uppercased(token), lower};
    }
};

bool finite(QPointF point) { return std::isfinite(point.x()) && std::isfinite(point.y()); }

class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    QPainterPath read() {
        while (index_ < tokens_.size()) {
            if (tokens_[index_].isNumber) {
                // Z reads nothing, so a number after it would repeat Z forever: the reading ends, as SVG's error
                // rule has it.
                if (command_.name == "Z") break;
            } else {
                command_ = Command::of(tokens_[index_++].text);
            }
            if (!step()) break;
        }
        return path_;
    }

private:
    // Acts on the command in force; false when its operands run past the last token, which ends the reading.
    bool step() {
        const bool relative = command_.relative;
        const auto& name = command_.name;
        const auto origin = relative ? current_ : QPointF();
        if (name == "M") {
            if (!has(2)) return false;
            const auto point = origin + readPoint();
            command_ = {"L", relative};
            if (finite(point)) {
                path_.moveTo(point);
                current_ = start_ = point;
            }
            cubic_ = false;
        } else if (name == "L") {
            if (!has(2)) return false;
            lineTo(origin + readPoint());
        } else if (name == "H") {
            if (!has(1)) return false;
            lineTo({origin.x() + operand(), current_.y()});
        } else if (name == "V") {
            if (!has(1)) return false;
            lineTo({current_.x(), origin.y() + operand()});
        } else if (name == "C") {
            if (!has(6)) return false;
            const auto first = origin + readPoint();
            const auto second = origin + readPoint();
            curveTo(first, second, origin + readPoint());
        } else if (name == "S") {
            if (!has(4)) return false;
            const auto first = cubic_ ? 2 * current_ - lastControl_ : current_;
            const auto second = origin + readPoint();
            curveTo(first, second, origin + readPoint());
        } else if (name == "A") {
            if (!has(7)) return false;
            arc(relative);
        } else if (name == "Z") {
            path_.closeSubpath();
            current_ = start_;
            cubic_ = false;
        } else {
            // Anything else is skipped together with the token after it.
            if (!has(1)) return false;
            ++index_;
        }
        return true;
    }

    bool has(size_t count) const { return tokens_.size() - index_ >= count; }
    double operand() {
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

    void arc(bool relative) {
        double rx = std::abs(operand()), ry = std::abs(operand());
        const double phi = operand() * std::numbers::pi / 180;
        const bool large = operand() != 0, sweep = operand() != 0;
        const auto end = (relative ? current_ : QPointF()) + readPoint();
        cubic_ = false;
        if (!finite(end) || (end.x() == current_.x() && end.y() == current_.y())) return;
        if (rx == 0 || ry == 0) return lineTo(end);
        const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
        const double dx = (current_.x() - end.x()) * 0.5, dy = (current_.y() - end.y()) * 0.5;
        const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double rx2 = rx * rx, ry2 = ry * ry;
        const double q = (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / (rx2 * y1 * y1 + ry2 * x1 * x1);
        double c = std::sqrt(std::max(q, 0.0));
        if (large == sweep) c = -c;
        const double cxp = c * rx * y1 / ry, cyp = -c * ry * x1 / rx;
        const double cx = cosPhi * cxp - sinPhi * cyp + (current_.x() + end.x()) / 2;
        const double cy = sinPhi * cxp + cosPhi * cyp + (current_.y() + end.y()) / 2;
        const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
        const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
        const double theta = std::atan2(uy, ux);
        double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        if (sweep && delta < 0) delta += 2 * std::numbers::pi;
        if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
        // Radii, centre or sweep that overflowed leave no arc to draw: a straight line still reaches the end point.
        for (const double value : {rx, ry, cx, cy, theta, delta, cosPhi, sinPhi})
            if (!std::isfinite(value)) return lineTo(end);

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
        current_ = end;
    }

    std::vector<Token> tokens_;
    size_t index_ = 0;
    Command command_{"M", false};
    QPointF current_, start_, lastControl_;
    bool cubic_ = false;
    QPainterPath path_;
};

}  // namespace

QPainterPath SVGPathShape::parse(std::string_view text) { return Reader(tokenise(text)).read(); }

const QPainterPath& SVGPathShape::parsed(const std::string& text) {
    // Icons are painted again and again from the few texts of the tables; each thread keeps its own readings, and
    // an unforeseen many of texts only starts the keeping anew.
    constexpr std::size_t mostKept = 512;
    thread_local std::unordered_map<std::string, QPainterPath> kept;
    if (const auto found = kept.find(text); found != kept.end()) return found->second;
    if (kept.size() >= mostKept) kept.clear();
    return kept.emplace(text, parse(text)).first->second;
}

QPainterPath SVGPathShape::path(const QRectF& rect) const {
    const double scale = std::min(rect.width(), rect.height()) / 24;
    const double dx = rect.left() + (rect.width() - 24 * scale) * 0.5;
    const double dy = rect.top() + (rect.height() - 24 * scale) * 0.5;
    return QTransform(scale, 0, 0, scale, dx, dy).map(parsed(d_));
}

}  // namespace tolvex
