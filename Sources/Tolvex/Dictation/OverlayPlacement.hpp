#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

// Where the dictation pill goes, in Qt's screen pixels (y grows downwards): centred near the top of the available
// area of the screen under the pointer, as wide as its phase asks.
namespace tolvex::OverlayPlacement {

inline constexpr double height = 80;
inline constexpr double topGap = 10;  // below the top of the available area
inline constexpr double previewWidth = 636;
inline constexpr double minWidth = 380;
inline constexpr double maxWidth = 636;
inline constexpr double errorWidth = 520;
inline constexpr double edgeRoom = 20;  // the pill never takes the last 20 pixels of the available width

struct Screen {
    QRectF frame;      // the whole screen
    QRectF available;  // without the panels
};

// What decides the width: the error phase is fixed, the recording phase with the live preview is widest, every
// other phase fits its content.
struct Sizing {
    bool error = false;
    bool previewWidth = false;
    double fittingWidth = 0;
};

// The screen whose frame holds the pointer (left and top edges in, right and bottom out), else the primary one;
// `screens` starts with the primary screen. None without screens.
std::optional<Screen> screenUnder(const std::vector<Screen>& screens, QPointF pointer);

// The pill's width on an available area of `availableWidth`.
double width(const Sizing& sizing, double availableWidth);

// The pill's frame; none without screens.
std::optional<QRectF> frame(const std::vector<Screen>& screens, QPointF pointer, const Sizing& sizing);

}  // namespace tolvex::OverlayPlacement
