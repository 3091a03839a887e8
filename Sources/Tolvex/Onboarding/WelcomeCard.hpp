#pragma once

#include <QAbstractButton>
#include <QLayout>
#include <QPainter>

#include <optional>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"

namespace tolvex {

// A rounded card in `fill`, with a border of `border` inside its edge while selected; clickable when the caller
// connects to it, and then announced as a checkable button.
class Card : public QAbstractButton {
public:
    Card(DynColor fill, double radius, QWidget* parent = nullptr)
        : QAbstractButton(parent), fill_(fill), radius_(radius) {
        // A card fills its cell: as wide as its column, as tall as its row.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        kit::followTheme(this);
    }
    void select(bool selected, DynColor selectedFill) {
        setCheckable(true);
        setChecked(selected);
        if (selected) fill_ = selectedFill;
        selected_ = selected;
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    // Wrapped texts inside make the card as tall as its width needs.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout() ? layout()->totalHeightForWidth(width) : -1; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const std::optional<QColor> border = selected_ ? std::optional(kit::resolve(A::accent, this)) : std::nullopt;
        RoundedGround::paint(painter, QRectF(rect()), kit::resolve(fill_, this), border, radius_, selected_ ? 2 : 0);
    }
    void nextCheckState() override {}

private:
    DynColor fill_;
    double radius_;
    bool selected_ = false;
};

}  // namespace tolvex
