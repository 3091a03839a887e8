#include "SettingsWindow/TabText.hpp"

#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

KitLabel* tabText(std::string text, int pixels, QFont::Weight weight, std::optional<DynColor> colour) {
    auto* label = new KitLabel(std::move(text));
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    label->setColour(colour);
    label->setWrapping(true);
    return label;
}

}  // namespace tolvex
