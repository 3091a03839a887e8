/*
 * Builds a QFont from the kit's size, weight and design, with the font families listed in order of
 * preference.
 */
#include "Kit/Style/Fonts.hpp"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tolvex::kit {

QFont font(double points, FontWeight weight, FontDesign design) {
    QFont font;
    if (design == FontDesign::monospaced) {
        font.setFamilies({QStringLiteral("DejaVu Sans Mono")});
        font.setStyleHint(QFont::Monospace);
    } else {
        // Qt tries the families from left to right; the style hint guides its choice when none is
        // installed.
        font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
    }
    // Halves round away from zero, so 11.5 becomes 12. The floor of 1 is needed because Qt rejects
    // pixel sizes of zero or less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    switch (weight) {
        case FontWeight::regular:
            font.setWeight(QFont::Normal);
            break;
        case FontWeight::medium:
            font.setWeight(QFont::Medium);
            break;
        case FontWeight::semibold:
            font.setWeight(QFont::DemiBold);
            break;
        case FontWeight::bold:
            font.setWeight(QFont::Bold);
            break;
    }
    return font;
}

}  // namespace tolvex::kit
