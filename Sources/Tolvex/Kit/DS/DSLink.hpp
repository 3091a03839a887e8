#pragma once

#include <string>

#include "Kit/DS/DSHoverButton.hpp"
#include "Kit/Style/DynColor.hpp"

namespace tolvex {

struct DSLinkStyle {
    DynColor color;
};

// A button drawn as a coloured text link: a symbol and a title 4 apart in the surrounding font, without padding or
// ground. It fades to 0.8 under the pointer, even when disabled, and to 0.6 while pressed.
class DSLink : public DSHoverButton {
    Q_OBJECT

public:
    DSLink(DSLinkStyle style, std::string title, std::string symbol = {}, QWidget* parent = nullptr);

    // A new title, as the interface language changes: it names the link to a reader too.
    void setTitle(const std::string& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSLinkStyle style_;
    QString title_;
    std::string symbol_;
};

}  // namespace tolvex
