/*
 * Adding a form, resizing, changing the alignment or fill, and a layout request all lead to
 * choose(), which places and shows one form and hides the rest. formFor() holds the width test for
 * both choose() and heightForWidth(), so the height reported for a width belongs to the form that
 * width would show. The current form is not stored: shown() reads it back from the forms' hidden
 * flags.
 */
#include "Kit/Base/FirstThatFits.hpp"

#include <QApplication>
#include <QEvent>
#include <QStyle>

#include <algorithm>

namespace tolvex {

FirstThatFits::FirstThatFits(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FirstThatFits::addForm(QWidget* form) {
    form->setParent(this);
    forms_.push_back(form);
    choose();
    updateGeometry();
}

void FirstThatFits::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    choose();
}

void FirstThatFits::setFillWidth(bool fill) {
    fillWidth_ = fill;
    setSizePolicy(fill ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                  fill ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    choose();
    updateGeometry();
}

int FirstThatFits::heightForWidth(int width) const {
    QWidget* form = formFor(width);
    if (form == nullptr) return 0;
    return form->hasHeightForWidth() ? form->heightForWidth(width) : form->sizeHint().height();
}

QWidget* FirstThatFits::shown() const {
    const auto found = std::ranges::find_if(forms_, [](QWidget* form) { return !form->isHidden(); });
    return found == forms_.end() ? nullptr : *found;
}

// As wide as the first form would like, so that it shows whenever there is room for it.
QSize FirstThatFits::sizeHint() const {
    QSize size;
    // Width and height are maximised separately: forms of 300x20 and 120x40 give 300x40, tall
    // enough for either.
    for (QWidget* form : forms_) size = size.expandedTo(form->sizeHint());
    return size;
}

QSize FirstThatFits::minimumSizeHint() const {
    if (forms_.empty()) return {};
    QSize size = forms_.front()->sizeHint();
    // Only the width shrinks: hints 300 and 120 wide give 120, while the height stays that of
    // sizeHint().
    for (QWidget* form : forms_) size = QSize(std::min(size.width(), form->sizeHint().width()), size.height());
    return QSize(size.width(), sizeHint().height());
}

void FirstThatFits::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    choose();
}

// A form whose hint changes (a new skin, a new language) may fit or stop fitting.
bool FirstThatFits::event(QEvent* event) {
    // This widget has no layout of its own, so a form's updateGeometry() arrives as this event;
    // calling updateGeometry() in turn passes the change up to the parent.
    if (event->type() == QEvent::LayoutRequest) {
        choose();
        updateGeometry();
    }
    return QWidget::event(event);
}

void FirstThatFits::choose() {
    if (forms_.empty()) return;
    QWidget* chosen = formFor(width());
    // Without fill, a last form wider than the room is squeezed, not cut off: a 120x40 hint in a
    // width of 100 becomes 100x40.
    const QSize size = fillWidth_ ? QSize(width(), heightForWidth(width()))
                                  : QSize(std::min(chosen->sizeHint().width(), width()), chosen->sizeHint().height());
    chosen->setGeometry(QStyle::alignedRect(layoutDirection(), alignment_ | Qt::AlignVCenter, size, rect()));
    // Shown before the focus moves, since a hidden control cannot take it at once; the others are
    // hidden afterwards, because hiding the focused control first would make Qt pass the focus
    // elsewhere.
    chosen->setVisible(true);
    // The keyboard stays on the same control, by its anchor, in the form now shown; then the others go.
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && !focused->objectName().isEmpty() && isAncestorOf(focused) &&
        !chosen->isAncestorOf(focused)) {
        if (auto* same = chosen->findChild<QWidget*>(focused->objectName())) same->setFocus(Qt::OtherFocusReason);
    }
    for (QWidget* form : forms_) {
        if (form != chosen) form->setVisible(false);
    }
}

QWidget* FirstThatFits::formFor(int width) const {
    if (forms_.empty()) return nullptr;
    const auto fits =
        std::ranges::find_if(forms_, [width](QWidget* form) { return form->sizeHint().width() <= width; });
    // With hints of 300 and 120, a width of 200 picks the second, and so does 100, as the
    // fallback. A wide form added after a narrower one shows only as that fallback.
    return fits == forms_.end() ? forms_.back() : *fits;
}

}  // namespace tolvex
