#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Skin.hpp"

// WCAG 2 contrast of the skins' text colours on the backgrounds they are drawn on.
namespace tolvex::SkinContrast {

// The opaque colour seen when a tone of one appearance is laid over `over` (white when none):
// each channel is over × (1 − alpha) + colour × alpha.
Rgb resolved(const SkinTone& tone, bool dark, std::optional<Rgb> over = std::nullopt);

// The relative luminance of a colour.
double luminance(Rgb colour);

// The contrast ratio of two colours, 1 to 21, in either order.
double ratio(Rgb first, Rgb second);

struct Entry {
    std::string what;  // e.g. "aurora light fg on the ground"
    double ratio = 0;
};

// The audit of one skin: 29 text-on-background pairs in light appearance, then the same 29 in dark.
std::vector<Entry> pairs(Skin skin);

}  // namespace tolvex::SkinContrast
