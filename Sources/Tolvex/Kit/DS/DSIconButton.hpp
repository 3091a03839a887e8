#pragma once

#include <string>

#include "Kit/DS/DSHoverButton.hpp"

namespace tolvex {

struct DSIconButtonStyle {
    double size;  // the side of the square
    bool active;  // shown switched on
};

// A square DS button for a lone symbol: a circle in aurora and indigo, rounded in graphite. Active, it shows the
// accent on accentSoft whatever the pointer does; otherwise hover and press show a sunken fill. A screen reader reads
// its tooltip as its name, unless the caller sets one.
class DSIconButton : public DSHoverButton {
    Q_OBJECT

public:
    DSIconButton(DSIconButtonStyle style, std::string symbol, QWidget* parent = nullptr);

    void setButtonStyle(DSIconButtonStyle style);
    const DSIconButtonStyle& buttonStyle() const { return style_; }
    const std::string& symbol() const { return symbol_; }
    // The side of the symbol's square: 13 up to a side of 28, 14 above.
    double symbolSize() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSIconButtonStyle style_;
    std::string symbol_;
};

}  // namespace tolvex
