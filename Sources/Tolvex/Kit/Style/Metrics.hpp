#pragma once

#include <algorithm>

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

// DS family. A radius that is a capsule in aurora and indigo, else the graphite number.
inline double dsRadius(double graphite) { return Skins::capsules(Skins::current()) ? capsule : graphite; }
// One size of the DS buttons, segments and selects.
struct DSMeasures {
    double font, spacing, padding, height;
};
inline constexpr DSMeasures dsButtonSm{12, 6, 10, 28};
inline constexpr DSMeasures dsButtonMd{13, 8, 12, 32};
inline constexpr double dsButtonGraphiteRadius = 6;
inline constexpr double dsHoverSeconds = 0.12;
// A symbol beside a DS title: its square is the text's size, its line this many units of the 24-unit box.
inline constexpr double dsSymbolWeight = 2;
// The brightness step of primary and destructive buttons, added to each colour channel.
inline constexpr double dsPressedBrightness = -0.05;
inline constexpr double dsHoveredBrightness = 0.06;
// An icon button's symbol: 13 up to this side, 14 above it.
inline constexpr double dsIconButtonSmallSide = 28;
inline constexpr double dsLinkSpacing = 4;
inline constexpr double dsLinkPressedOpacity = 0.6;
inline constexpr double dsLinkHoveredOpacity = 0.8;
inline constexpr double dsDisabledOpacity = 0.4;
// The on/off controls' spring, and their switch and pill.
inline constexpr double dsOnOffResponse = 0.22;
inline constexpr double dsOnOffDamping = 0.85;
inline constexpr double dsSwitchWidth = 38;
inline constexpr double dsSwitchHeight = 22;
inline constexpr double dsSwitchKnob = 18;
inline constexpr double dsSwitchInset = 2;
inline constexpr double dsSwitchRowSpacing = 10;
inline constexpr double dsPillHeight = 26;
inline constexpr double dsPillLeading = 11;
inline constexpr double dsPillTrailing = 5;
inline constexpr double dsPillSpacing = 7;
inline constexpr double dsPillSwitchWidth = 26;
inline constexpr double dsPillSwitchHeight = 16;
inline constexpr double dsPillKnob = 12;
inline constexpr double dsCheckboxSide = 15;
inline constexpr double dsCheckboxSpacing = 6;
inline constexpr double dsCheckmarkSide = 9;
// The small DS pieces: key cap, spinner, progress bar and callout.
inline constexpr double kbdFont = 10;
inline constexpr double kbdPadding = 4;
inline constexpr double kbdMinimum = 20;
inline double kbdRadius() { return Skins::current() == Skin::graphite ? 4 : 6; }
inline constexpr double spinnerStrokeStart = 0.08;
inline constexpr double spinnerStrokeEnd = 0.8;
inline constexpr int spinnerTurnMilliseconds = 800;
inline double spinnerLineWidth(double size) { return std::max(size * 0.125, 1.5); }
inline constexpr double progressBarHeight = 4;
inline constexpr double progressBarSeconds = 0.2;
inline constexpr double calloutFont = 12;
inline constexpr double calloutSpacing = 8;
inline constexpr double calloutPadding = 10;
inline double calloutRadius() {
    switch (Skins::current()) {
        case Skin::aurora:
            return 12;
        case Skin::indigo:
            return 10;
        case Skin::graphite:
            return 6;
    }
    return 12;
}
// The segmented control: sizes by DSSize like buttons, the row's padding and radii by skin, and its glide.
inline constexpr DSMeasures dsSegmentSm{12, 6, 8, 24};
inline constexpr DSMeasures dsSegmentMd{13, 6, 12, 28};
inline double dsSegmentedPadding() { return Skins::current() == Skin::graphite ? 2 : 3; }
inline constexpr double dsSegmentedResponse = 0.25;
inline constexpr double dsSegmentedDamping = 0.9;
// The select: sizes by DSSize, its leading padding and the bordered md radius by skin.
inline constexpr DSMeasures dsSelectSm{12, 6, 9, 28};
inline constexpr DSMeasures dsSelectMd{13, 6, 9, 32};
inline constexpr double dsSelectVerticalPadding = 5;
inline constexpr double dsSelectMinSpacer = 4;
inline constexpr double dsSelectChevron = 9;
inline double dsSelectLeading() { return Skins::current() == Skin::aurora ? 12 : 10; }
inline double dsSelectMdRadius() {
    switch (Skins::current()) {
        case Skin::aurora:
            return 12;
        case Skin::indigo:
            return 10;
        case Skin::graphite:
            return 6;
    }
    return 12;
}
inline double dsCheckboxRadius() { return Skins::current() == Skin::graphite ? 3 : 5; }

// The keyboard's focus ring: an accent line just inside a control's shape, and a background line inside that which
// keeps the ring apart from an accent fill.
inline constexpr double focusRingWidth = 2;
inline constexpr double focusRingGap = 1;
// The share of a continuous slider's range that one arrow key moves it.
inline constexpr double dsSliderKeyShare = 0.05;

// The material of the backdrop behind skinned windows (the platform's "under window background").
inline constexpr int underWindowBackground = 21;

// The popup list's panel: its width and height limits, the room kept free of the screen's edges, and its gap to the
// widget it drops from.
namespace popup {
inline constexpr double minWidth = 200;
inline constexpr double maxWidth = 420;
inline constexpr double minHeight = 160;
inline constexpr double maxHeight = 440;
inline constexpr double roomMargin = 12;       // taken off the larger room before the height limits
inline constexpr double sideSlack = 8;         // room below must hold the content and this much more
inline constexpr double gap = 4;               // between the widget and the list
inline constexpr double edge = 4;              // kept free at the screen's edges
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
// The A dropdown: height, padding left and right, corner radius and font size.
inline constexpr double aDropdownHeight = 28;
inline constexpr double aDropdownPadding = 10;
inline constexpr double aDropdownRadius = 10;
inline constexpr double aDropdownFontSize = 13;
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
inline SkinRadii radii() { return SkinRadii::of(Skins::current()); }

}  // namespace tolvex::kit::metrics
