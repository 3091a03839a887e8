/*
 * Wraps the caller's label widget in a button that opens a popup list. The label gives the button
 * its size, its look and its accessible name; a click asks the callback for fresh entries and
 * shows them at the anchor's view.
 */
#include "Kit/Popups/AMenu.hpp"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Popups/APopupList.hpp"
#include "Kit/Style/Metrics.hpp"

namespace tolvex {

AMenu::AMenu(std::function<std::vector<AMenuEntry>()> entries, QWidget* label, std::optional<double> minWidth,
             QWidget* parent)
    : QAbstractButton(parent), entries_(std::move(entries)), minWidth_(minWidth), anchor_(this) {
    // The button is named by what its label reads, and the label is part of the button.
    kit::readAs(staticMetaObject, {.role = QAccessible::ButtonMenu,
                                   .name =
                                       [](const QWidget& menu) {
                                           // Looked up each time a reader asks, so the name
                                           // follows the label's present text; without a label it
                                           // is empty.
                                           auto* label =
                                               menu.findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
                                           auto* read = label ? QAccessible::queryAccessibleInterface(label) : nullptr;
                                           return read ? read->text(QAccessible::Name) : QString();
                                       },
                                   .leaf = true});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (label != nullptr) {
        // Lets presses fall through the label to the button, which would otherwise not see them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }
    kit::takeKeyboardFocus(this);
    connect(this, &QAbstractButton::clicked, this, &AMenu::open);
}

QSize AMenu::sizeHint() const { return layout()->sizeHint(); }

// The label draws the button; only the focus ring is the menu's own.
void AMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::paintFocusRing(painter, this, QRectF(rect()), kit::metrics::dsButtonGraphiteRadius);
}

void AMenu::open() {
    auto* view = anchor_.view();
    // With no view to drop from or no callback for the entries, a click does nothing.
    if (view == nullptr || !entries_) return;
    APopupList::show(view, entries_(), minWidth_);
}

}  // namespace tolvex
