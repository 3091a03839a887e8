#pragma once

// The look of the app's open windows.
namespace tolvex::SkinWindows {

// Restyles every open window with the current skin. Stand-in: there is no window of the kit yet.
void restyleAll();

}  // namespace tolvex::SkinWindows
