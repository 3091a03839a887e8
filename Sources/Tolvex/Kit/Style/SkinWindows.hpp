#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "App/Skin.hpp"

namespace tolvex {

// A window that has something of its own to do after each restyle (the main window places its title-bar buttons).
class SkinStyled {
public:
    virtual ~SkinStyled() = default;
    virtual void skinStyled() = 0;
};

// The app's own windows in the look of the current skin: glass (the window paints nothing itself, its backdrop
// lays the tint) or opaque in the skin's bg. Main thread only.
namespace SkinWindows {

// Glass needs aurora, transparency not reduced, and a compositor to show it.
bool glass(Skin skin, bool reduceTransparency, bool compositor);
// The same for the current skin here. "Reduce transparency" has no desktop setting to read: it counts as on
// wherever glass is not available (no compositor, not on X).
bool glass();

// Gives the window the current skin's look; it is not registered.
void style(QWidget* window);
// Registers the window (once, moved to the end when it is adopted again) and styles it. Call it before the
// window's first show: under a compositor it makes the window translucent then, so a later switch to glass needs
// no new native window.
void adopt(QWidget* window);
// Styles every registered window that still exists, then tells every kit widget that the skin changed.
void restyleAll();

// The registered windows, in order; a window deleted since the last adopt or restyleAll is still listed, as null.
const std::vector<QPointer<QWidget>>& windows();

}  // namespace SkinWindows

}  // namespace tolvex
