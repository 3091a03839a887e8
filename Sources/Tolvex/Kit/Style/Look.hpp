#pragma once

#include <QColor>
#include <QPalette>

#include <optional>

#include "Kit/Style/DynColor.hpp"

class QWidget;

// What a kit widget inherits from the widgets around it: the appearance (forced on a widget, else its parent's,
// else the app's) and the foreground (set on a widget, else its parent's, else A::fg). The values sit in the
// dynamic properties "kitAppearance" and "kitForeground".
namespace tolvex::kit {

Appearance appearanceOf(const QWidget* widget);
// Forces the appearance of the widget and everything in it; none inherits again.
void forceAppearance(QWidget* widget, std::optional<Appearance> appearance);

DynColor foregroundOf(const QWidget* widget);
// Sets the foreground that the widget's kit text and icons take; none inherits again.
void setForeground(QWidget* widget, std::optional<DynColor> colour);

// The colour to paint with on this widget now: its appearance and the current skin.
QColor resolve(const DynColor& colour, const QWidget* widget);

// Makes a kit widget repaint and lay out again whenever the skin or an appearance changes.
void followTheme(QWidget* widget);

// A palette of the A tokens for plain Qt widgets inside kit controls (line edits, scroll areas), made now.
QPalette tokenPalette(Appearance appearance, Skin skin);
// Gives a plain widget the token palette of its appearance, now and after every skin or appearance change.
void followTokenPalette(QWidget* widget);

// The colour `amount` of the way from `from` to `to` (0…1), alpha included: what an animated colour shows between.
QColor mixed(const QColor& from, const QColor& to, double amount);

}  // namespace tolvex::kit
