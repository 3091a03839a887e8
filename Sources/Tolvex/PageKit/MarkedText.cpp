#include "PageKit/MarkedText.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

// The mark's ground: a fixed violet at a quarter.
const QColor markGround(139, 128, 255, 64);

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

// The marks as the line's selections, which paint over the line as it was laid out rather than lay it out again; an
// elided line keeps a prefix of the text and ends in "…", which no mark reaches.
QList<QTextLayout::FormatRange> MarkedText::markRanges(const Line& line, const QColor& ink) const {
    QTextCharFormat marked;
    marked.setForeground(ink);
    marked.setBackground(markGround);
    const QString& shown = line.shown;
    const int kept = shown.size() == QString::fromStdString(text_).size() ? int(shown.size()) : int(shown.size()) - 1;
    QList<QTextLayout::FormatRange> ranges;
    for (const Mark& mark : marks_) {
        const int begin = int(text::byteOffsetToUtf16Offset(text_, mark.begin));
        const int end = std::min(int(text::byteOffsetToUtf16Offset(text_, mark.end)), kept);
        if (end > begin) ranges.push_back({begin, end - begin, marked});
    }
    return ranges;
}

// The line is laid out once for its text and width; the marks, which change with each query, are painted over it.
void MarkedText::paintEvent(QPaintEvent*) {
    const Line& shown = line();
    QPainter painter(this);
    painter.setPen(kit::resolve(A::fg, this));
    shown.layout->draw(&painter, QPointF(0, (height() - QFontMetricsF(font()).height()) / 2),
                       markRanges(shown, kit::resolve(A::markText, this)));
}

}  // namespace tolvex
