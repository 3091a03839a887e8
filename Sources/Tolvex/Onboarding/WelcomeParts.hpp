#pragma once

#include <QBoxLayout>
#include <QWidget>

#include <optional>
#include <string>

#include "Kit/A/AButton.hpp"
#include "Kit/Style/DynColor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex::WelcomeParts {

using kit::FontWeight;
using Size = AButtonStyle::Size;
using Kind = AButtonStyle::Kind;

std::string name(ModelEngine engine);

KitLabel* label(const std::string& text, double points, FontWeight weight = FontWeight::regular,
                std::optional<DynColor> colour = std::nullopt, bool wrapping = false);

QBoxLayout* bare(QBoxLayout* layout, int spacing);

// Removes every item of the layout; its widgets go at the next turn of the event loop, out of sight at once.
void clear(QLayout* layout);

// An icon centred on a 36-point tile in soft.
QWidget* iconTile(const std::string& icon, DynColor colour);

}  // namespace tolvex::WelcomeParts
