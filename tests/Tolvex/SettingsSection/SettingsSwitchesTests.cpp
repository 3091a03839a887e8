/*
 * Checks that an on/off setting reads the same wherever it is read, whatever JSON value
 * config.json holds for it. A table pairs each setting with functions that build a page, tab or
 * service over the running app state, or ask a static rule, and answer with an optional bool. The
 * test starts the app state again for each pairing of row and stored form, works out the wanted
 * reading, and compares the store, the draft and each reader with it. Readers get the fixture as
 * an argument and use its state of that moment, so startWith has to run before them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Dictation/DictationService.hpp"
#include "InterpreterWindow/InterpreterWindowRules.hpp"
#include "InterpreterWindow/VoiceBar.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/DS/DSSwitch.hpp"
#include "PageKit/TrustWatch.hpp"
#include "Pages/DictationPage.hpp"
#include "Settings/SettingsKeys.hpp"
#include "SettingsSection/SAbout.hpp"
#include "SettingsSection/SAssist.hpp"
#include "SettingsSection/SDictationPage.hpp"
#include "SettingsSection/SInterpreter.hpp"
#include "SettingsSection/SPrivacy.hpp"
#include "SettingsSection/STranslate.hpp"
#include "SettingsWindow/AssistantTab.hpp"
#include "SettingsWindow/InterpreterTab.hpp"
#include "SettingsWindow/StylesTab.hpp"
#include "SettingsWindow/VoiceTab.hpp"
#include "State/AppState.hpp"
#include "Teleprompter/TeleprompterPanel.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"

namespace tolvex::test {
namespace {

using json = nlohmann::json;

// The stored forms every switch is tried with; none is a key missing from config.json.
const std::vector<std::optional<json>> storedForms{json(true), json(false),  json(1),
                                                   json(0),    json("true"), std::nullopt};

// A string keeps its quotes in dump(), so a failure message tells the text "true" from the boolean
// true. An empty optional has no JSON form and gets a word of its own.
std::string storedText(const std::optional<json>& stored) { return stored ? stored->dump() : "absent"; }

// The row type and the fixture name each other: the fixture declares a function that returns rows,
// and a row's readers take the fixture. This declaration is enough for the fixture; the full
// definition is needed only where switchReaders() is defined and called.
struct SwitchReaders;

// The helpers that look for a switch answer nullopt when they find none, which keeps a missing
// control apart from one that is off.
class SettingsSwitchesTest : public SettingsPageFixture {
protected:
    // Every switch with the readers of the pages, windows and services that show it or act on it.
    static std::vector<SwitchReaders> switchReaders();

    // Starts the app state over config.json holding `stored` under `key` (and `more`) alone.
    void startWith(std::string_view key, const std::optional<json>& stored, const json& more = json::object()) {
        json config = more;
        // With nullopt the key is left out, not written as null, so the absent case is a
        // config.json without that key. A value stored here replaces one that `more` holds under
        // the same key.
        if (stored) config[std::string(key)] = *stored;
        start(config);
    }
    // The state of the section page's switch titled `labelKey`; none when the page shows no such switch.
    template <class Page, class... Roles>
    std::optional<bool> sectionSwitch(const std::string& labelKey, Roles&... roles) {
        // Roles bind as lvalue references, so a lambda written in the call does not fit here;
        // tabSwitch forwards its parts and does accept one.
        page<Page>(roles...);
        SToggle* found = toggle(labelKey);
        return found ? std::optional(found->toggleSwitch()->isOn()) : std::nullopt;
    }
    // The state of the switch titled `title` of the settings window's tab made of `parts`.
    template <class Tab, class... Parts>
    std::optional<bool> tabSwitch(const std::string& titleKey, Parts&&... parts) {
        auto* tab = shown(new Tab(std::forward<Parts>(parts)...), 640);
        // Gives events already queued for the tab their turn before its switches are searched and
        // read.
        QApplication::processEvents();
        // The match is on the accessible name, compared with the text t() gives for titleKey, so
        // the key has to be the one this tab names its switch with. The first match decides.
        for (auto* found : tab->template findChildren<DSSwitch*>())
            if (found->accessibleName().toStdString() == state->ui().t()(titleKey)) return found->isOn();
        return std::nullopt;
    }
    // The state of the dictation page's side-panel switch over `key`.
    std::optional<bool> dictationPanelSwitch(std::string_view key) {
        // Declared before the page and so destroyed after it. The first callback answers true each
        // time and the second does nothing.
        TrustWatch trust{[] { return true; }, [] {}};
        DictationPage dictation(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                                state->links(), state->account(), nullptr, trust);
        dictation.resize(1100, 760);
        dictation.show();
        QApplication::processEvents();
        // The switch is found by object name and not by its label: dictationCleanup is looked up
        // as "switch:dictationCleanup".
        const auto name = QString::fromStdString("switch:" + std::string(key));
        // A switch that is hidden, or sits in a hidden part of the page, is passed over, so the
        // answer is the state of one the page really shows.
        for (auto* found : dictation.findChildren<AToggleSwitch*>(name))
            if (found->isVisibleTo(&dictation)) return found->isOn();
        return std::nullopt;
    }
};

struct SwitchReaders {
    // Its key names the entry in config.json, and its `otherwise` is the reading wanted for a
    // stored value that is not a boolean.
    SettingsKeys::Switch setting;
    bool absent;  // the reading with nothing stored: the shipped default, else the switch's own
    // The readers of the pages, windows and services, each with its name.
    std::vector<std::pair<const char*, std::function<std::optional<bool>(SettingsSwitchesTest&)>>> readers;
    json more = json::object();  // what else the readers need stored
};

// What each stored form reads as: only the JSON booleans are a stored choice.
bool expected(const SwitchReaders& row, const std::optional<json>& stored) {
    // This test has to come first, since the lines below dereference the optional.
    if (!stored) return row.absent;
    if (stored->is_boolean()) return stored->get<bool>();
    // Reached by 1, 0 and "true", which must all read alike. A reader that converted numbers to
    // booleans would differ between 1 and 0 and so fail for one of them.
    return row.setting.otherwise;
}

// The lambdas capture nothing and do their work when called, so one table serves every start of
// the app state. They are written inside a member function because they call the fixture's
// protected helpers.
std::vector<SwitchReaders> SettingsSwitchesTest::switchReaders() {
    using T = SettingsSwitchesTest;
    // Handed to the interpreterRecordAudio row as its `more`, so session saving is stored as on in
    // each of that row's rounds.
    const auto savingSessions = json{{"interpreterSaveSessions", true}};
    return {
        {SettingsKeys::interpreterTtsEnabled,
         false,
         {{"the interpreter tab",
           [](T& t) {
               // The empty lambda fills the tab's last callback; reading the switch needs nothing
               // from it.
               return t.tabSwitch<InterpreterTab>("interp.tts", t.state->ui(), t.state->models(), t.state->settings(),
                                                  t.state->shared(), t.state->links(), *t.draft, [] {});
           }},
          {"the interpreter window's voice bar",
           [](T& t) { return std::optional(VoiceBar::read(t.state->settings().store(), false, false, "").voiceOn); }}}},
        {SettingsKeys::dictationEnabled,
         false,
         {{"Settings → Dictation",
           [](T& t) {
               return t.sectionSwitch<SDictationPage>("s.di.enable", t.state->ui(), t.state->settings(),
                                                      t.state->models(), t.state->workspace(), t.state->links(),
                                                      t.state->account());
           }},
          {"the dictation service",
           [](T& t) {
               DictationService service(t.state->ui(), t.state->settings(), t.state->models(), t.state->records(),
                                        t.state->links(), t.state->shared(), nullptr);
               // Only the answer switchedOff counts as off. If the service reports something else
               // as missing, the switch itself still reads as on.
               return std::optional(service.missing() != DictationService::Missing::switchedOff);
           }}}},
        {SettingsKeys::dictationLivePreview,
         false,
         {{"Settings → Dictation",
           [](T& t) {
               return t.sectionSwitch<SDictationPage>("s.di.live", t.state->ui(), t.state->settings(),
                                                      t.state->models(), t.state->workspace(), t.state->links(),
                                                      t.state->account());
           }},
          {"the dictation page", [](T& t) { return t.dictationPanelSwitch("dictationLivePreview"); }}}},
        {SettingsKeys::dictationCleanup,
         true,
         {{"Settings → Dictation",
           [](T& t) {
               // This row also stores dictationMode as "proofread" in each round, next to the form
               // under test.
               return t.sectionSwitch<SDictationPage>("s.di.fillers", t.state->ui(), t.state->settings(),
                                                      t.state->models(), t.state->workspace(), t.state->links(),
                                                      t.state->account());
           }},
          {"the voice tab", [](T& t) { return std::optional(VoiceTab::cleanupOn(t.draft->values())); }},
          {"the dictation page", [](T& t) { return t.dictationPanelSwitch("dictationCleanup"); }}},
         json{{"dictationMode", "proofread"}}},
        {SettingsKeys::enableGrammarFix,
         false,
         {{"Settings → Assistant",
           [](T& t) {
               // The two places name the same setting by different text keys, "s.as.check" here
               // and "settings.proofread" on the tab. Changing a label key on one of them means
               // changing it in that reader too, or the reader finds no switch.
               return t.sectionSwitch<SAssist>("s.as.check", t.state->ui(), t.state->shared(), t.state->models(),
                                               t.state->workspace(), t.state->links(), t.state->account());
           }},
          {"the assistant tab",
           [](T& t) {
               return t.tabSwitch<AssistantTab>("settings.proofread", t.state->ui(), t.state->models(),
                                                t.state->shared(), *t.draft);
           }}}},
        {SettingsKeys::enableNextWordPrediction,
         false,
         {{"Settings → Assistant",
           [](T& t) {
               return t.sectionSwitch<SAssist>("s.as.words", t.state->ui(), t.state->shared(), t.state->models(),
                                               t.state->workspace(), t.state->links(), t.state->account());
           }},
          {"the assistant tab",
           [](T& t) {
               return t.tabSwitch<AssistantTab>("settings.completion", t.state->ui(), t.state->models(),
                                                t.state->shared(), *t.draft);
           }}}},
        {SettingsKeys::interpreterRecordAudio,
         false,
         {{"Settings → Interpreter",
           [](T& t) {
               return t.sectionSwitch<SInterpreter>("ws.recordSpeech", t.state->ui(), t.state->shared(),
                                                    t.state->settings(), t.state->models(), t.state->workspace(),
                                                    t.state->links(), t.state->account());
           }},
          {"the interpreter tab",
           [](T& t) {
               return t.tabSwitch<InterpreterTab>("interp.recordAudio", t.state->ui(), t.state->models(),
                                                  t.state->settings(), t.state->shared(), t.state->links(), *t.draft,
                                                  [] {});
           }}},
         savingSessions},
        {SettingsKeys::recentLanguages,
         false,
         {{"Settings → Translation",
           [](T& t) {
               return t.sectionSwitch<STranslate>("ws.recentLanguages", t.state->ui(), t.state->shared(),
                                                  t.state->models(), t.state->workspace(), t.state->links(),
                                                  t.state->account());
           }},
          {"the styles tab",
           [](T& t) {
               return t.tabSwitch<StylesTab>("ws.recentLanguages", t.state->ui(), t.state->models(), t.state->shared(),
                                             *t.draft);
           }}}},
        {SettingsKeys::interpreterAlwaysOnTop,
         true,
         {{"the interpreter window",
           [](T& t) { return std::optional(InterpreterWindowRules::onTop(t.state->settings().store())); }}}},
        {SettingsKeys::interpreterDuckOriginal,
         true,
         {{"the interpreter tab",
           [](T& t) {
               return t.tabSwitch<InterpreterTab>("interp.duckOriginal", t.state->ui(), t.state->models(),
                                                  t.state->settings(), t.state->shared(), t.state->links(), *t.draft,
                                                  [] {});
           }},
          {"the interpreter window's voice bar",
           [](T& t) { return std::optional(VoiceBar::read(t.state->settings().store(), false, false, "").duckOn); }}}},
        {SettingsKeys::updateCheck,
         false,
         {{"Settings → About",
           [](T& t) {
               return t.sectionSwitch<SAbout>("s.ab.auto", t.state->ui(), t.state->settings(), t.state->updates(),
                                              t.state->models(), t.state->services(), t.state->links(),
                                              t.state->account());
           }}}},
        {SettingsKeys::historyDictations,
         true,
         {{"Settings → Privacy",
           [](T& t) {
               return t.sectionSwitch<SPrivacy>("s.pr.dictations", t.state->ui(), t.state->records(),
                                                t.state->workspace());
           }}}},
        {SettingsKeys::interpreterHideFromSharing,
         true,
         {{"the teleprompter",
           [](T& t) { return std::optional(TeleprompterPanel::hidesFromSharing(t.state->settings())); }}}},
        {SettingsKeys::capacityOffers, true, {}},
    };
}

// Each switch stored as true, false, 1, 0, "true" and not at all: the store, the settings draft and every page,
// window and service that shows or acts on it read the same.
TEST_F(SettingsSwitchesTest, EveryReaderOfASwitchReadsTheSameForEveryStoredForm) {
    for (const auto& row : switchReaders()) {
        for (const auto& stored : storedForms) {
            // The trace lasts until the end of the loop body, so each failure in it names the key
            // and the form, such as a key stored as 0.
            SCOPED_TRACE(std::string(row.setting.key) + " stored as " + storedText(stored));
            startWith(row.setting.key, stored, row.more);
            // Worked out from the row alone, without asking the store, so the store is under test
            // like the other readers. For dictationCleanup, absent gives true and a stored false
            // gives false.
            const bool want = expected(row, stored);
            EXPECT_EQ(state->settings().store().flag(row.setting), want) << "the settings store";
            EXPECT_EQ(draft->flag(row.setting), want) << "the settings draft";
            // A row with an empty list, as capacityOffers has, is checked through the store and
            // the draft alone.
            for (const auto& [where, read] : row.readers) {
                const auto got = read(*this);
                // ASSERT and not EXPECT, because the next line dereferences the result. A failure
                // here leaves the whole test, so the remaining forms and rows do not run.
                ASSERT_TRUE(got.has_value()) << where << " shows no such switch";
                EXPECT_EQ(*got, want) << where;
            }
            // Drops what this round showed before the next round starts the app state again, as
            // those widgets were built over the present state.
            window.reset();
        }
    }
}

}  // namespace
}  // namespace tolvex::test
