#pragma once

#include <QAbstractButton>

#include "Kit/A/CapsuleLabel.hpp"
#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// The look of the A family's text buttons: a capsule of a kind and a size, as wide as its label or as its container.
struct AButtonStyle {
    enum class Kind { primary, secondary, danger, sel };
    enum class Size { s, m, l };

    Kind kind = Kind::secondary;
    Size size = Size::m;
    bool fullWidth = false;

    bool operator==(const AButtonStyle&) const = default;
};

// A capsule button in an AButtonStyle. Its label stays on one line (elided when the room is short); the capsule,
// padding included, is where a click counts. Disabled it draws at 0.4, pressed at 0.85; there is no hover look.
class AButton : public QAbstractButton {
    Q_OBJECT

public:
    AButton(CapsuleLabel label, AButtonStyle style, QWidget* parent = nullptr);
    AButton(const std::string& title, AButtonStyle style, QWidget* parent = nullptr);

    const AButtonStyle& buttonStyle() const { return style_; }
    void setButtonStyle(AButtonStyle style);
    const CapsuleLabel& label() const { return label_; }
    void setLabel(CapsuleLabel label);

    // The colours of a kind: its label and its fill.
    static DynColor labelColour(AButtonStyle::Kind kind);
    static DynColor fillColour(AButtonStyle::Kind kind);
    // The opacity it draws at.
    double opacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QFont labelFont() const;
    void applySizePolicy();

    CapsuleLabel label_;
    AButtonStyle style_;
};

}  // namespace tolvex
