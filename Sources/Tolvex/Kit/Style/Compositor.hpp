#pragma once

struct xcb_connection_t;

// Whether windows can let the desktop show through them. There is no blur anywhere: glass is a translucent window
// painted with a tint, which only a compositing manager shows as such (without one its clear pixels are black).
namespace tolvex::kit {

// Whether a compositing manager runs on an X screen: it owns the selection _NET_WM_CM_S<screen>.
bool compositorPresent(xcb_connection_t* connection, int screen);
// Whether the app runs on X (xcb) and a compositing manager runs on its screen; offscreen and elsewhere, no.
bool glassAvailable();

}  // namespace tolvex::kit
