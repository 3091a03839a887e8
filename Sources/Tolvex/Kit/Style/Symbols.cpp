/*
 * Looks up a named symbol in a fixed table of path strings and draws it into a frame. paint goes
 * through find, which searches the table that all builds at its first call. A symbol not marked
 * filled goes straight to AIcon::stroke. A filled one is taken apart by subpaths: its closed
 * outlines are gathered into one path and filled together, its open ones stroked one by one.
 */
#include "Kit/Style/Symbols.hpp"

#include <QPainter>

#include <algorithm>

#include "Kit/A/AIcon.hpp"
#include "Kit/A/AIcons.hpp"
#include "Kit/Style/SVGPathShape.hpp"

namespace tolvex::kit::Symbols {

namespace {

// Each fragment starts with an absolute M, so fragments can be joined as plain strings without one
// shifting the next. This one starts at (3,12), takes an arc of radius 9 to (21,12) and another
// back: a full circle around (12,12).
const std::string circle9 = "M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0z";
const std::string shield = "M12 3l8 3v5c0 5-3.5 8.5-8 10c-4.5-1.5-8-5-8-10V6z";
const std::string triangle = "M12 3L22 20H2z";
const std::string capsule = "M9 5a3 3 0 0 1 6 0v6a3 3 0 0 1-6 0z";
// Both parts are open: the arc ends at (19,11), not at its start (5,11), and the stem is a single
// line. A filled symbol therefore strokes them, while it fills the capsule, which its z closes.
const std::string holder = "M5 11a7 7 0 0 0 14 0M12 18v3";
const std::string slash = "M3 3l18 18";
const std::string speakerBody = "M4 9h4l5-4v14l-5-4H4z";
const std::string cloud = "M7 19a4 4 0 0 1 0-8a5 5 0 0 1 10 0a4 4 0 0 1 0 8z";
const std::string document = "M6 3h8l4 4v14H6zM14 3v4h4";
const std::string letterA = "M10 13l2-5 2 5M10.6 11.5h2.8";
const std::string gauge = "M3 19a9 9 0 1 1 18 0";

std::string icon(std::string_view name) { return std::string(AIcons::path(name)); }

// The path split into its subpaths, each with whether it ends where it began.
std::vector<std::pair<QPainterPath, bool>> subpaths(const QPainterPath& path) {
    std::vector<std::pair<QPainterPath, bool>> parts;
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto element = path.elementAt(i);
        if (element.isMoveTo()) {
            parts.emplace_back(QPainterPath(element), false);
            start = element;
        } else if (element.isLineTo()) {
            parts.back().first.lineTo(element);
        } else if (element.isCurveTo()) {
            // A curve takes three elements in a QPainterPath: this one with the first control
            // point, then the second control point and the end point. Both are read here, so the
            // index skips them.
            parts.back().first.cubicTo(element, path.elementAt(i + 1), path.elementAt(i + 2));
            i += 2;
        }
        // Worked out again after each element, so the last one decides. The slash from (3,3) to
        // (21,21) stays open; an outline that returns to its start counts as closed, with or
        // without a z.
        if (!parts.empty()) parts.back().second = parts.back().first.currentPosition() == start;
    }
    return parts;
}

}  // namespace

const std::vector<Symbol>& all() {
    // Joined from the strings above, which are made during static initialisation, so a static
    // initialiser in another file must not call this: it could run before they exist. A third
    // value of true marks a symbol as filled. The table never changes afterwards, which keeps the
    // pointers from find valid.
    static const std::vector<Symbol> table = {
        // The kit's own.
        {"sparkles",
         "M10 3c.6 4 2 5.4 6 6-4 .6-5.4 2-6 6-.6-4-2-5.4-6-6 4-.6 5.4-2 6-6zM18 14c.3 2 1 2.7 3 3-2 .3-2.7 "
         "1-3 3-.3-2-1-2.7-3-3 2-.3 2.7-1 3-3z"},
        {"checkmark", "M5 12.5l4.5 4.5L19 7"},
        {"chevron.down", "M6 9l6 6 6-6"},
        {"chevron.up.chevron.down", "M8 9l4-4 4 4M8 15l4 4 4-4"},
        {"info.circle", circle9 + "M12 11v6M12 7.5h.01"},
        {"exclamationmark.circle", circle9 + "M12 7v6M12 16.5h.01"},
        {"checkmark.circle", circle9 + "M8 12.5l2.5 2.5L16 9.5"},
        // The windows'.
        {"checkmark.circle.fill", circle9 + "M7 12.5l1.4-1.4 2.1 2.1 5.1-5.1 1.4 1.4-6.5 6.5z", true},
        {"checkmark.shield", shield + "M8.5 12l2.5 2.5 4.5-5"},
        {"exclamationmark.shield", shield + "M12 8v5M12 16h.01"},
        {"lock.shield", shield + "M9.5 12h5v4h-5zM10.5 12v-1.5a1.5 1.5 0 0 1 3 0V12"},
        {"exclamationmark.triangle", triangle + "M12 9v5M12 17h.01"},
        {"exclamationmark.triangle.fill", triangle + "M11 9h2l-.3 5.5h-1.4zM11 16.5h2v2h-2z", true},
        {"desktopcomputer", "M3 4h18v12H3zM12 16v4M8 20h8"},
        {"sun.max",
         "M8 12a4 4 0 1 0 8 0a4 4 0 1 0-8 0zM12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 "
         "1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"},
        {"moon", "M20 14.5a8.5 8.5 0 1 1-10.5-10.5a7 7 0 0 0 10.5 10.5z"},
        {"mic", icon("mic")},
        {"mic.slash", capsule + holder + slash},
        {"mic.slash.fill", capsule + holder + slash, true},
        {"person.crop.circle", circle9 + "M9 10a3 3 0 1 0 6 0a3 3 0 1 0-6 0zM6.5 18.5c1-2.5 3-3.5 5.5-3.5s4.5 1 5.5 "
                                         "3.5"},
        {"person.badge.key",
         "M5 8a3.5 3.5 0 1 0 7 0a3.5 3.5 0 1 0-7 0zM2 20c0-3.5 3-6 6.5-6c1.2 0 2.3.3 3.2.8M15.5 "
         "13a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0-5 0zM18 15.5V21h2M18 19h1.5"},
        {"iphone", "M8 2h8a2 2 0 0 1 2 2v16a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2zM11 4.5h2"},
        {"cpu", "M7 7h10v10H7zM10 10h4v4h-4zM9 3v4M15 3v4M9 17v4M15 17v4M3 9h4M3 15h4M17 9h4M17 15h4"},
        {"memorychip", "M3 7h18v9H3zM7 10v3M12 10v3M17 10v3M6 16v3M10 16v3M14 16v3M18 16v3"},
        {"timer", "M4 13a8 8 0 1 0 16 0a8 8 0 1 0-16 0zM12 13V9M10 2h4M12 2v3"},
        {"trash", icon("trash")},
        {"arrow.clockwise", "M20 12a8 8 0 1 1-2.34-5.66M13.7 6.3h4v-4"},
        {"arrow.counterclockwise", "M4 12a8 8 0 1 0 2.34-5.66M10.3 6.3h-4v-4"},
        {"arrow.down.circle", circle9 + "M12 7v10M8 13l4 4 4-4"},
        {"arrow.up.forward.square", "M4 4h16v16H4zM9 15l6-6M10 9h5v5"},
        {"character.book.closed", icon("book") + letterA},
        {"character.bubble", "M4 4h16v12H10l-4 4v-4H4z" + letterA},
        {"cloud.fill", cloud, true},
        {"doc.badge.plus", "M6 3h8l4 4v6M14 3v4h4M6 3v18h7M18 15v6M15 18h6"},
        {"doc.on.doc", "M9 7h8l3 3v11H9zM17 7v3h3M6 17H4V3h9v2"},
        {"doc.text", document + "M9 12h6M9 15h6M9 18h4"},
        {"figure.stand", "M10.5 4a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0-3 0zM9 8h6l1 6M9 8l-1 6M10 8v14M14 8v14"},
        {"figure.stand.dress", "M10.5 4a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0-3 0zM10 8h4l3 9H7zM10.5 17v5M13.5 17v5"},
        {"gauge.with.dots.needle.67percent", gauge + "M12 19l4-5M6.5 15h.01M8 11.5h.01M12 10h.01M16 11.5h.01"},
        {"speedometer", gauge + "M12 19l3.5-5M12 10v1.5M7 12.5l1 1M17 12.5l-1 1"},
        {"internaldrive", "M3 13h18v6H3zM3 13l3-7h12l3 7M17 16h.01M14 16h.01"},
        {"list.bullet", "M9 6h11M9 12h11M9 18h11M4.5 6h.01M4.5 12h.01M4.5 18h.01"},
        {"lock.laptopcomputer", "M5 5h14v10H5zM2 19h20M10 11h4v3h-4zM10.8 11v-1a1.2 1.2 0 0 1 2.4 0v1"},
        {"macwindow", "M3 4h18v16H3zM3 9h18M6 6.5h.01M8.5 6.5h.01"},
        {"pin", icon("pin")},
        {"pin.fill", "M9 3h6M10 3v6l-3 4h10l-3-4V3zM12 13v8", true},
        {"pip", "M3 5h18v14H3zM12 12h6v5h-6z"},
        {"play.fill", icon("play"), true},
        {"stop.fill", "M7 5h10a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2z", true},
        {"arrow.right", "M4 12h16M14 6l6 6-6 6"},
        {"plus", "M12 5v14M5 12h14"},
        {"record.circle", circle9 + "M8 12a4 4 0 1 0 8 0a4 4 0 1 0-8 0z"},
        {"record.circle.fill",
         circle9 + "M8 12a4 4 0 1 0 8 0a4 4 0 1 0-8 0zM9.5 12a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0-5 0z", true},
        {"speaker.wave.2", icon("speaker")},
        {"speaker.wave.3.fill",
         speakerBody + "M16 9.5a3.5 3.5 0 0 1 0 5M18 7.5a6.5 6.5 0 0 1 0 9M20 5.5a9.5 9.5 0 0 1 "
                       "0 13",
         true},
        {"text.cursor", "M9 4c1.5 0 3 .5 3 2v12c0 1.5-1.5 2-3 2M15 4c-1.5 0-3 .5-3 2M15 20c-1.5 0-3-.5-3-2M10 12h4"},
        {"textformat.abc",
         "M3 15.5a2 2 0 1 0 4 0a2 2 0 1 0-4 0zM7 13.5v4M9 9v8.5M9 15.5a2 2 0 1 0 4 0a2 2 0 1 0-4 "
         "0zM19.5 14a2 2 0 1 0 0 3"},
        {"waveform", "M4 10v4M8 6v12M12 3v18M16 7v10M20 10v4"},
        {"wifi.exclamationmark", "M12 19h.01M8.5 15.5a5 5 0 0 1 7 0M5 12a10 10 0 0 1 14 0M20.5 14v4M20.5 21h.01"},
        {"keyboard", icon("keyboard")},
        {"server.rack", "M4 4h16v5H4zM4 9h16v5H4zM4 14h16v5H4zM7 6.5h.01M7 11.5h.01M7 16.5h.01"},
        {"pencil.and.outline", icon("pencil") + "M13 21h8"},
        {"paintpalette", icon("palette")},
    };
    return table;
}

const Symbol* find(std::string_view name) {
    const auto& table = all();
    // Takes the first match, so a second entry with the same name would never be drawn.
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const Symbol& entry) { return entry.name == name; });
    return found == table.end() ? nullptr : &*found;
}

void paint(QPainter& painter, const QRectF& frame, std::string_view name, double weight, const QColor& colour) {
    const auto* symbol = find(name);
    if (!symbol) {
        // An empty name is passed over in silence; an unknown one is logged, as the missing
        // drawing does not tell which name it was.
        if (!name.empty()) qCDebug(unknownIconNames) << "symbol" << QByteArrayView(name);
        return;
    }
    if (!symbol->filled) return AIcon::stroke(painter, frame, symbol->path, weight, colour);
    QPainterPath filled;
    // Even-odd counts the outlines around a point. In record.circle.fill, circles of radius 9, 4
    // and 2.5 share a centre: the outer ring lies in one and is filled, the next in two and stays
    // open, the middle in three and is filled.
    filled.setFillRule(Qt::OddEvenFill);
    const double size = std::min(frame.width(), frame.height());
    // The weight is in units of the 24-unit box and scales with the shorter side: 2 in an 18-point
    // frame makes a pen 1.5 points wide.
    QPen pen(colour, weight * size / 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [part, closed] : subpaths(SVGPathShape(symbol->path).path(frame))) {
        if (closed) {
            // Gathered, not filled at once: even-odd works only between outlines of one path, and
            // a mark filled by itself would vanish into the shape around it.
            filled.addPath(part);
        } else {
            // In pin.fill the top line and the needle come here, while the closed body goes to the
            // fill.
            painter.strokePath(part, pen);
        }
    }
    painter.fillPath(filled, colour);
    painter.restore();
}

}  // namespace tolvex::kit::Symbols
