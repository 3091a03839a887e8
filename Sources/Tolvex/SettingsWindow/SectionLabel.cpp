#include "SettingsWindow/SectionLabel.hpp"

#include <QString>

#include "App/Skin.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

KitLabel* sectionLabel(const std::string& text, DynColor colour) {
    const bool graphite = Skins::current() == Skin::graphite;
    QFont font = kit::font(graphite ? 11 : 12, kit::FontWeight::semibold);
    if (graphite) font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    auto* label = new KitLabel(graphite ? QString::fromStdString(text).toUpper().toStdString() : text);
    label->setFont(font);
    label->setColour(colour);
    label->setHeading(true);
    return label;
}

}  // namespace tolvex
