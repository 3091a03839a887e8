/*
 * Builds a selectable card that is a single button: an optional preview, a row of icon, title and
 * check mark, the detail text and an optional extra control. The constructor lays these out and
 * picks the icon colours and the check from `selected_`. Sizes are asked of that layout, and
 * `paintEvent()` draws the ground, border and focus ring beneath the child widgets. A click runs
 * the given action and does not change `selected_` here.
 */
#include "InterpreterPage/RadioCard.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kit/A/AIcon.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"

namespace tolvex {

namespace {

constexpr int cardPadding = 14;
constexpr int cardItemSpacing = 6;
constexpr int cardBelowPreview = 4;
constexpr int cardRowSpacing = 8;
constexpr double cardRadius = 14;
constexpr double cardBorderWidth = 2;
constexpr double cardIconWeight = 1.8;

// Drawn parts of the card: the card takes their clicks.
template <class Widget>
Widget* drawn(Widget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

AIcon* cardIcon(const std::string& name, double size, DynColor colour) {
    auto* icon = drawn(new AIcon(name, size, cardIconWeight));
    kit::setForeground(icon, colour);
    return icon;
}

}  // namespace

RadioCard::RadioCard(Content content, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), selected_(content.selected), preview_(content.preview), extra_(content.extra) {
    // A reader hears the card as one choice; its drawn parts say nothing of their own, but its extra control stays
    // within reach.
    kit::Reading reading =
        kit::segmentReading([](const QWidget& card) { return static_cast<const RadioCard&>(card).selected(); });
    if (extra_) {
        // The reading below is filed under the class's meta-object, which both kinds of card
        // share, so a card with an extra control goes by a name of its own.
        kit::readAs(*this, "tolvex::RadioCardWithExtra", reading);
    } else {
        // A leaf has no children for a reader, which would hide an extra control as well; hence it
        // is set in this branch alone.
        reading.leaf = true;
        kit::readAs(staticMetaObject, reading);
    }
    setAccessibleName(QString::fromStdString(content.title));
    setAccessibleDescription(QString::fromStdString(content.detail));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    kit::followTheme(this);
    kit::takeKeyboardFocus(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(cardItemSpacing);
    if (preview_) {
        column->addWidget(drawn(preview_));
        // Comes on top of the column's spacing: the gap below the preview is 6 + 4 = 10.
        column->addSpacing(cardBelowPreview);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(cardRowSpacing);
    row->addWidget(cardIcon(content.icon, 18, selected_ ? A::accent : A::muted), 0, Qt::AlignVCenter);
    auto* title = drawn(new KitLabel(content.title));
    title->setFont(kit::font(14, kit::FontWeight::semibold));
    title->setColour(A::fg);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Stands after the stretch and so at the row's far end. An unselected card has no check mark
    // widget at all.
    if (selected_) row->addWidget(cardIcon("check", 16, A::accent), 0, Qt::AlignVCenter);
    column->addLayout(row);
    auto* detail = drawn(new KitText);
    detail->setTextFont(kit::font(12));
    detail->setLineSpacing(2);
    detail->setPlainText(content.detail, A::subtle);
    column->addWidget(detail);
    // Not passed through `drawn()`, unlike the other parts: it has to receive its own clicks,
    // which then do not press the card.
    if (extra_) column->addWidget(extra_, 0, Qt::AlignLeading);
    // The content keeps to the top when the row makes the card taller.
    column->addStretch(1);
    // `action` must hold a function, as calling an empty `std::function` throws.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize RadioCard::sizeHint() const { return layout()->sizeHint(); }

QSize RadioCard::minimumSizeHint() const { return layout()->minimumSize(); }

// The detail text can need more lines in a narrower card, so the height depends on the width. The
// layout's answer includes the padding of 14 on each side.
int RadioCard::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void RadioCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    // Unselected, there is no border colour and the width below is 0, so the ground is drawn
    // without an outline.
    const auto border = selected_ ? std::optional(kit::resolve(A::accent, this)) : std::nullopt;
    RoundedGround::paint(painter, shape, kit::resolve(selected_ ? A::sel : A::surface, this), border, cardRadius,
                         selected_ ? cardBorderWidth : 0);
    // Painted after the ground, which would otherwise cover it.
    kit::paintFocusRing(painter, this, shape, cardRadius);
}

}  // namespace tolvex
