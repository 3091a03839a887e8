/*
 * Builds an AssistantTab over the fixture's state and draft and checks how its cards, label and
 * switches follow the stored settings. Each test puts the settings it needs into the draft, then
 * builds the tab, then reads the result through test::usable, an anchored card or a switch found
 * by its title. Whether the cards can be used depends on both the draft and the credential, and a
 * change of the draft is what makes an open tab weigh them again.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/AssistantTab.hpp"
#include "Tolvex/SettingsWindow/TabFixture.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

class AssistantTabTest : public test::TabFixture {};

// Matches on the accessible name, so the title must be the translated text the switch carries, not
// its settings key. A miss records a failure without stopping the test and returns null, so
// callers assert on the result before using it.
DSSwitch* namedSwitch(QWidget& root, const std::string& title) {
    for (auto* toggle : root.findChildren<DSSwitch*>())
        if (toggle->accessibleName().toStdString() == title) return toggle;
    ADD_FAILURE() << "no switch " << title;
    return nullptr;
}

TEST_F(AssistantTabTest, EverythingBelowTheModelWaitsDimmedWhileTheModelCannotServe) {
    struct Row {
        const char* name;
        bool credential;
        SettingsMap stored;
        bool fits;
    };
    const std::vector<Row> rows{
        {"the local model, not downloaded", false, {{"assistProvider", "local"}}, false},
        {"the cloud without a credential falls back to the missing local model",
         false,
         {{"assistProvider", "cloud:tolvex"}},
         false},
        {"the cloud with a credential", true, {{"assistProvider", "cloud:tolvex"}}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        credential(row.credential);
        for (const auto& [key, value] : row.stored) draft->set(key, value);
        draft->set("enableGrammarFix", true);
        AssistantTab tab(state->ui(), state->models(), state->shared(), *draft);
        for (const char* card : {"assist.completion", "assist.proofread", "assist.prompt"})
            EXPECT_EQ(test::usable(tab, card), row.fits) << card;
        // The privacy card is the exception: it stays usable in each row, also where the three
        // cards above are dimmed.
        EXPECT_TRUE(test::usable(tab, "assist.privacy"));
        // The stored value of a dimmed switch is kept and shown.
        ASSERT_NE(namedSwitch(tab, text("settings.proofread")), nullptr);
        EXPECT_EQ(draft->value("enableGrammarFix"), json(true));
    }
}

TEST_F(AssistantTabTest, TheDimmingIsWeighedAgainAtEveryChangeOfTheDraft) {
    draft->set("assistProvider", "cloud:tolvex");
    AssistantTab tab(state->ui(), state->models(), state->shared(), *draft);
    EXPECT_FALSE(test::usable(tab, "assist.completion"));
    // With a credential the cloud serves, from the next change of the draft on.
    credential(true);
    // The key set here has no bearing on the provider. It serves to change the draft, which is the
    // moment the tab looks at the credential again.
    draft->set("enableGrammarFix", true);
    EXPECT_TRUE(test::usable(tab, "assist.completion"));
    EXPECT_TRUE(test::usable(tab, "assist.prompt"));
    credential(false);
    draft->set("assistProvider", "local");
    EXPECT_FALSE(test::usable(tab, "assist.proofread"));
}

TEST_F(AssistantTabTest, ThePromptsLabelCarriesTheGrammarHotkeyWhenThereIsOne) {
    struct Row {
        std::string hotkey, after;
    };
    // The hotkey is shown in its readable form, not as stored: "CommandOrControl+Shift+G" gives
    // "The correct hotkey (Ctrl+Shift+G)". An empty hotkey adds nothing, not even empty brackets.
    for (const Row& row :
         std::vector<Row>{{"", ""}, {"Alt+Space", " (Alt+Space)"}, {"CommandOrControl+Shift+G", " (Ctrl+Shift+G)"}}) {
        SCOPED_TRACE(row.hotkey);
        draft->set("grammarHotkey", row.hotkey);
        AssistantTab tab(state->ui(), state->models(), state->shared(), *draft);
        auto* card = test::anchored(tab, "assist.prompt");
        ASSERT_NE(card, nullptr);
        auto* label = card->findChild<KitLabel*>("field:label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "The correct hotkey" + row.after);
    }
}

TEST_F(AssistantTabTest, ACompletionStoredAsTextShowsOffAndSwitchingItOnStoresTheBoolean) {
    credential(true);
    draft->set("assistProvider", "cloud:tolvex");
    // A text is not a boolean, whatever it says, so "yes" reads as off. One flip therefore goes
    // from off to on and replaces the text with true.
    draft->set("enableNextWordPrediction", "yes");
    AssistantTab tab(state->ui(), state->models(), state->shared(), *draft);
    tab.resize(640, 900);
    tab.show();
    auto* toggle = namedSwitch(tab, text("settings.completion"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn());
    toggle->flip();
    EXPECT_EQ(draft->value("enableNextWordPrediction"), json(true));
}

}  // namespace
}  // namespace tolvex
