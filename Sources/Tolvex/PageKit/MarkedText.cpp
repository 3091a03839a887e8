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
    line_.reset();
    hint_.reset();
    lineWidth_ = -1;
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
    if (event->type() == QEvent::FontChange) lineWidth_ = -1;
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) line_.reset();
    QWidget::changeEvent(event);
}

QSize MarkedText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MarkedText::layOut() {
    const QString whole = QString::fromStdString(text_);
    if (lineWidth_ != width()) shown_ = QFontMetricsF(font()).elidedText(whole, Qt::ElideRight, width());
    line_ = std::make_unique<QTextLayout>(shown_, font());
    // Without it, the layout lets go of its glyphs at the end of every layout and draw, and shapes the line anew at
    // each paint.
    line_->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    line_->setTextOption(option);
    line_->beginLayout();
    QTextLine line = line_->createLine();
    if (line.isValid()) line.setLineWidth(width());
    line_->endLayout();
    lineWidth_ = width();
}

// The marks as the line's selections, which paint over the line as it was laid out rather than lay it out again; an
// elided line keeps a prefix of the text and ends in "…", which no mark reaches.
QList<QTextLayout::FormatRange> MarkedText::markRanges(const QColor& ink) const {
    QTextCharFormat marked;
    marked.setForeground(ink);
    marked.setBackground(markGround);
    const int kept =
        shown_.size() == QString::fromStdString(text_).size() ? int(shown_.size()) : int(shown_.size()) - 1;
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
    if (!line_ || lineWidth_ != width()) layOut();
    QPainter painter(this);
    painter.setPen(kit::resolve(A::fg, this));
    line_->draw(&painter, QPointF(0, (height() - QFontMetricsF(font()).height()) / 2),
                markRanges(kit::resolve(A::markText, this)));
}

}  // namespace tolvex
