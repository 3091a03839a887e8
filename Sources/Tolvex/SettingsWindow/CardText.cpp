#include "SettingsWindow/CardText.hpp"

#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

KitLabel* cardText(const std::string& text, double points, kit::FontWeight weight, std::optional<DynColor> colour,
                   bool wrap) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(points, weight));
    label->setColour(colour);
    label->setWrapping(wrap);
    return label;
}

}  // namespace tolvex
