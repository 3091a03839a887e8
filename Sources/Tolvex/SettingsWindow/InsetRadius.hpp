#pragma once

#include "App/Skin.hpp"

namespace tolvex {

// The corner radius of the sunken boxes of the settings tabs (examples, prompt fields): a little tighter than a
// card's, 12 points under aurora, 10 under indigo and 6 under graphite.
inline double insetRadius(Skin skin) {
    switch (skin) {
        case Skin::indigo:
            return 10;
        case Skin::graphite:
            return 6;
        case Skin::aurora:
            break;
    }
    return 12;
}

}  // namespace tolvex
