#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// A tinted box: a symbol in the tone's colour beside the caller's content, in 12-point `muted` text, on a ground of
// the tone at 0.08 with a border of it at 0.3, rounded by skin. The content takes all the width left.
class Callout : public QWidget {
    Q_OBJECT

public:
    enum class Tone { info, warning, danger, success };

    // No symbol: the tone's own. The content becomes the callout's child.
    Callout(Tone tone, std::optional<std::string> symbol, QWidget* content, QWidget* parent = nullptr);

    static DynColor toneColour(Tone tone);
    static std::string_view defaultSymbol(Tone tone);
    // The symbol shown.
    const std::string& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
    std::string symbol_;
    QPointer<QWidget> content_;
};

}  // namespace tolvex
