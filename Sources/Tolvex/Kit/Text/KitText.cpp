#include "Kit/Text/KitText.hpp"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"

namespace tolvex {

KitText::KitText(QWidget* parent) : QWidget(parent), font_(kit::font(13)) {
    kit::readAs(staticMetaObject,
                {.role = QAccessible::StaticText,
                 .name = [](const QWidget& text) { return static_cast<const KitText&>(text).document().toPlainText(); },
                 .heading = [](const QWidget& text) { return static_cast<const KitText&>(text).heading_; }});
    document_.setDocumentMargin(0);
    document_.setUndoRedoEnabled(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    kit::followTheme(this);
}

void KitText::setWriter(Writer writer) {
    writer_ = std::move(writer);
    invalidate();
}

void KitText::setPlainText(const std::string& text, DynColor colour) {
    setWriter([text, colour](QTextCursor& cursor, const auto& resolve) {
        QTextCharFormat format;
        format.setForeground(resolve(colour));
        cursor.insertText(QString::fromStdString(text), format);
    });
}

void KitText::setTextFont(const QFont& font) {
    font_ = font;
    invalidate();
}

void KitText::setLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    invalidate();
}

void KitText::setHeading(bool heading) { heading_ = heading; }

void KitText::invalidate() {
    writtenFor_.reset();
    updateGeometry();
    update();
    kit::announceName(this);
}

const QTextDocument& KitText::document() const {
    const std::pair now{kit::appearanceOf(this), Skins::current()};
    if (writtenFor_ == now) return document_;
    writtenFor_ = now;
    document_.clear();
    document_.setDefaultFont(font_);
    QTextCursor cursor(&document_);
    QTextBlockFormat block;
    block.setLineHeight(lineSpacing_, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    if (writer_) writer_(cursor, [this](const DynColor& colour) { return kit::resolve(colour, this); });
    // Every paragraph the writer made keeps the line spacing.
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(block);
    return document_;
}

QSize KitText::sizeHint() const {
    auto& document = const_cast<QTextDocument&>(this->document());
    document.setTextWidth(-1);
    const int width = int(std::ceil(document.idealWidth()));
    return {width, heightForWidth(width)};
}

QSize KitText::minimumSizeHint() const { return {0, 0}; }

int KitText::heightForWidth(int width) const {
    auto& document = const_cast<QTextDocument&>(this->document());
    document.setTextWidth(width);
    return int(std::ceil(document.size().height()));
}

void KitText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateGeometry();
}

void KitText::paintEvent(QPaintEvent*) {
    auto& document = const_cast<QTextDocument&>(this->document());
    document.setTextWidth(width());
    QPainter painter(this);
    document.drawContents(&painter, QRectF(rect()));
}

QString KitText::anchorAt(const QPoint& position) const {
    auto& document = const_cast<QTextDocument&>(this->document());
    document.setTextWidth(width());
    return document.documentLayout()->anchorAt(QPointF(position));
}

void KitText::mouseMoveEvent(QMouseEvent* event) {
    setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void KitText::mousePressEvent(QMouseEvent* event) {
    const QString address = anchorAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && !address.isEmpty()) {
        Q_EMIT linkActivated(address);
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace tolvex
