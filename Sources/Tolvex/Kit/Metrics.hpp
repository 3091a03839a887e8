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

// A text capsule of one size: its fixed height, the padding left and right of the label, the label's font size.
struct CapsuleSize {
    double height;
    double padding;
    double fontSize;
};
// A buttons by size s, m, l: primary ones (semibold), then secondary, danger and sel ones (medium).
inline constexpr CapsuleSize aButtonPrimary[3] = {{30, 14, 13}, {36, 18, 14}, {44, 24, 16}};
inline constexpr CapsuleSize aButtonOther[3] = {{28, 12, 12}, {34, 16, 13}, {42, 20, 14}};
// A chips by size s, m, l.
inline constexpr CapsuleSize aChip[3] = {{26, 10, 12}, {30, 12, 13}, {34, 14, 14}};
// An icon beside a label's text: its size above the font size, its stroke and the gap before the text.
inline constexpr double labelIconGrowth = 1;
inline constexpr double labelIconWeight = 1.8;
inline constexpr double labelIconGap = 6;

// Opacities of the A family's looks.
inline constexpr double aDisabledOpacity = 0.4;
inline constexpr double aPressedOpacity = 0.85;
inline constexpr double aChoiceDisabledOpacity = 0.45;  // toggles, segments and dropdowns

// A key cap: padding left and right, least width, height, corner radius, border of a cap on accent, gap between caps.
inline constexpr double keyCapPadding = 6;
inline constexpr double keyCapMinWidth = 20;
inline constexpr double keyCapHeight = 20;
inline constexpr double keyCapRadius = 5;
inline constexpr double keyCapRing = 1;
inline constexpr double keyCapGap = 3;
inline constexpr double keyCapsTextSize = 12;  // the caps of running text

// The A toggle: track, knob, its inset, the gap after the label, the slide.
inline constexpr double toggleTrackWidth = 38;
inline constexpr double toggleTrackHeight = 22;
inline constexpr double toggleKnob = 18;
inline constexpr double toggleKnobInset = 2;
inline constexpr double toggleLabelGap = 8;
inline constexpr double toggleSlideSeconds = 0.12;

// The A segmented control: the groove's padding, a segment's height, padding and font, its icon and icon gap.
inline constexpr double segGroovePadding = 3;
inline constexpr double segHeight = 26;
inline constexpr double segPadding = 12;
inline constexpr double segFontSize = 12;
inline constexpr double segIconSize = 14;
inline constexpr double segIconWeight = 1.8;
inline constexpr double segIconGap = 6;

// The A containers: the cards' corner radius, the group's divider, caption, pill, strip and hint.
inline constexpr double cardRadius = 14;
inline constexpr double groupDivider = 1;
inline constexpr double capFontSize = 11;
inline constexpr double capTracking = 0.66;
inline constexpr double pillDot = 7;
inline constexpr double pillGap = 6;
inline constexpr double pillFontSize = 12;
inline constexpr double pillPadding = 9;
inline constexpr double pillHeight = 22;
inline constexpr double stripGap = 12;
inline constexpr double stripIconSize = 18;
inline constexpr double stripIconWeight = 1.8;
inline constexpr double boxFontSize = 13;  // strips and hints
inline constexpr double boxLineSpacing = 3;
inline constexpr double stripPaddingY = 10;
inline constexpr double stripPaddingLeading = 14;
inline constexpr double stripPaddingTrailing = 12;
inline constexpr double hintPaddingX = 14;
inline constexpr double hintPaddingY = 12;
inline constexpr double howItLooksSize = 13;

// Key texts: the gaps of their flow and within a cap group.
inline constexpr double keysTextSpacing = 4;
inline constexpr double keysTextLineSpacing = 5;
inline constexpr double keysTextGroupGap = 1;

// The corrections text: font size and the extra space between lines.
inline constexpr double correctionsFontSize = 16;
inline constexpr double correctionsLineSpacing = 9;

// The alert: width, least height, padding, corner radius, spacings, the icon disc, the field and the button row.
inline constexpr double alertWidth = 420;
inline constexpr double alertMinHeight = 120;
inline constexpr double alertPadding = 20;
inline constexpr double alertRadius = 20;
inline constexpr double alertSpacing = 12;
inline constexpr double alertTextSpacing = 6;
inline constexpr double alertTitleSize = 16;
inline constexpr double alertMessageSize = 13;
inline constexpr double alertMessageLineSpacing = 2;
inline constexpr double alertIconFrame = 34;
inline constexpr double alertIconSize = 18;
inline constexpr double alertIconWeight = 1.8;
inline constexpr double alertFieldHeight = 36;
inline constexpr double alertFieldPadding = 12;
inline constexpr double alertFieldRadius = 10;
inline constexpr double alertFieldFontSize = 14;
inline constexpr double alertFieldFocusBorder = 1.5;
inline constexpr double alertButtonGap = 8;
inline constexpr double alertButtonsTop = 4;
// How far above the centre of its reference an alert sits, as a share of the reference's height.
inline constexpr double alertRaise = 0.08;

// The corner radii of the current skin.
inline SkinRadii radii() {
    return SkinRadii::of(Skins::current());
}

}  // namespace tolvex::kit::metrics
