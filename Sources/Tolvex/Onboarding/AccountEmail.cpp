#include "Onboarding/AccountEmail.hpp"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

AccountEmail::AccountEmail(std::string email, QWidget* parent) : QWidget(parent), email_(std::move(email)) {
    setFont(kit::font(14, kit::FontWeight::semibold));
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(email_));
    kit::followTheme(this);
}

QString AccountEmail::shown() const {
    return fontMetrics().elidedText(QString::fromStdString(email_), Qt::ElideMiddle, width());
}

QSize AccountEmail::sizeHint() const {
    return {fontMetrics().horizontalAdvance(QString::fromStdString(email_)) + 1, fontMetrics().height()};
}

// Shortened, the address can shrink down to its ends around the ellipsis.
QSize AccountEmail::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void AccountEmail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString text = shown();
    const QRect used = QStyle::alignedRect(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter,
                                           QSize(fontMetrics().horizontalAdvance(text), height()), rect());
    const auto& skin = SkinColors::current();
    if (selected_) painter.fillRect(used, kit::resolve(skin.accentSoft, this));
    painter.setPen(kit::resolve(skin.fg, this));
    painter.drawText(used, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void AccountEmail::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    select(true);
}

void AccountEmail::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) return select(true);
    if (selected_ && event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(email_));
        return;
    }
    QWidget::keyPressEvent(event);
}

void AccountEmail::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    select(false);
}

// A selection also becomes the X primary selection, which a middle click pastes elsewhere.
void AccountEmail::select(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    if (selected && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(QString::fromStdString(email_), QClipboard::Selection);
    update();
}

}  // namespace tolvex
