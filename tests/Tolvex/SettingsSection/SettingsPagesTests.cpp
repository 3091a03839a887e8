/*
 * Runs the translation and assistant pages of the settings over a real state: a test writes a
 * config, shows the page, works its controls and reads the config back. Some choices depend on
 * others, such as the source language on the target and the assistant's switches on a model that
 * can run, so the tables pair a config with what the page must then show. Controls are looked up
 * again after a write, as the page is rebuilt. Links are followed through the workspace's current
 * section or the list of opened subpages.
 */
#include <QGraphicsOpacityEffect>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Text/KitText.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "SettingsSection/InstructionLink.hpp"
#include "SettingsSection/SAssist.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SSource.hpp"
#include "SettingsSection/SToggle.hpp"
#include "SettingsSection/STranslate.hpp"
#include "State/SettingsDraft.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"

namespace tolvex::test {
namespace {

using SettingsPagesTest = SettingsPageFixture;

// Leaving automatic detection needs a definite source. It is English, unless the target is
// English, and then Russian: target de stores en, target en stores ru. With no target stored the
// result is en as well.
TEST_F(SettingsPagesTest, TurningTheAutomaticSourceOffStoresALanguageOtherThanTheTarget) {
    struct Row {
        const char* name;
        nlohmann::json config;
        const char* stored;
    };
    const std::vector<Row> rows{{"target en", {{"targetLanguage", "en"}}, "ru"},
                                {"target de", {{"targetLanguage", "de"}}, "en"},
                                {"no target", nlohmann::json::object(), "en"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.config);
        page<STranslate>(state->ui(), state->shared(), state->models(), state->workspace(), state->links(),
                         state->account());
        // No source stored reads as automatic.
        ASSERT_TRUE(toggle("s.tr.auto"));
        EXPECT_TRUE(toggle("s.tr.auto")->toggleSwitch()->isOn());
        flip("s.tr.auto");
        EXPECT_EQ(config()["sourceLanguage"], row.stored);
        EXPECT_FALSE(toggle("s.tr.auto")->toggleSwitch()->isOn());
        // Switching back stores the word auto; the key is not taken out of the config.
        flip("s.tr.auto");
        EXPECT_EQ(config()["sourceLanguage"], "auto");
    }
}

// The language translated from is offered exactly while it is not detected, shows the stored one and stores a pick.
TEST_F(SettingsPagesTest, TheSourceLanguageIsChosenOnlyWhileItIsNotDetected) {
    // The target language has a dropdown of the same type, so the source's is told apart by the
    // start of its accessible name. Null means that the choice is not offered.
    const auto fromDropdown = [this]() -> ADropdown<std::string>* {
        for (auto* dropdown : controls<ADropdown<std::string>>())
            if (nameOf(dropdown).toStdString().starts_with(state->ui().t()("s.tr.from"))) return dropdown;
        return nullptr;
    };
    struct Row {
        const char* name;
        nlohmann::json config;
        std::optional<std::string> shown;  // the language the choice shows; none: no choice
    };
    // An absent source and a stored auto both hide the choice. The Russian row names an English
    // target because a missing target falls back to Russian.
    const std::vector<Row> rows{{"nothing stored", nlohmann::json::object(), std::nullopt},
                                {"detected", {{"sourceLanguage", "auto"}}, std::nullopt},
                                {"French", {{"sourceLanguage", "fr"}}, "fr"},
                                {"Russian", {{"sourceLanguage", "ru"}, {"targetLanguage", "en"}}, "ru"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.config);
        page<STranslate>(state->ui(), state->shared(), state->models(), state->workspace(), state->links(),
                         state->account());
        ADropdown<std::string>* from = fromDropdown();
        // Checks both directions: a missing dropdown fails where a language is expected, and a
        // present one fails where none is.
        ASSERT_EQ(from != nullptr, row.shown.has_value());
        if (from) {
            EXPECT_EQ(from->title(), LanguageNames::inInterface(*row.shown, state->ui()));
        }
    }

    start({{"targetLanguage", "de"}});
    page<STranslate>(state->ui(), state->shared(), state->models(), state->workspace(), state->links(),
                     state->account());
    // With German as the target, turning detection off stores English, which the dropdown that now
    // appears must show.
    flip("s.tr.auto");
    ASSERT_TRUE(fromDropdown());
    EXPECT_EQ(fromDropdown()->title(), LanguageNames::inInterface("en", state->ui()));
    ASSERT_TRUE(pickInPopup(*fromDropdown(), LanguageNames::inInterface("es", state->ui())));
    EXPECT_EQ(config()["sourceLanguage"], "es");
    ASSERT_TRUE(fromDropdown());
    EXPECT_EQ(fromDropdown()->title(), LanguageNames::inInterface("es", state->ui()));
    // Picking a language leaves detection off; it comes back only with the flip below, which also
    // takes the dropdown away.
    EXPECT_FALSE(toggle("s.tr.auto")->toggleSwitch()->isOn());
    flip("s.tr.auto");
    EXPECT_EQ(config()["sourceLanguage"], "auto");
    EXPECT_FALSE(fromDropdown());
}

TEST_F(SettingsPagesTest, EachControlStoresItsKeyInItsOwnType) {
    // A number where a language code belongs and a text where a Boolean belongs.
    start({{"targetLanguage", 7}, {"recentLanguages", "yes"}});
    page<STranslate>(state->ui(), state->shared(), state->models(), state->workspace(), state->links(),
                     state->account());
    // Values of another type read as absent: the target shows the fallback, the switch off.
    auto dropdowns = controls<ADropdown<std::string>>();
    // One dropdown means the target's alone: no source is stored, so it counts as detected and its
    // choice is hidden.
    ASSERT_EQ(dropdowns.size(), 1U);
    EXPECT_EQ(dropdowns[0]->title(), LanguageNames::inInterface("ru", state->ui()));
    EXPECT_FALSE(toggle("ws.recentLanguages")->toggleSwitch()->isOn());

    flip("ws.recentLanguages");
    EXPECT_EQ(config()["recentLanguages"], true);
    // Looked up afresh, since the flip above had the page rebuilt and the pointers in dropdowns
    // may be stale.
    ASSERT_TRUE(pickInPopup(*controls<ADropdown<std::string>>()[0], LanguageNames::inInterface("de", state->ui())));
    EXPECT_EQ(config()["targetLanguage"], "de");

    // With a cloud credential the assistant's model can run: its switches are usable.
    CloudAccess::set(AppState::serviceURL(), std::optional<std::string>("pass"));
    window.reset();
    page<SAssist>(state->ui(), state->shared(), state->models(), state->workspace(), state->links(), state->account());
    for (const auto& [label, key] : std::vector<std::pair<std::string, std::string>>{
             {"s.as.check", "enableGrammarFix"}, {"s.as.words", "enableNextWordPrediction"}}) {
        // isEnabledTo also counts the parents below the window, so a switch inside a disabled
        // group is reported as disabled. The first half guards against a null toggle.
        ASSERT_TRUE(toggle(label) && toggle(label)->isEnabledTo(window.get())) << label;
        flip(label);
        EXPECT_EQ(config()[key], true) << key;
    }
    CloudAccess::set("", std::nullopt);
}

TEST_F(SettingsPagesTest, AStyleShowsItsOwnInstructionOnlyWhenItCountsAndOpensItsEditor) {
    start();
    const auto formal = EditablePrompt::forStyle(TranslationStyle::formal);
    const std::string builtIn = PromptSettings::builtIn(formal, state->shared());
    // Were the built-in text empty, the white-space row below would no longer differ from the row
    // with nothing stored.
    ASSERT_FALSE(builtIn.empty());
    struct Row {
        const char* name;
        std::string stored;
        bool own;
    };
    // A stored text counts as the user's own when something other than the built-in text is left
    // after trimming: an empty one and the built-in one with blank space around it both read as
    // built in.
    for (const auto& row : std::vector<Row>{{"none", "", false},
                                            {"the built-in text in white space", "\n  " + builtIn + " \n\n", false},
                                            {"a text of the user's", "Write like a lawyer.", true}}) {
        SCOPED_TRACE(row.name);
        // Set through the draft, so one state serves all rows; the page is then built anew to show
        // the change.
        draft->set("stylePrompts", nlohmann::json{{"formal", row.stored}});
        window.reset();
        page<STranslate>(state->ui(), state->shared(), state->models(), state->workspace(), state->links(),
                         state->account());
        InstructionLink* link = nullptr;
        // A screen reader hears which style's instruction the link opens, and whose it is.
        const auto named = state->ui().t()(
            "s.instructionOf", {{"what", InstructionLink::subject(state->ui(), formal)},
                                {"state", state->ui().t()(row.own ? "s.ownInstruction" : "s.builtInInstruction")}});
        // Looks for the full spoken name, so a link that names the wrong style or the wrong owner
        // of the text is not found and the assertion below fails.
        for (auto* found : controls<InstructionLink>())
            if (found->accessibleName().toStdString() == named && !link) link = found;
        ASSERT_TRUE(link);
        EXPECT_EQ(InstructionLink::own(state->shared(), *draft, formal), row.own);
    }
    // The formal style is the second row: its link opens the formal style's editor.
    opened.clear();
    controls<InstructionLink>()[1]->click();
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], SettingsSubpage::instruction(formal));
}

TEST_F(SettingsPagesTest, TheAssistantShowsItsHotkeysAndCannotBeUsedWithoutAModel) {
    // The assistant's provider is left at default, so the general provider, local, decides for it.
    start({{"inlineCheckHotkey", "Ctrl+Alt+J"},
           {"inlineCompleteHotkey", ""},
           {"assistProvider", "default"},
           {"apiProvider", "local"}});
    page<SAssist>(state->ui(), state->shared(), state->models(), state->workspace(), state->links(), state->account());
    std::vector<std::vector<std::string>> caps;
    for (auto* keys : controls<AKeys>()) caps.push_back(keys->keys());
    ASSERT_EQ(caps.size(), 3U);
    // The stored hotkey is cut at its plus signs, one cap for each part: Ctrl+Alt+J gives three.
    EXPECT_EQ(caps[0], (std::vector<std::string>{"Ctrl", "Alt", "J"}));
    EXPECT_TRUE(caps[1].empty());  // an empty hotkey shows no caps

    // No local model is downloaded and no cloud account is held: the two switches stay, faded and disabled.
    SToggle* check = toggle("s.as.check");
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isEnabledTo(window.get()));
    // Climbs from the switch to the nearest widget with a graphics effect, as the fading may sit
    // on a parent and not on the switch itself. Running out of parents leaves null, which the
    // assertion below catches.
    const QWidget* group = check;
    while (group && !group->graphicsEffect()) group = group->parentWidget();
    ASSERT_TRUE(group);
    EXPECT_DOUBLE_EQ(qobject_cast<const QGraphicsOpacityEffect*>(group->graphicsEffect())->opacity(), 0.45);
    // The assistant's own choice follows the general one: this computer.
    auto sources = controls<SSource>();
    ASSERT_EQ(sources.size(), 1U);
    EXPECT_FALSE(sources[0]->cloud());

    // The note's link leads to the hotkeys section.
    auto notes = controls<SNote>();
    // The last note is taken because the line that explains the greyed switches is an SNote too.
    ASSERT_FALSE(notes.empty());
    ASSERT_TRUE(notes.back()->linkButton());
    notes.back()->linkButton()->click();
    EXPECT_EQ(state->workspace().settings(), SettingsSection::hotkeys);
}

// Greyed, the switches say why and what makes them usable: in a line under them that leads to the models, in their
// tooltips and in what a screen reader reads of them. Usable, none of it.
TEST_F(SettingsPagesTest, GreyedAssistantSwitchesSayWhyAndWhatEnablesThem) {
    struct Case {
        const char* name;
        const char* language;
        nlohmann::json config;
        bool credential;
        // The key of the text that gives the reason; none when the switches are usable.
        std::optional<std::string> reason;
    };
    const std::vector<Case> cases{
        {"no offline model", "en", {{"assistProvider", "local"}, {"apiProvider", "local"}}, false, "s.as.offDownload"},
        {"cloud without sign-in", "ru", {{"assistProvider", "cloud:tolvex"}}, false, "s.as.offCloud"},
        {"cloud signed in", "en", {{"assistProvider", "cloud:tolvex"}}, true, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Must come before start, which makes the state whose texts are compared below.
        switches({{"TOLVEX_UI_LANGUAGE", row.language}});
        start(row.config);
        // Written for every case, also with no credential, so that nothing carries over from the
        // case before. It has to precede the page, which shows the switches according to it.
        CloudAccess::set(AppState::serviceURL(), row.credential ? std::optional<std::string>("pass") : std::nullopt);
        page<SAssist>(state->ui(), state->shared(), state->models(), state->workspace(), state->links(),
                      state->account());
        // With no reason this is empty, so the same comparisons below also prove that a usable
        // switch has neither a description nor a tooltip.
        const std::string why = row.reason ? state->ui().t()(*row.reason) : "";
        for (const char* label : {"s.as.check", "s.as.words"}) {
            SToggle* found = toggle(label);
            ASSERT_TRUE(found) << label;
            EXPECT_EQ(found->isEnabledTo(window.get()), !row.reason) << label;
            EXPECT_EQ(found->toggleSwitch()->accessibleDescription().toStdString(), why) << label;
            EXPECT_EQ(kit::plainToolTip(*found->toggleSwitch()).toStdString(), why) << label;
        }
        QWidget* line = window->findChild<QWidget*>("assist.why");
        ASSERT_EQ(line != nullptr, row.reason.has_value());
        // A usable assistant has no such line, so there is nothing more to check for that case.
        if (!line) continue;
        auto* note = qobject_cast<SNote*>(line);
        ASSERT_TRUE(note && note->linkButton());
        // rfind with position 0 can match only at the very start, so this asks whether the line
        // begins with the reason; the words of the link may follow it.
        EXPECT_EQ(note->textView()->document().toPlainText().toStdString().rfind(why, 0), 0u);
        // The line is not faded with the switches.
        for (const QWidget* up = note; up; up = up->parentWidget()) EXPECT_FALSE(up->graphicsEffect());
        note->linkButton()->click();
        // Both reasons, the missing download and the missing sign-in, lead to the same section.
        EXPECT_EQ(state->workspace().settings(), SettingsSection::models);
    }
}

}  // namespace
}  // namespace tolvex::test
