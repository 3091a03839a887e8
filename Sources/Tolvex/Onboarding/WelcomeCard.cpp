#include "Onboarding/WelcomeCard.hpp"

#include <QLayout>
#include <QPainter>

#include <optional>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"

namespace tolvex {

WelcomeCard::WelcomeCard(DynColor fill, double radius, QWidget* parent)
    : QAbstractButton(parent), fill_(fill), radius_(radius) {
    // A card fills its cell: as wide as its column, as tall as its row.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    kit::followTheme(this);
}

void WelcomeCard::select(bool selected, DynColor selectedFill) {
    setCheckable(true);
    setChecked(selected);
    if (selected) fill_ = selectedFill;
    selected_ = selected;
}

QSize WelcomeCard::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }

QSize WelcomeCard::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }

bool WelcomeCard::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }

int WelcomeCard::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : -1; }

void WelcomeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<QColor> border = selected_ ? std::optional(kit::resolve(A::accent, this)) : std::nullopt;
    RoundedGround::paint(painter, QRectF(rect()), kit::resolve(fill_, this), border, radius_, selected_ ? 2 : 0);
}

}  // namespace tolvex
