#pragma once

namespace tolvex {

// The light or dark look of the app or of a part of a window.
enum class Appearance { light, dark };

}  // namespace tolvex
