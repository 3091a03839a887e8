#pragma once

#include <QAbstractButton>

#include <optional>
#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// The look of the A family's round icon buttons: a circle `size` across; a ghost shows its circle only while
// pressed; `on` shows the switched-on look, ghost or not.
struct AIconButtonStyle {
    double size = 30;
    bool ghost = false;
    bool on = false;

    bool operator==(const AIconButtonStyle&) const = default;
};

// A round button around a named icon. The circle is where a click counts; disabled it draws at 0.4, and pressing
// changes only a ghost's circle. A screen reader reads its tooltip as its name, unless the caller sets one.
class AIconButton : public QAbstractButton {
    Q_OBJECT

public:
    AIconButton(std::string icon, double iconSize, AIconButtonStyle style, QWidget* parent = nullptr);

    const AIconButtonStyle& buttonStyle() const { return style_; }
    void setButtonStyle(AIconButtonStyle style);
    const std::string& iconName() const { return icon_; }
    void setIconName(std::string icon);
    void setIconSize(double size);

    // The icon's colour and the circle's fill (none: no circle) in a state.
    static DynColor iconColour(const AIconButtonStyle& style);
    static std::optional<DynColor> circleFill(const AIconButtonStyle& style, bool pressed);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QRectF circle() const;

    std::string icon_;
    double iconSize_;
    AIconButtonStyle style_;
};

}  // namespace tolvex
