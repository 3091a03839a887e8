#pragma once

#include <QAbstractButton>

#include <optional>

#include "Kit/A/CapsuleLabel.hpp"
#include "Kit/Style/DynColor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Metrics.hpp"

namespace tolvex {

// What the A family's capsule buttons share: a capsule around a CapsuleLabel, as high as its size says and as wide as
// the label with the padding on both sides (it may shrink to the padding alone). The label stays on one line, elided
// when the room is short; the capsule, padding included, is where a click counts. It takes the keyboard focus, shows
// the focus ring and is read by its title. Derived buttons say which size, weight, fill and colours they show now.
class ACapsuleButton : public QAbstractButton {
    Q_OBJECT

public:
    const CapsuleLabel& label() const { return label_; }
    void setLabel(CapsuleLabel label);

    // The opacity it draws at.
    virtual double opacity() const { return 1; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Starts without a label: a derived button sets its label in its own constructor, after saying how a screen
    // reader reads it, since a listening reader looks the button up, by the type it has then, once the title names it.
    explicit ACapsuleButton(QWidget* parent);

    virtual const kit::metrics::CapsuleSize& capsuleSize() const = 0;
    virtual kit::FontWeight labelWeight() const = 0;
    // The capsule's fill; none: the capsule is clear.
    virtual std::optional<DynColor> capsuleFill() const = 0;
    virtual DynColor labelTint() const = 0;

    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QFont labelFont() const;

    CapsuleLabel label_;
};

}  // namespace tolvex
