#include "Kit/Text/KitText.hpp"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>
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

void KitText::restyle(Writer writer) {
    writer_ = std::move(writer);
    writtenFor_.reset();
    update();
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

void KitText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    invalidate();
}

void KitText::setHeading(bool heading) { heading_ = heading; }

void KitText::setSelectable(bool selectable) {
    selectable_ = selectable;
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (!selectable) select(0, 0);
}

QString KitText::selectedText() const { return selection().selection().toPlainText(); }

// The positions are kept as numbers, since the document is written anew (new colours, a new skin) under the
// selection; they are held to the text of now.
QTextCursor KitText::selection() const {
    QTextCursor cursor(const_cast<QTextDocument*>(&document()));
    cursor.movePosition(QTextCursor::End);
    const int end = cursor.position();
    cursor.setPosition(std::min(selectionAnchor_, end));
    cursor.setPosition(std::min(selectionPosition_, end), QTextCursor::KeepAnchor);
    return cursor;
}

void KitText::select(int anchor, int position) {
    selectionAnchor_ = anchor;
    selectionPosition_ = position;
    update();
}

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
    if (alignment_) block.setAlignment(alignment_);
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
    painter.setClipRect(rect());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(rect());
    if (selectionAnchor_ != selectionPosition_) {
        QAbstractTextDocumentLayout::Selection selected;
        selected.cursor = selection();
        selected.format.setBackground(palette().highlight());
        selected.format.setForeground(palette().highlightedText());
        context.selections.append(selected);
    }
    document.documentLayout()->draw(&painter, context);
}

QString KitText::anchorAt(const QPoint& position) const {
    auto& document = const_cast<QTextDocument&>(this->document());
    document.setTextWidth(width());
    return document.documentLayout()->anchorAt(QPointF(position));
}

int KitText::positionAt(const QPoint& point) const {
    auto& document = const_cast<QTextDocument&>(this->document());
    document.setTextWidth(width());
    return std::max(0, document.documentLayout()->hitTest(QPointF(point), Qt::FuzzyHit));
}

void KitText::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (selecting_) select(selectionAnchor_, positionAt(point));
    const Qt::CursorShape text = selectable_ ? Qt::IBeamCursor : Qt::ArrowCursor;
    setCursor(anchorAt(point).isEmpty() ? text : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void KitText::mousePressEvent(QMouseEvent* event) {
    const QString address = anchorAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && !address.isEmpty()) {
        Q_EMIT linkActivated(address);
        return;
    }
    if (event->button() == Qt::LeftButton && selectable_) {
        const int at = positionAt(event->position().toPoint());
        selecting_ = true;
        select(at, at);
        return;
    }
    QWidget::mousePressEvent(event);
}

// A finished selection also becomes the X primary selection, which a middle click pastes elsewhere.
void KitText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selecting_) return QWidget::mouseReleaseEvent(event);
    selecting_ = false;
    const QString text = selectedText();
    if (!text.isEmpty() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}

void KitText::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selectable_) return QWidget::mouseDoubleClickEvent(event);
    QTextCursor word(const_cast<QTextDocument*>(&document()));
    word.setPosition(positionAt(event->position().toPoint()));
    word.select(QTextCursor::WordUnderCursor);
    selecting_ = true;
    select(word.anchor(), word.position());
}

void KitText::keyPressEvent(QKeyEvent* event) {
    if (selectable_ && event->matches(QKeySequence::Copy)) {
        if (const QString text = selectedText(); !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
        return;
    }
    if (selectable_ && event->matches(QKeySequence::SelectAll)) {
        QTextCursor all(const_cast<QTextDocument*>(&document()));
        all.movePosition(QTextCursor::End);
        select(0, all.position());
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tolvex
