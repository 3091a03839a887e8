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

// The popup list's panel: its width and height limits, the room kept free of the screen's edges, and its gap to the
// widget it drops from.
namespace popup {
inline constexpr double minWidth = 200;
inline constexpr double maxWidth = 420;
inline constexpr double minHeight = 160;
inline constexpr double maxHeight = 440;
inline constexpr double roomMargin = 12;    // taken off the larger room before the height limits
inline constexpr double sideSlack = 8;      // room below must hold the content and this much more
inline constexpr double gap = 4;            // between the widget and the list
inline constexpr double edge = 4;           // kept free at the screen's edges
inline constexpr double noScreenGrowth = 600;  // the widget grown by this on every side stands in for a screen
}  // namespace popup

// The popup list's card and rows.
namespace popupList {
inline constexpr double fontSize = 13;
inline constexpr double radius = 12;
inline constexpr double borderWidth = 1;
inline constexpr double padding = 6;  // around the rows and around the search row's field
inline constexpr double searchHeight = 32;
inline constexpr double searchRadius = 9;
inline constexpr double searchPaddingX = 10;
inline constexpr double searchSpacing = 8;
inline constexpr double searchIconSize = 13;
inline constexpr double iconWeight = 1.8;
inline constexpr double headerFontSize = 11;
inline constexpr double headerTracking = 0.6;
inline constexpr double headerPaddingX = 10;
inline constexpr double headerPaddingTop = 8;
inline constexpr double headerPaddingBottom = 3;
inline constexpr double separatorHeight = 1;
inline constexpr double separatorPaddingY = 5;
inline constexpr double separatorPaddingX = 6;
inline constexpr double rowSpacing = 8;
inline constexpr double rowPaddingX = 8;
inline constexpr double rowPaddingY = 6;
inline constexpr double rowPaddingYWithDetail = 5;
inline constexpr double rowMinHeight = 30;
inline constexpr double rowRadius = 8;
inline constexpr double checkSize = 12;
inline constexpr double checkFrame = 14;
inline constexpr double flagFontSize = 15;
inline constexpr double symbolFrame = 16;
inline constexpr double symbolSize = 13;
inline constexpr double symbolWeight = 1.6;
inline constexpr double titleDetailSpacing = 1;
inline constexpr double detailFontSize = 11.5;
inline constexpr int maxLines = 2;  // of a title and of a detail
inline constexpr double disabledOpacity = 0.4;
inline constexpr double scrollIndicatorWidth = 10;
inline constexpr double scrollIndicatorThickness = 5;
}  // namespace popupList

// The corner radii of the current skin.
inline SkinRadii radii() {
    return SkinRadii::of(Skins::current());
}

}  // namespace tolvex::kit::metrics
