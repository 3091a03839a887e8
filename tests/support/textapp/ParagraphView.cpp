#include "ParagraphView.hpp"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <utility>

#include "DocumentAccessible.hpp"
#include "ParagraphAccessible.hpp"

namespace {

constexpr int margin = 8;

QAccessibleInterface* documentFor(const QString&, QObject* object) {
    auto* view = dynamic_cast<ParagraphView*>(object);
    return view ? new DocumentAccessible(view) : nullptr;
}

}  // namespace

ParagraphView::ParagraphView(const QString& text, bool namesDocument, std::function<void(const ParagraphView&)> changed)
    : text_(text), cursor_(static_cast<int>(text.size())), namesDocument_(namesDocument), changed_(std::move(changed)) {
    static const bool installed = [] {
        QAccessible::installFactory(documentFor);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(120);
}

ParagraphView::~ParagraphView() {
    if (paragraph_) QAccessible::deleteAccessibleInterface(paragraph_);
}

QAccessibleInterface* ParagraphView::paragraph() {
    if (!paragraph_) paragraph_ = QAccessible::registerAccessibleInterface(new ParagraphAccessible(this));
    return QAccessible::accessibleInterface(paragraph_);
}

QRect ParagraphView::characterRect(int offset) const {
    const QFontMetrics metrics(font());
    const int x = margin + metrics.horizontalAdvance(text_.left(offset));
    const int width = offset < text_.size() ? metrics.horizontalAdvance(text_.at(offset)) : 0;
    return QRect(mapToGlobal(QPoint(x, margin)), QSize(width, metrics.height()));
}

void ParagraphView::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (event->key() == Qt::Key_Backspace) {
        if (cursor_ == 0) return;
        text_.remove(--cursor_, 1);
    } else if (!typed.isEmpty() && typed.at(0).isPrint()) {
        text_.insert(cursor_, typed);
        cursor_ += static_cast<int>(typed.size());
    } else {
        return QWidget::keyPressEvent(event);
    }
    replaceParagraph();
    update();
    changed_(*this);
}

void ParagraphView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Qt names the widget, the document, once this returns; the focus is on its paragraph.
    if (namesDocument_) return;
    QTimer::singleShot(0, this, [this] {
        QAccessibleEvent focus(paragraph(), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    });
}

void ParagraphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font());
    painter.drawText(margin, margin + metrics.ascent(), text_);
    const int x = margin + metrics.horizontalAdvance(text_.left(cursor_));
    if (hasFocus()) painter.drawLine(x, margin, x, margin + metrics.height());
}

void ParagraphView::replaceParagraph() {
    if (paragraph_) QAccessible::deleteAccessibleInterface(std::exchange(paragraph_, 0));
    paragraph();
}
