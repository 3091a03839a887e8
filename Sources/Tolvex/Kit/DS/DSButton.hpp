#pragma once

#include <string>

#include "Kit/DS/DSHoverButton.hpp"
#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// The six looks and two sizes of the DS family.
enum class DSVariant { primary, secondary, ghost, danger, soft, destructive };
enum class DSSize { sm, md };

struct DSButtonStyle {
    DSVariant variant;
    DSSize size;
    bool fullWidth;
};

// A DS push button: a symbol and a title on one line, over a rounded fill of its variant's colour, in the current
// skin's shape. Hover eases its fill in while enabled; primary and destructive brighten instead, and darken while
// pressed. A disabled button draws at 0.4.
class DSButton : public DSHoverButton {
    Q_OBJECT

public:
    DSButton(DSButtonStyle style, std::string title, std::string symbol = {}, QWidget* parent = nullptr);

    void setButtonStyle(DSButtonStyle style);
    // A new title and symbol, as a button that confirms what it did shows for a while.
    void setLabel(std::string title, std::string symbol);
    const QString& title() const { return title_; }
    const std::string& symbol() const { return symbol_; }
    const DSButtonStyle& buttonStyle() const { return style_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The colours of a variant: its label's and its fill's, normally, with the pointer over it, and pressed
    // without it.
    struct Look {
        DynColor text, hoveredText, fill, hoveredFill, pressedFill;
        bool bordered;
    };
    static Look look(DSVariant variant);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();

    DSButtonStyle style_;
    QString title_;
    std::string symbol_;
};

}  // namespace tolvex
