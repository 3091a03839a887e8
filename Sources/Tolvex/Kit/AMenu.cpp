/*
 * Makes a button of the caller's label; a click asks entries_ for the list anew and shows it over
 * the anchor's view.
 */
#include "Kit/AMenu.hpp"

#include <QHBoxLayout>

#include "Kit/APopupList.hpp"

namespace tolvex {

AMenu::AMenu(std::function<std::vector<AMenuEntry>()> entries, QWidget* label, std::optional<double> minWidth,
             QWidget* parent)
    : QAbstractButton(parent), entries_(std::move(entries)), minWidth_(minWidth), anchor_(this) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (label != nullptr) {
        // Lets clicks on the label fall through to the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }
    connect(this, &QAbstractButton::clicked, this, &AMenu::open);
}

QSize AMenu::sizeHint() const {
    return layout()->sizeHint();
}

// QAbstractButton requires this method; the label child draws itself.
void AMenu::paintEvent(QPaintEvent*) {}

void AMenu::open() {
    auto* view = anchor_.view();
    // Without a view or an entries function a click does nothing.
    if (view == nullptr || !entries_) return;
    APopupList::show(view, entries_(), minWidth_);
}

}  // namespace tolvex
