#include <gtest/gtest.h>

#include <set>

#include "Desktop/Hotkey.hpp"
#include "Localization/Localizer.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {

void PrintTo(const Hotkey& hotkey, std::ostream* out) {
    *out << "{" << hotkey.keyCode << ", " << hotkey.modifiers << "}";
}

namespace {

using Recorded = Hotkey::Recorded;

// The shipped texts in one interface language.
Localizer shippedIn(UILanguage language) {
    const SharedData data(SharedData::resourceFile());
    return Localizer(data.texts(), language);
}

// Every key code of the table, in code order.
std::vector<std::uint32_t> tableCodes() {
    std::vector<std::uint32_t> codes;
    for (std::uint32_t code = 0; code < 256; ++code)
        if (Hotkey::keyName(code)) codes.push_back(code);
    return codes;
}

TEST(Hotkey, AcceleratorTextsParse) {
    struct Case {
        std::string text;
        std::optional<Hotkey> hotkey;
    };
    for (const auto& [text, hotkey] : {
             Case{"CommandOrControl+Shift+K", Hotkey{40, 768}},
             Case{"cmd + shift + k", Hotkey{40, 768}},
             Case{"Shift+K+Cmd", Hotkey{40, 768}},
             Case{"Ctrl+Alt+Space", Hotkey{49, 6144}},
             Case{"K", Hotkey{40, 0}},
             Case{"F5", Hotkey{96, 0}},
             Case{"Super+K", Hotkey{40, Hotkey::super}},
             Case{"META+shift+f13", Hotkey{105, Hotkey::super | Hotkey::shift}},
             Case{"CmdOrCtrl+\t num5 ", Hotkey{87, Hotkey::cmd}},
             Case{"Control+`", Hotkey{50, Hotkey::control}},
             Case{"Option+\\", Hotkey{42, Hotkey::option}},
             Case{"Cmd++K", Hotkey{40, Hotkey::cmd}},  // an empty part is dropped
             Case{"Shift+Shift+Enter", Hotkey{76, Hotkey::shift}},
             Case{"Cmd+K+L", std::nullopt},  // two keys
             Case{"Cmd+", std::nullopt},
             Case{"Cmd+Shift", std::nullopt},  // no key
             Case{"Cmd+Plus", std::nullopt},
             Case{"Cmd+Ж", std::nullopt},
             Case{"", std::nullopt},
             Case{"+", std::nullopt},
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Hotkey::parse(text), hotkey);
    }
}

TEST(Hotkey, RecordedKeysBecomeAcceleratorTexts) {
    struct Case {
        std::uint32_t code, modifiers;
        Recorded recorded;
    };
    for (const auto& [code, modifiers, recorded] : {
             Case{40, Hotkey::cmd | Hotkey::shift, Recorded::hotkey("CommandOrControl+Shift+K")},
             Case{40, Hotkey::shift, Recorded::needsModifier()},
             Case{40, 0, Recorded::needsModifier()},
             Case{40, Hotkey::super, Recorded::hotkey("Super+K")},
             Case{96, 0, Recorded::hotkey("F5")},
             Case{96, Hotkey::shift, Recorded::hotkey("Shift+F5")},
             Case{105, Hotkey::shift | Hotkey::super, Recorded::hotkey("Shift+Super+F13")},
             Case{53, 0, Recorded::unsupported()},
             Case{53, Hotkey::cmd | Hotkey::option, Recorded::unsupported()},
             Case{10, Hotkey::cmd, Recorded::unsupported()},
             Case{87, Hotkey::control, Recorded::hotkey("Control+num5")},
             Case{49, Hotkey::option, Recorded::hotkey("Alt+Space")},
             Case{40, Hotkey::cmd | Hotkey::control | Hotkey::option | Hotkey::shift | Hotkey::super,
                  Recorded::hotkey("CommandOrControl+Control+Alt+Shift+Super+K")},
         }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Hotkey::record(code, modifiers), recorded);
    }
    EXPECT_EQ(Hotkey::parse("Control+num5"), (Hotkey{87, Hotkey::control}));
}

TEST(Hotkey, EveryRecordedKeyButEscapeParsesBack) {
    const auto codes = tableCodes();
    EXPECT_EQ(codes.size(), 92u);
    for (const auto code : codes) {
        const bool functionKey = Hotkey::keyName(code)->starts_with("F") && Hotkey::keyName(code)->size() > 1;
        for (const std::uint32_t modifiers :
             {Hotkey::cmd, Hotkey::control | Hotkey::shift, Hotkey::option, Hotkey::super,
              Hotkey::cmd | Hotkey::option | Hotkey::shift | Hotkey::super, functionKey ? 0u : Hotkey::cmd}) {
            SCOPED_TRACE(*Hotkey::keyName(code) + " " + std::to_string(modifiers));
            const auto recorded = Hotkey::record(code, modifiers);
            if (code == 53) {
                EXPECT_EQ(recorded, Recorded::unsupported());
                continue;
            }
            ASSERT_EQ(recorded.kind, Recorded::Kind::hotkey);
            EXPECT_EQ(Hotkey::parse(recorded.accelerator), (Hotkey{code, modifiers}));
        }
    }
}

TEST(Hotkey, KeycapsUseTheDesktopsModifierNames) {
    using Caps = std::vector<std::string>;
    struct Case {
        std::string text;
        Caps caps;
    };
    const Localizer english = shippedIn(UILanguage::en);
    for (const auto& [text, caps] : {
             Case{"CommandOrControl+Shift+K", {"Ctrl", "Shift", "K"}},
             Case{"Control+Shift+K", {"Ctrl", "Shift", "K"}},  // the same key as Command here
             Case{"Control+Alt+Up", {"Ctrl", "Alt", "↑"}},
             Case{"Cmd+space", {"Ctrl", "space"}},  // symbols by exact name; only one-character keys upper-cased
             Case{"Shift+Escape", {"Shift", "Escape"}},
             Case{"meta+Shift+Alt+super+k", {"Alt", "Shift", "Super", "K"}},
             Case{"Alt+ж", {"Alt", "Ж"}},
             Case{"Cmd+Plus", {"Ctrl", "Plus"}},  // no hotkey, still caps
             Case{"Cmd+K+L", {"Ctrl", "L"}},      // a later key replaces an earlier one
             Case{"F5", {"F5"}},
             Case{"", {}},
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Hotkey::keycaps(text, english), caps);
    }
}

// A key whose cap is a word reads in the interface language; symbols, letters and the modifiers printed on the keys
// read alike in every language, and the stored text a key records is the same whatever the language.
TEST(Hotkey, KeycapsNameKeysInTheInterfaceLanguage) {
    using Caps = std::vector<std::string>;
    struct Case {
        std::string text;
        Caps english, russian;
    };
    const Localizer english = shippedIn(UILanguage::en);
    const Localizer russian = shippedIn(UILanguage::ru);
    const Localizer noTexts(UITexts{}, UILanguage::ru);
    for (const auto& [text, inEnglish, inRussian] : {
             Case{"CommandOrControl+Shift+Space", {"Ctrl", "Shift", "Space"}, {"Ctrl", "Shift", "Пробел"}},
             Case{"Shift+Escape", {"Shift", "Escape"}, {"Shift", "Esc"}},
             Case{"Alt+num5", {"Alt", "num5"}, {"Alt", "Num 5"}}, Case{"Ctrl+Return", {"Ctrl", "↩"}, {"Ctrl", "↩"}},
             Case{"Alt+F5", {"Alt", "F5"}, {"Alt", "F5"}}, Case{"Super+k", {"Super", "K"}, {"Super", "K"}},
             Case{"Cmd+space", {"Ctrl", "space"}, {"Ctrl", "space"}},  // by exact name, as the symbols
             Case{"Alt+num12", {"Alt", "num12"}, {"Alt", "num12"}},    // no key of the keypad
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Hotkey::keycaps(text, english), inEnglish);
        EXPECT_EQ(Hotkey::keycaps(text, russian), inRussian);
        // Without the texts, as the keys are written.
        EXPECT_EQ(Hotkey::keycaps(text, noTexts), inEnglish);
    }
    EXPECT_EQ(Hotkey::record(49, Hotkey::cmd), Recorded::hotkey("CommandOrControl+Space"));
    EXPECT_EQ(Hotkey::parse("CommandOrControl+Space"), (Hotkey{49, Hotkey::cmd}));
}

TEST(Hotkey, KeysHaveTheirX11KeyCodesByPlace) {
    struct Case {
        std::string text;
        Hotkey::X11Key key;
    };
    for (const auto& [text, key] : {
             Case{"A", {38, 0}},
             Case{"Enter", {104, 0}},  // the keypad's
             Case{"Return", {36, 0}},
             Case{"F13", {191, 0}},
             Case{"Space", {65, 0}},
             Case{"\\", {51, 0}},
             Case{"num5", {84, 0}},
             Case{"CommandOrControl+K", {45, Hotkey::x11Control}},
             Case{"Control+K", {45, Hotkey::x11Control}},
             Case{"Cmd+Control+K", {45, Hotkey::x11Control}},
             Case{"Alt+Shift+Super+Left", {113, Hotkey::x11Alt | Hotkey::x11Shift | Hotkey::x11Super}},
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Hotkey::parse(text)->x11(), key);
    }
    EXPECT_EQ((Hotkey{10, 0}.x11()), std::nullopt);
}

TEST(Hotkey, EveryKeyConvertsToItsX11KeyCodeAndBack) {
    std::set<std::uint32_t> keycodes;
    for (const auto code : tableCodes()) {
        const auto key = Hotkey{code, Hotkey::cmd | Hotkey::shift}.x11();
        ASSERT_TRUE(key);
        keycodes.insert(key->keycode);
        EXPECT_EQ(Hotkey::fromX11(key->keycode, key->state), (Hotkey{code, Hotkey::cmd | Hotkey::shift}));
    }
    EXPECT_EQ(keycodes.size(), 92u);
}

TEST(Hotkey, PressedX11ModifiersReadAsHotkeyBits) {
    struct Case {
        std::uint32_t state, modifiers;
    };
    for (const auto& [state, modifiers] : {
             Case{Hotkey::x11Control, Hotkey::cmd},  // a pressed Ctrl is Command
             Case{Hotkey::x11Alt, Hotkey::option},
             Case{Hotkey::x11Super | Hotkey::x11Shift, Hotkey::super | Hotkey::shift},
             Case{2 | 16 | 128, 0},  // Caps Lock, Num Lock and AltGr are left out
         }) {
        EXPECT_EQ(Hotkey::fromX11(38, state), (Hotkey{0, modifiers}));
    }
    EXPECT_EQ(Hotkey::fromX11(9, 0), (Hotkey{53, 0}));                 // Escape
    EXPECT_EQ(Hotkey::fromX11(37, Hotkey::x11Control), std::nullopt);  // the left Ctrl key itself
    EXPECT_EQ(Hotkey::record(Hotkey::fromX11(45, Hotkey::x11Control)->keyCode, Hotkey::cmd),
              Recorded::hotkey("CommandOrControl+K"));
}

}  // namespace
}  // namespace tolvex
