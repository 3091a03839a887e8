/*
 * Compares how text, number and list settings read in different places when config.json holds
 * good, odd or no values. In the table-driven test and the one on extra languages, each reader
 * turns what it shows or uses into one common string, and the first reader's answer is the
 * standard for the rest, so no expected value is written down. The recent targets are compared
 * between the translate page, the store and the draft. The last test alone fixes exact values, for
 * shipped defaults and for names that do not count. In each test the app state has to be started
 * before a reader runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Dictation/DictationContext.hpp"
#include "Dictation/DictationRecognition.hpp"
#include "InterpreterKit/InterpreterActions.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "Onboarding/WelcomeLanguages.hpp"
#include "PageKit/SDictation.hpp"
#include "Pages/DictationPanel.hpp"
#include "Settings/SettingsLists.hpp"
#include "Settings/SettingsNumbers.hpp"
#include "Settings/SettingsTexts.hpp"
#include "SettingsSection/SAppearance.hpp"
#include "SettingsSection/SInterpreter.hpp"
#include "SettingsWindow/AppearanceTab.hpp"
#include "SettingsWindow/InterpreterTab.hpp"
#include "State/AppState.hpp"
#include "Teleprompter/TeleprompterFocus.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"

namespace tolvex::test {
namespace {

using json = nlohmann::json;

// Strings show with their quotes and lists as JSON, so 3, "fast" and [] can be told apart in a
// failure.
std::string storedValueText(const std::optional<json>& stored) { return stored ? stored->dump() : "absent"; }

// The first decimal number in a text ("Gap between phrases: 0.25 s" → 0.25); NaN without one.
double firstNumber(const std::string& text) {
    std::smatch found;
    // Built once and kept for later calls. The pattern has no sign, so a leading minus is not part
    // of the match, and the fraction needs a digit after the point: "5. " gives 5.
    static const std::regex number("[0-9]+(\\.[0-9]+)?");
    return std::regex_search(text, found, number) ? std::stod(found.str()) : std::nan("");
}

// The readers below take the fixture by reference before it is defined, and the fixture in turn
// returns rows, so one of the two types has to be declared ahead.
class SettingsValuesTest;

// A text or number setting, the odd forms it is stored in, and its readers: each gives what it shows or uses, put in
// one common form (a code, a rate, milliseconds, a percentage) so that they can be compared.
struct ValueReaders {
    std::string key;
    std::vector<std::optional<json>> forms;
    // The first entry is the reader the others are measured against, so the list must not be empty
    // and its order matters. Put the code that acts on the setting first and the pages after it.
    std::vector<std::pair<const char*, std::function<std::string(SettingsValuesTest&)>>> readers;
    json more = json::object();  // what else the readers need stored
};

class SettingsValuesTest : public SettingsPageFixture {
protected:
    static std::vector<ValueReaders> valueReaders();

    void startWith(const std::string& key, const std::optional<json>& stored, const json& more) {
        json config = more;
        // An absent form writes no key at all, so what is read then comes from the defaults.
        if (stored) config[key] = *stored;
        start(config);
    }
    std::string text(const std::string& key) const { return state->ui().t()(key); }
    // The title of the section page's dropdown whose spoken name starts with the text of `key`.
    template <class Page, class... Roles>
    std::string sectionChoice(const std::string& key, Roles&... roles) {
        page<Page>(roles...);
        // The colon is part of the match, so a control whose name merely begins with the same
        // words is not taken: "Gap: " does not match "Gap between phrases: 0.25 s".
        const std::string name = text(key) + ": ";
        for (auto* found : controls<ADropdownBase>())
            if (nameOf(found).toStdString().starts_with(name)) return found->title();
        // The answer names the key that was not found. It stays a plain string, so it passes
        // through the same conversions as a real title.
        return "<no " + key + ">";
    }
    // The label of the settings window tab's field anchored `anchor`.
    template <class Tab, class... Extra>
    std::string tabLabel(const char* anchor, Extra... extra) {
        auto* tab = shown(
            new Tab(state->ui(), state->models(), state->settings(), state->shared(), state->links(), *draft, extra...),
            720);
        // The anchor is the field's object name, and the label is then searched for inside that
        // field only, since the name "field:label" says nothing about which field it belongs to.
        auto* field = tab->template findChild<QWidget*>(anchor);
        auto* label = field ? field->template findChild<KitLabel*>("field:label") : nullptr;
        return label ? label->text() : std::string("<no ") + anchor + ">";
    }
    // The tempo in one form: "auto", else the rate to one decimal.
    std::string tempo(const std::string& shown) const {
        // The automatic text is recognised as a whole before a number is looked for.
        if (shown == text("ws.tempoAuto")) return "auto";
        // A shown 1.24 becomes 12.4, then 12, then 1.2, and prints as "1.200000". A text without
        // digits gives NaN, which prints as no rate and so fails the comparison.
        return std::to_string(std::round(firstNumber(shown) * 10) / 10);
    }
    static std::string tempoOf(double shownTempo) {
        // Zero and negative tempos mean automatic here. Other values are moved to the nearest
        // fixed rate, so that the acting side can be compared with pages that show a rate.
        if (shownTempo <= 0) return "auto";
        return std::to_string(InterpreterActions::nearest(InterpreterActions::fixedRates(), shownTempo));
    }
    // Rounds instead of cutting, because scaled fractions can fall just short: 0.29 * 100 is
    // 28.999999999999996 in a double and would be cut to 28.
    static std::string whole(double value) { return std::to_string(std::lround(value)); }
};

// The forms are chosen per setting and no outcome is noted beside them: a row demands that its
// readers agree, not which value they agree on. Each reader therefore has to end in the same unit
// and format as the first one of its row.
std::vector<ValueReaders> SettingsValuesTest::valueReaders() {
    using T = SettingsValuesTest;
    // Shared by the tempo and gap rows, which are read with the interpreter's voice stored as on;
    // the pause row does without it.
    const json speaking{{"interpreterTtsEnabled", true}};
    return {
        {"interpreterTtsRate",
         {json(0), json(-1), json(1.2), json(5), json("fast"), json(true), std::nullopt},
         {{"the interpreter",
           [](T& t) {
               // Takes the number as the store reads it, then the tempo shown for it, then the
               // common form, so "fast" and true go through the same path as 1.2.
               return tempoOf(InterpreterActions::shownTempo(
                   t.state->settings().store().number(SettingsKeys::interpreterTtsRate)));
           }},
          {"Settings → Interpreter",
           [](T& t) {
               return t.tempo(t.sectionChoice<SInterpreter>(
                   "s.in.tempo", t.state->ui(), t.state->shared(), t.state->settings(), t.state->models(),
                   t.state->workspace(), t.state->links(), t.state->account()));
           }},
          {"the interpreter tab",
           [](T& t) {
               // Built by hand and not through tabLabel, because the tempo is read from the select
               // inside the field and not from the field's label.
               auto* tab = t.shown(new InterpreterTab(t.state->ui(), t.state->models(), t.state->settings(),
                                                      t.state->shared(), t.state->links(), *t.draft, [] {}),
                                   720);
               auto* field = tab->findChild<QWidget*>("interp.rate");
               auto* select = field ? field->findChild<DSSelectBase*>() : nullptr;
               return select ? t.tempo(select->shownText()) : std::string("<no tempo>");
           }}},
         speaking},
        {"interpreterTtsGapMs",
         {json(1000), json(5000), json(-40), json("long"), json(true), std::nullopt},
         {{"the interpreter's voice",
           [](T& t) { return whole(InterpreterActions::gapMs(t.state->settings().store())); }},
          {"Settings → Interpreter",
           [](T& t) {
               // The page shows seconds while the setting is in milliseconds: a title with 0.25
               // gives 250, the form of the first reader.
               return whole(firstNumber(t.sectionChoice<SInterpreter>(
                                "s.in.gap", t.state->ui(), t.state->shared(), t.state->settings(), t.state->models(),
                                t.state->workspace(), t.state->links(), t.state->account())) *
                            1000);
           }},
          {"the interpreter tab",
           [](T& t) { return whole(firstNumber(t.tabLabel<InterpreterTab>("interp.gap", [] {})) * 1000); }}},
         speaking},
        {"interpreterPauseMs",
         {json(1500), json(-5), json("long"), json(true), std::nullopt},
         {{"the interpreter's phrase end",
           [](T& t) { return whole(t.state->settings().store().number(SettingsKeys::interpreterPauseMs)); }},
          {"Settings → Interpreter",
           [](T& t) {
               return whole(firstNumber(t.sectionChoice<SInterpreter>(
                                "s.in.pause", t.state->ui(), t.state->shared(), t.state->settings(), t.state->models(),
                                t.state->workspace(), t.state->links(), t.state->account())) *
                            1000);
           }},
          {"the interpreter tab",
           [](T& t) { return whole(firstNumber(t.tabLabel<InterpreterTab>("interp.pause", [] {})) * 1000); }}}},
        {"hudOpacity",
         {json(0.5), json(1.7), json(-1), json("half"), json(true), std::nullopt},
         {{"the quick panel",
           [](T& t) { return whole(t.state->settings().store().number(SettingsKeys::hudOpacity) * 100); }},
          {"Settings → Appearance",
           [](T& t) {
               // The title already holds a percentage, so it is not scaled, while the first reader
               // multiplies the store's fraction: 0.5 there and 50 here both end as "50".
               return whole(firstNumber(
                   t.sectionChoice<SAppearance>("s.ap.hud", t.state->ui(), t.state->settings(), t.state->shared())));
           }},
          {"the appearance tab",
           [](T& t) { return std::to_string(AppearanceTab::percent(*t.draft, SettingsKeys::hudOpacity)); }}}},
        {"teleprompterFontSize",
         {json(30), json(100), json(2), json("big"), json(false), std::nullopt},
         {{"the teleprompter", [](T& t) { return whole(TeleprompterFocus::fontSize(t.state->settings().store())); }},
          {"the settings draft", [](T& t) { return whole(t.draft->number(SettingsKeys::teleprompterFontSize)); }}}},
        {"targetLanguage",
         {json("de"), json(""), json(3), std::nullopt},
         {{"the translations", [](T& t) { return t.state->settings().targetLanguage(); }},
          {"Settings → Translation", [](T& t) { return t.draft->text(SettingsKeys::targetLanguage); }}}},
        {"interpreterTargetLang",
         {json("de"), json(""), json(3), std::nullopt},
         {{"the interpreter",
           [](T& t) { return t.state->settings().store().text(SettingsKeys::interpreterTargetLang); }},
          {"Settings → Interpreter", [](T& t) { return SInterpreter::target(*t.draft); }}},
         json{{"targetLanguage", "fr"}}},
        {"dictationLanguage",
         {json("de"), json(""), json(3), std::nullopt},
         {{"the dictation", [](T& t) { return t.state->settings().store().text(SettingsKeys::dictationLanguage); }},
          {"the settings draft", [](T& t) { return t.draft->text(SettingsKeys::dictationLanguage); }}}},
    };
}

// Each text and number stored as a value that counts, one out of range, one of another type and not at all: every
// page, window and service that shows or acts on it reads the same as the first reader, the one that acts.
TEST_F(SettingsValuesTest, EveryReaderOfATextOrANumberReadsTheSameForEveryStoredForm) {
    for (const auto& row : valueReaders()) {
        for (const auto& stored : row.forms) {
            SCOPED_TRACE(row.key + " stored as " + storedValueText(stored));
            startWith(row.key, stored, row.more);
            // Asked once per round, after startWith, and kept as the standard for that round.
            const std::string acts = row.readers.front().second(*this);
            // The loop includes the first reader again, so it also has to give the same answer
            // when asked twice.
            for (const auto& [where, read] : row.readers) EXPECT_EQ(read(*this), acts) << where;
            window.reset();
        }
    }
}

// How many languages a label names: "any" for the label of any language, the number in it ("French + 1" is one more,
// "3 languages" three), else one.
std::string languageCount(const std::string& label, const std::string& any, bool numberIsMore) {
    // Compared before the search for a number, since a label without digits would otherwise count
    // as one language.
    if (label == any) return "any";
    const double number = firstNumber(label);
    // NaN has to be caught before lround, which has no defined result for it.
    if (std::isnan(number)) return "1";
    // With numberIsMore, "French + 1" gives 1 + 1 = "2"; without it, "3 languages" stays "3".
    return std::to_string(std::lround(number) + (numberIsMore ? 1 : 0));
}

std::string joinedCodes(const std::vector<std::string>& codes) {
    std::string joined;
    // The parentheses matter: without them the code would belong to the second branch only, and
    // the first code would be lost. The list de, fr gives "de,fr", and an empty list gives an
    // empty text.
    for (const auto& code : codes) joined += (joined.empty() ? "" : ",") + code;
    return joined;
}

// The extra dictation languages stored as a list that counts, one holding the main language, an empty text or a
// number, a text, an empty list and not at all: the dictation, Settings → Dictation, the dictation page and the
// welcome name as many languages.
TEST_F(SettingsValuesTest, EveryReaderOfTheExtraDictationLanguagesCountsThemAlike) {
    // Braces build a JSON array and parentheses a single value, so json{"fr", ""} is a list of two
    // while json("fr") is a text where a list belongs.
    const std::vector<std::optional<json>> forms{json{"fr", "en"}, json{"de", "fr"}, json{"fr", ""}, json{"fr", 4},
                                                 json("fr"),       json::array(),    std::nullopt};
    using Reader = std::function<std::string()>;
    // The lambdas hold the fixture and not its state, so they can be built before the first start
    // and still read the state of each round.
    const std::vector<std::pair<const char*, Reader>> readers{
        {"the dictation",
         [this] {
             DictationContext context(state->ui(), state->settings(), state->models(), state->records(), state->links(),
                                      state->shared(), nullptr, state->records().clock());
             const auto languages = DictationRecognition(context).languages();
             // The main language is not among the extras and is added here: de with the extra fr
             // gives "2". With "auto" the extras do not count.
             return languages.main == "auto" ? "any" : std::to_string(1 + languages.extras.size());
         }},
        {"Settings → Dictation",
         [this] {
             // This label gives the number of languages beyond the one it names, hence true; the
             // dictation page's label gives the total, hence false.
             return languageCount(SDictation::languagesLabel(draft->values(), state->ui()), text("s.di.any"), true);
         }},
        {"the dictation page",
         [this] {
             return languageCount(DictationPanel::languagesLabel(state->ui(), state->settings()),
                                  text("ws.anyLanguage"), false);
         }},
        {"the welcome",
         [this] {
             WelcomeLanguages welcome(state->ui(), state->settings());
             // The spoken languages are counted as they are, with nothing added, so the main one
             // has to be among them for the count to match.
             return welcome.mainLanguage() == "auto" ? "any" : std::to_string(welcome.spoken().size());
         }},
    };
    // Each form runs beside a fixed main language and beside "auto", where the first reader
    // answers "any" whatever the extras are.
    for (const json& main : {json("de"), json("auto")}) {
        for (const auto& stored : forms) {
            SCOPED_TRACE("dictationExtraLanguages stored as " + storedValueText(stored) + " beside " + main.dump());
            startWith("dictationExtraLanguages", stored, {{"dictationLanguage", main}});
            const std::string acts = readers.front().second();
            // These readers work on local objects and never put a page into the fixture's window,
            // so there is nothing to reset after a round.
            for (const auto& [where, read] : readers) EXPECT_EQ(read(), acts) << where;
        }
    }
}

// The recent target languages in every stored form: the translate page offers what the settings read.
TEST_F(SettingsValuesTest, TheRecentTargetsReadAlikeForEveryStoredForm) {
    // Each entry is spelled out as an optional because a braced list in a loop needs elements of
    // one type.
    for (const auto& stored : {std::optional<json>(json{"de", "fr"}), std::optional<json>(json{"de", ""}),
                               std::optional<json>(json{"de", 3}), std::optional<json>(json("de")),
                               std::optional<json>(json::array()), std::optional<json>()}) {
        SCOPED_TRACE("recentTargets stored as " + storedValueText(stored));
        // The target "ru" appears in none of the stored forms, so no recent code coincides with
        // the current target.
        startWith("recentTargets", stored, {{"recentLanguages", true}, {"targetLanguage", "ru"}});
        const TranslateDesk desk(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                                 "text", std::string("ru"));
        EXPECT_EQ(joinedCodes(desk.recentTargets()), joinedCodes(draft->list(SettingsKeys::recentTargets)));
        // Compares the lists themselves, element by element, where the check above compares joined
        // texts.
        EXPECT_EQ(state->settings().store().list(SettingsKeys::recentTargets),
                  draft->list(SettingsKeys::recentTargets));
    }
}

// The store and a settings draft over the same values read every table entry alike, and the shipped defaults count.
TEST_F(SettingsValuesTest, TheStoreAndTheDraftReadTheShippedDefaults) {
    // Nothing is stored, so each reading below comes from the defaults until save() is called.
    start(json::object());
    for (const auto& setting : {SettingsKeys::targetLanguage, SettingsKeys::theme, SettingsKeys::dictationMode,
                                SettingsKeys::activeCloudPreset, SettingsKeys::interpreterTargetLang}) {
        EXPECT_EQ(state->settings().store().text(setting), draft->text(setting)) << setting.key;
    }
    EXPECT_EQ(state->settings().store().text(SettingsKeys::apiProvider), "cloud");  // shipped, not the table's ""
    EXPECT_EQ(state->settings().store().integer(SettingsKeys::historyDays), 30);
    EXPECT_EQ(draft->integer(SettingsKeys::whisperIdleMinutes), 10);
    // Saved into the running state without a new start. Neither name counts, so the readings have
    // to fall back instead of passing "blue" or "fancy" on.
    state->settings().save({{"theme", "blue"}, {"dictationMode", "fancy"}});
    // The draft is given the names of the two saved keys before it is read again.
    draft->adopt({"theme", "dictationMode"});
    EXPECT_EQ(state->settings().store().text(SettingsKeys::theme), "system");  // not one of the themes
    EXPECT_EQ(draft->text(SettingsKeys::dictationMode), "raw");
}

}  // namespace
}  // namespace tolvex::test
