#pragma once

#include <QColor>
#include <QRectF>

#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace tolvex::kit {

// The system symbols the interface names ("chevron.down", "checkmark.circle"), as path data in a 24-unit box drawn
// by the kit's own path reader. Names ending in ".fill" fill their closed outlines (even-odd, so inner marks stay
// open) and stroke the rest; the others are stroked like AIcon. Whoever meets a new name adds it here.
namespace Symbols {

struct Symbol {
    std::string name;
    std::string path;
    bool filled = false;
};

// Every symbol, made once on first use.
const std::vector<Symbol>& all();
// The symbol of that name; null for a name not in the table.
const Symbol* find(std::string_view name);
// Draws the symbol in the square `frame`; a name not in the table draws nothing.
void paint(QPainter& painter, const QRectF& frame, std::string_view name, double weight, const QColor& colour);

}  // namespace Symbols

}  // namespace tolvex::kit
