/*
 * Sets a title and an optional description beside a control, and can turn the whole row into a
 * click target. Until an action is given, mouse events pass through the row as through a plain
 * widget; afterwards a left press is claimed and the action runs on its release.
 */
#include "SettingsSection/SRow.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"

namespace tolvex {

namespace {

constexpr double rowTitleSize = 14;
constexpr double rowDescSize = 12;
constexpr double rowDescLineSpacing = 2;
constexpr int rowTextSpacing = 2;
constexpr int rowSpacing = 14;
constexpr int rowSidePadding = 16;
constexpr int rowEndPadding = 9;
constexpr int rowMinimumHeight = 50;

}  // namespace

SRow::SRow(std::string title, std::string desc, DynColor descColor, QWidget* right, QWidget* parent)
    : QWidget(parent), title_(new KitLabel(std::move(title))), right_(right) {
    // With 9 of padding above and below, 32 of the 50 are left for the content; taller texts make
    // the row grow.
    setMinimumHeight(rowMinimumHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(rowSidePadding, rowEndPadding, rowSidePadding, rowEndPadding);
    row->setSpacing(rowSpacing);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(rowTextSpacing);
    title_->setFont(kit::font(rowTitleSize));
    title_->setColour(A::fg);
    title_->setWrapping(true);
    // Equal stretches above and below keep the texts in the middle when the control or the minimum
    // makes the row taller than they are.
    texts->addStretch(1);
    texts->addWidget(title_);
    if (!desc.empty()) {
        desc_ = new KitText;
        desc_->setTextFont(kit::font(rowDescSize));
        desc_->setLineSpacing(rowDescLineSpacing);
        desc_->setPlainText(desc, descColor);
        texts->addWidget(desc_);
    }
    texts->addStretch(1);
    // Only the texts stretch: the control keeps its own width, and a longer title wraps instead of
    // pushing it.
    row->addLayout(texts, 1);
    row->addWidget(right_, 0, Qt::AlignVCenter);
}

// An empty `action` would leave the row unresponsive but still showing the hand, since both mouse
// handlers test the function itself.
void SRow::leadsTo(std::function<void()> action) {
    action_ = std::move(action);
    setCursor(Qt::PointingHandCursor);
}

void SRow::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes Qt send the matching release here as well. Left to QWidget, the
    // press would be ignored and go on to the parent.
    if (action_ && event->button() == Qt::LeftButton) return event->accept();
    QWidget::mousePressEvent(event);
}

// Released outside the row, the press is given up, as a button's is.
void SRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!action_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    if (rect().contains(event->position().toPoint())) action_();
}

}  // namespace tolvex
