#include "PageKit/MarkedText.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

// The mark's ground: a fixed violet at a quarter.
const QColor markGround(139, 128, 255, 64);

bool hasRightToLeft(const QString& text) {
    return std::ranges::any_of(text, [](QChar c) {
        const auto direction = c.direction();
        return direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirRLE ||
               direction == QChar::DirRLO || direction == QChar::DirRLI;
    });
}

}  // namespace

MarkedText::~MarkedText() = default;

MarkedText::MarkedText(std::string text, std::string query, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), marks_(QueryMarks::of(text_, query)) {
    kit::readAs(staticMetaObject, {.role = QAccessible::StaticText, .name = [](const QWidget& widget) {
                                       return QString::fromStdString(static_cast<const MarkedText&>(widget).text_);
                                   }});
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    kit::followTheme(this);
}

void MarkedText::setText(std::string text, std::string_view query) {
    auto marks = QueryMarks::of(text, query);
    setText(std::move(text), std::move(marks));
}

void MarkedText::setText(std::string text, std::vector<Mark> marks) {
    marks_ = std::move(marks);
    update();
    if (text == text_) return;  // only the marks changed: the same size, the same line
    text_ = std::move(text);
    forgetLines();
    hint_.reset();
    updateGeometry();
    kit::announceName(this);
}

QSize MarkedText::sizeHint() const {
    if (!hint_) {
        const QFontMetricsF metrics(font());
        hint_ = QSize(int(std::ceil(metrics.horizontalAdvance(QString::fromStdString(text_)))),
                      int(std::ceil(metrics.height())));
    }
    return *hint_;
}

void MarkedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) hint_.reset();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) forgetLines();
    QWidget::changeEvent(event);
}

QSize MarkedText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MarkedText::forgetLines() {
    for (Line& each : lines_) each = {};
}

const MarkedText::Line& MarkedText::line() {
    if (lines_[0].width == width()) return lines_[0];
    std::swap(lines_[0], lines_[1]);
    if (lines_[0].width == width()) return lines_[0];
    Line& made = lines_[0];
    ++layouts_;
    made.width = width();
    made.shown = QFontMetricsF(font()).elidedText(QString::fromStdString(text_), Qt::ElideRight, width());
    made.layout = std::make_unique<QTextLayout>(made.shown, font());
    made.rightToLeft = hasRightToLeft(made.shown);
    // Without it, the layout lets go of its glyphs at the end of every layout and draw, and shapes the line anew at
    // each paint.
    made.layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    made.layout->setTextOption(option);
    made.layout->beginLayout();
    QTextLine laid = made.layout->createLine();
    if (laid.isValid()) laid.setLineWidth(width());
    made.layout->endLayout();
    return made;
}

// The marked stretches of the shown line, in UTF-16 offsets; an elided line keeps a prefix of the text and ends in
// "…", which no mark reaches.
std::vector<std::pair<int, int>> MarkedText::markSpans(const Line& line) const {
    const QString& shown = line.shown;
    const int kept = shown.size() == QString::fromStdString(text_).size() ? int(shown.size()) : int(shown.size()) - 1;
    std::vector<std::pair<int, int>> spans;
    for (const Mark& mark : marks_) {
        const int begin = int(text::byteOffsetToUtf16Offset(text_, mark.begin));
        const int end = std::min(int(text::byteOffsetToUtf16Offset(text_, mark.end)), kept);
        if (end > begin) spans.emplace_back(begin, end);
    }
    return spans;
}

// The marks as the line's selections, which paint over the line as it was laid out rather than lay it out again.
QList<QTextLayout::FormatRange> MarkedText::markRanges(const Line& line, const QColor& ink) const {
    QTextCharFormat marked;
    marked.setForeground(ink);
    marked.setBackground(markGround);
    QList<QTextLayout::FormatRange> ranges;
    for (const auto& [begin, end] : markSpans(line)) ranges.push_back({begin, end - begin, marked});
    return ranges;
}

// The line is laid out once for its text and width; the marks, which change with each query, are painted over it.
// A left-to-right line paints each mark as a band of whole pixels and the line once in each band's colour, clipped
// to plain rectangles: the selections' own drawing cuts paths out of paths at every paint, the costliest part of a
// row's paint. A line with right-to-left text keeps the selections, whose stretches may fall apart on screen.
void MarkedText::paintEvent(QPaintEvent*) {
    const Line& shown = line();
    QPainter painter(this);
    painter.setPen(kit::resolve(A::fg, this));
    const QPointF origin(0, (height() - QFontMetricsF(font()).height()) / 2);
    if (shown.rightToLeft) {
        shown.layout->draw(&painter, origin, markRanges(shown, kit::resolve(A::markText, this)));
        return;
    }
    const QTextLine laid = shown.layout->lineAt(0);
    QRegion plain(rect());
    std::vector<QRect> bands;
    for (const auto& [begin, end] : markSpans(shown)) {
        const int left = int(std::lround(origin.x() + laid.cursorToX(begin)));
        const int right = int(std::lround(origin.x() + laid.cursorToX(end)));
        if (right <= left) continue;
        bands.emplace_back(left, 0, right - left, height());
        plain -= bands.back();
    }
    painter.setClipRegion(plain);
    shown.layout->draw(&painter, origin);
    if (bands.empty()) return;
    painter.setPen(kit::resolve(A::markText, this));
    for (const QRect& band : bands) {
        painter.setClipRect(band);
        painter.fillRect(QRectF(band.left(), origin.y(), band.width(), laid.height()), markGround);
        shown.layout->draw(&painter, origin);
    }
}

}  // namespace tolvex
