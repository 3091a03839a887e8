#include "PageKit/MarkedText.hpp"

#include <QFontMetricsF>
#include <QPainter>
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

std::shared_ptr<QTextLayout> laidOut(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                                     int lineWidth) {
    auto layout = std::make_shared<QTextLayout>(text, font);
    // Without it, the layout lets go of its glyphs at the end of every layout and draw, and shapes the line anew at
    // each paint.
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine laid = layout->createLine();
    if (laid.isValid()) laid.setLineWidth(lineWidth);
    layout->endLayout();
    return layout;
}

// Left to right the line's place does not depend on its width: any width that holds it will do.
std::shared_ptr<QTextLayout> laidOutWhole(const QString& text, const QFont& font) {
    return laidOut(text, font, Qt::LeftToRight, 1 << 20);
}

// The whole line's width in whole pixels, rounded up: no narrower line holds it.
int wholeWidth(const QTextLayout& whole) { return int(std::ceil(whole.lineAt(0).horizontalAdvance())); }

}  // namespace

MarkedText::~MarkedText() = default;

// Measured as the widget measures and elides its text itself.
MarkedText::Fit MarkedText::fit(const std::string& text, const QFont& font, const std::vector<int>& widths) {
    const QString all = QString::fromStdString(text);
    Fit made{font, wholeWidth(*laidOutWhole(all, font)), {}};
    const QFontMetricsF metrics(font);
    for (const int width : widths) made.lines.emplace_back(width, metrics.elidedText(all, Qt::ElideRight, width));
    return made;
}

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
    fit_.reset();
    forgetLines();
    hint_.reset();
    updateGeometry();
    kit::announceName(this);
}

QSize MarkedText::sizeHint() const {
    if (!hint_) {
        const Fit* given = fitted();
        hint_ = QSize(given ? given->whole : wholeWidth(*whole()), int(std::ceil(QFontMetricsF(font()).height())));
    }
    return *hint_;
}

void MarkedText::setFit(Fit fit) { fit_ = std::move(fit); }

const MarkedText::Fit* MarkedText::fitted() const { return fit_ && fit_->font == font() ? &*fit_ : nullptr; }

// The text elided for `width`, as the fit has it or elided here.
QString MarkedText::elided(int width) const {
    if (const Fit* given = fitted()) {
        const auto found = std::ranges::find(given->lines, width, &std::pair<int, QString>::first);
        if (found != given->lines.end()) return found->second;
    }
    ++shapings_;
    return QFontMetricsF(font()).elidedText(QString::fromStdString(text_), Qt::ElideRight, width);
}

// A text measured, elided and then laid out would be shaped three times: a title that fits, as most do, is shaped
// once here; one that does not, given its fit, only for its elided line.
const std::shared_ptr<QTextLayout>& MarkedText::whole() const {
    if (!whole_) {
        ++shapings_;
        whole_ = laidOutWhole(QString::fromStdString(text_), font());
    }
    return whole_;
}

void MarkedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) hint_.reset();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) forgetLines();
    QWidget::changeEvent(event);
}

QSize MarkedText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MarkedText::forgetLines() {
    whole_.reset();
    for (Line& each : lines_) each = {};
}

MarkedText::Line& MarkedText::line() {
    if (lines_[0].width == width()) return lines_[0];
    std::swap(lines_[0], lines_[1]);
    if (lines_[0].width == width()) return lines_[0];
    Line& made = lines_[0];
    ++layouts_;
    made = {};
    made.width = width();
    // The layout elides as QFontMetricsF::elidedText would: a text no wider than the line is shown whole.
    if (layoutDirection() == Qt::LeftToRight && sizeHint().width() <= width()) {
        made.layout = whole();
        made.shown = made.layout->text();
    } else {
        made.shown = elided(width());
        made.layout = laidOut(made.shown, font(), layoutDirection(), width());
    }
    made.rightToLeft = hasRightToLeft(made.shown);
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

// The line's glyphs in `colour`, drawn once into an image and kept until the colour, the line's size or the pixel
// ratio changes: a keystroke's new marks repaint a kept title from images, without drawing a glyph.
const QImage& MarkedText::ink(const Line& line, Ink& ink, const QColor& colour, const QPointF& origin, qreal ratio) {
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!ink.image.isNull() && ink.colour == colour && ink.image.size() == pixels &&
        ink.image.devicePixelRatio() == ratio)
        return ink.image;
    ++inks_;
    ink.colour = colour;
    ink.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    ink.image.setDevicePixelRatio(ratio);
    ink.image.fill(Qt::transparent);
    QPainter painter(&ink.image);
    painter.setPen(colour);
    line.layout->draw(&painter, origin);
    return ink.image;
}

// Each mark of a left-to-right line as a band of whole pixels over the line's height, left to right.
std::vector<QRect> MarkedText::markBands(const Line& line, const QPointF& origin) const {
    const QTextLine laid = line.layout->lineAt(0);
    std::vector<QRect> bands;
    for (const auto& [begin, end] : markSpans(line)) {
        const int left = int(std::lround(origin.x() + laid.cursorToX(begin)));
        const int right = int(std::lround(origin.x() + laid.cursorToX(end)));
        if (right > left) bands.emplace_back(left, 0, right - left, height());
    }
    std::ranges::sort(bands, {}, &QRect::left);
    return bands;
}

// The line is laid out once for its text and width; the marks, which change with each query, are painted over it.
// A left-to-right line paints each mark as a band of whole pixels: the line's kept plain ink between the bands and
// its kept marked ink on their ground inside them, each through a plain rectangle. The selections' own drawing cuts
// paths out of paths at every paint, and drawing the glyphs anew for each band was most of a row's paint. A line
// with right-to-left text keeps the selections, whose stretches may fall apart on screen.
void MarkedText::paintEvent(QPaintEvent*) {
    Line& shown = line();
    QPainter painter(this);
    const QPointF origin(0, (height() - QFontMetricsF(font()).height()) / 2);
    if (shown.rightToLeft) {
        painter.setPen(kit::resolve(A::fg, this));
        shown.layout->draw(&painter, origin, markRanges(shown, kit::resolve(A::markText, this)));
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    const std::vector<QRect> bands = markBands(shown, origin);
    const QImage& plain = ink(shown, shown.plain, kit::resolve(A::fg, this), origin, ratio);
    int from = 0;
    for (const QRect& band : bands) {
        if (band.left() > from) {
            painter.setClipRect(QRect(from, 0, band.left() - from, height()));
            painter.drawImage(QPointF(0, 0), plain);
        }
        from = std::max(from, band.right() + 1);
    }
    if (from < width()) {
        painter.setClipRect(QRect(from, 0, width() - from, height()));
        painter.drawImage(QPointF(0, 0), plain);
    }
    if (bands.empty()) return;
    const QImage& marked = ink(shown, shown.marked, kit::resolve(A::markText, this), origin, ratio);
    const qreal lineHeight = shown.layout->lineAt(0).height();
    for (const QRect& band : bands) {
        painter.setClipRect(band);
        painter.fillRect(QRectF(band.left(), origin.y(), band.width(), lineHeight), markGround);
        painter.drawImage(QPointF(0, 0), marked);
    }
}

}  // namespace tolvex
