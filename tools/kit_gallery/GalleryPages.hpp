#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Kit/Style/Appearance.hpp"

class QWidget;

namespace tolvex {

class KitContext;
class KitLabel;

// One page of the gallery: a family of kit controls.
struct GalleryPage {
    std::string name;
    std::function<QWidget*(KitContext& context)> build;
};

// Every page, in the gallery's order.
const std::vector<GalleryPage>& galleryPages();
// The page of that name; null when there is none.
const GalleryPage* galleryPage(const std::string& name);

// A section heading of a page.
KitLabel* galleryHeading(const std::string& text);

// A page of two sheets side by side, the light one first; `sheet` makes one in an appearance.
QWidget* lightAndDarkPage(const std::function<QWidget*(Appearance)>& sheet);

// The page of colours, backgrounds and the rounded, bordered and pill shapes.
QWidget* foundationPage(KitContext& context);
// The contact sheet of the named icons and the system symbols at three sizes, light and dark side by side.
QWidget* iconsPage(KitContext& context);
// The popup list open in each appearance, every kind of row, and buttons that open the real list.
QWidget* menusPage(KitContext& context);
// The DS family in every variant, size and state.
QWidget* dsPage(KitContext& context);
// The A family: buttons, chips, keys, toggles, segments, containers, corrections and key texts, alerts.
QWidget* aControlsPage(KitContext& context);

}  // namespace tolvex
