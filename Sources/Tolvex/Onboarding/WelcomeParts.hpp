#pragma once

#include <QBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Kit/A/AButton.hpp"
#include "Kit/Style/DynColor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

class Localizer;

// The small pieces the welcome window's steps are built of.
namespace WelcomeParts {

using kit::FontWeight;
using Size = AButtonStyle::Size;
using Kind = AButtonStyle::Kind;

KitLabel* label(const std::string& text, double points, FontWeight weight = FontWeight::regular,
                std::optional<DynColor> colour = std::nullopt, bool wrapping = false);

// The layout without margins, its items `spacing` apart.
QBoxLayout* bare(QBoxLayout* layout, int spacing);

// Removes every item of the layout; its widgets go at the next turn of the event loop, out of sight at once.
void clear(QLayout* layout);

// A step's title, the window's heading, over its subtitle.
QWidget* heading(const std::string& title, const std::string& subtitle);

// An icon centred on a 36-point tile in soft.
QWidget* iconTile(const std::string& icon, DynColor colour);

// A small "Retry" button that runs `retry` while `context` lives.
QWidget* retryButton(const Localizer& t, QObject* context, const std::function<void()>& retry);

}  // namespace WelcomeParts

}  // namespace tolvex
