#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "KeyDecision.hpp"

namespace tolvex::fieldwatch {
namespace {

constexpr Modifiers none{};
constexpr Modifiers shift{true, false, false, false};
constexpr Modifiers control{false, true, false, false};
constexpr Modifiers option{false, false, true, false};
constexpr Modifiers command{false, false, false, true};

constexpr KeySituation nothingShown{false, false, true};
constexpr KeySituation ghostInFront{true, false, true};
constexpr KeySituation ghostElsewhere{true, false, false};
constexpr KeySituation cardInFront{false, true, true};
constexpr KeySituation cardElsewhere{false, true, false};

struct KeyCase {
    const char* what;
    KeyKind kind;
    Modifiers modifiers;
    KeySituation situation;
    KeyAction action;
};

class KeyDecisions : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecisions, FollowTheOverlaysAndTheModifiers) {
    const auto& c = GetParam();
    EXPECT_EQ(decideKey(c.kind, c.modifiers, c.situation), c.action) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyDecisions,
    testing::Values(
        KeyCase{"a plain Tab accepts the ghost", KeyKind::tab, none, ghostInFront, KeyAction::acceptTab},
        KeyCase{"Shift-Tab is typing", KeyKind::tab, shift, ghostInFront, KeyAction::keystroke},
        KeyCase{"Alt-Tab is typing", KeyKind::tab, option, ghostInFront, KeyAction::keystroke},
        KeyCase{"Control-Tab hides the ghost", KeyKind::tab, control, ghostInFront, KeyAction::hideGhost},
        KeyCase{"Tab for another application is typing", KeyKind::tab, none, ghostElsewhere, KeyAction::keystroke},
        KeyCase{"Tab without a ghost is typing", KeyKind::tab, none, cardInFront, KeyAction::keystroke},
        KeyCase{"Escape dismisses the ghost", KeyKind::escape, none, ghostInFront, KeyAction::dismiss},
        KeyCase{"Escape with modifiers dismisses too", KeyKind::escape, control, ghostInFront, KeyAction::dismiss},
        KeyCase{"Escape dismisses the card", KeyKind::escape, none, cardInFront, KeyAction::dismiss},
        KeyCase{"Escape for a card elsewhere is typing", KeyKind::escape, none, cardElsewhere, KeyAction::keystroke},
        KeyCase{"Escape with nothing shown is typing", KeyKind::escape, none, nothingShown, KeyAction::keystroke},
        KeyCase{"a letter is typing", KeyKind::other, shift, ghostInFront, KeyAction::keystroke},
        KeyCase{"Super-C hides the ghost", KeyKind::other, command, ghostInFront, KeyAction::hideGhost},
        KeyCase{"Control-C without a ghost is nothing", KeyKind::other, control, cardInFront, KeyAction::none},
        KeyCase{"Super-V pastes", KeyKind::v, command, ghostInFront, KeyAction::keystroke},
        KeyCase{"Control-Z undoes", KeyKind::z, control, ghostInFront, KeyAction::keystroke},
        KeyCase{"Control-X cuts", KeyKind::x, control, nothingShown, KeyAction::keystroke},
        KeyCase{"Control-Backspace deletes", KeyKind::backspace, control, ghostInFront, KeyAction::keystroke}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Keysyms, TheWatchedKeysAreKnownByTheirUnshiftedKeysym) {
    EXPECT_EQ(keyKindOfKeysym(XK_Tab), KeyKind::tab);
    EXPECT_EQ(keyKindOfKeysym(XK_ISO_Left_Tab), KeyKind::tab);
    EXPECT_EQ(keyKindOfKeysym(XK_Escape), KeyKind::escape);
    EXPECT_EQ(keyKindOfKeysym(XK_BackSpace), KeyKind::backspace);
    EXPECT_EQ(keyKindOfKeysym(XK_z), KeyKind::z);
    EXPECT_EQ(keyKindOfKeysym(XK_X), KeyKind::x);
    EXPECT_EQ(keyKindOfKeysym(XK_v), KeyKind::v);
    EXPECT_EQ(keyKindOfKeysym(XK_c), KeyKind::other);
    EXPECT_EQ(keyKindOfKeysym(XK_Delete), KeyKind::other);
}

}  // namespace
}  // namespace tolvex::fieldwatch
