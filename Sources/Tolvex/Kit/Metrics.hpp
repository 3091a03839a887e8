#pragma once

#include "App/Skin.hpp"

// The numbers of the kit's drawings, in device-independent pixels; the sizes that differ by skin are read from the
// current skin each time they are used.
namespace tolvex::kit::metrics {

// ABackground's two glows: radius and vertical squeeze of the top-leading (indigo) and bottom-trailing (green) one.
inline constexpr double indigoGlowRadius = 540;
inline constexpr double indigoGlowScaleY = 0.6666666666666666;
inline constexpr double greenGlowRadius = 480;
inline constexpr double greenGlowScaleY = 0.75;

// The border of a bordered shape and of a pill.
inline constexpr double borderedLineWidth = 1;
inline constexpr double pillLineWidth = 1;

// A radius this large makes a capsule: shapes clamp it to half their shorter side.
inline constexpr double capsule = 100;

// The material of the backdrop behind skinned windows (the platform's "under window background").
inline constexpr int underWindowBackground = 21;

// The corner radii of the current skin.
inline SkinRadii radii() {
    return SkinRadii::of(Skins::current());
}

}  // namespace tolvex::kit::metrics
