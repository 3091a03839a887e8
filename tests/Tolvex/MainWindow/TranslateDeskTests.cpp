/*
 * Checks the state behind the translate page without any widgets: its texts, languages, style,
 * drafts, history entries and timing. Pages made in a test share one app state, so what one page
 * saves to the settings or the draft is what the next page starts from. Replies come from a
 * scripted client and time from a hand-moved clock, so a job can be held, timed and ended at a
 * chosen moment. Tests that start a job run the main queue until it ends before they read the
 * outcome.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Concurrency/ManualClock.hpp"
#include "Localization/ModelError.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "Settings/SettingsStore.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ScriptedModelClient.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A translate page's state over a real app state whose translator answers from a scripted client, with history on.
class TranslateDeskTest : public AppStateFixture {
protected:
    // The override hands out the fixture's own client, so each test sees the requests of its pages
    // in client.calls() and can hold or script the replies.
    TranslateDeskTest() {
        state->models().translator().setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
        // "de", the target the pages use by default, is second in the list on purpose: only then
        // does moving it to the front show.
        state->settings().save({{"historyEnabled", true}, {"recentTargets", {"fr", "de", "es", "it"}}});
    }

    // Each call builds a new page over the same state, so a second call stands for a window opened
    // again. A null target leaves the choice to the settings.
    std::unique_ptr<TranslateDesk> desk(const std::string& initialText = {},
                                        const std::optional<std::string>& target = std::string("de")) {
        return std::make_unique<TranslateDesk>(state->ui(), state->settings(), state->models(), state->records(),
                                               state->workspace(), initialText, target, main, manual);
    }
    // Runs the main queue until the job has ended.
    void finish(TranslateDesk& page) {
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(main->runUntil([&] { return !page.session().isRunning(); }));
    }
    std::vector<HistoryEntry> history() { return state->records().history().entries(365); }
    nlohmann::json recent() { return *state->settings().store()["recentTargets"]; }

    // Time moves only through advance(), which lets the tests compare durations exactly.
    ManualClock manual{std::chrono::system_clock::now()};  // the history keeps recent entries only
    std::unique_ptr<CountingState> state = make();
    // This text is the reply when a test has enqueued none.
    ScriptedModelClient client{"Hallo, wie geht's?"};
};

TEST_F(TranslateDeskTest, AFinishedTranslationIsTimedRecordedAndItsTargetPutFirst) {
    auto page = desk("Привет, как дела?");
    // The gate is closed before the job starts and the clock moves only once the client holds the
    // request. Otherwise the reply could arrive before the advance and the measured time would be
    // 0 instead of 1.5 s.
    client.closeGate();
    page->translate();
    ASSERT_TRUE(client.waitForWaiting(1));
    manual.advance(1500ms);
    client.openGate();
    finish(*page);
    EXPECT_EQ(page->tookSeconds(), 1.5);
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, HistoryEntry::Kind::translation);
    EXPECT_EQ(entries[0].source, "Привет, как дела?");
    EXPECT_EQ(entries[0].result, "Hallo, wie geht's?");
    // The entry keeps the source setting as it stood, "auto", and not a language found in the
    // text.
    EXPECT_EQ(entries[0].sourceLang, "auto");
    EXPECT_EQ(entries[0].targetLang, "de");
    EXPECT_EQ(entries[0].place, "main");
    // The used target moves from second place to the front and is not listed twice: fr, de, es, it
    // becomes de, fr, es, it.
    EXPECT_EQ(recent(), (nlohmann::json{"de", "fr", "es", "it"}));
    EXPECT_EQ(state->records().mainDraft.source, "Привет, как дела?");
    EXPECT_EQ(state->records().mainDraft.result, "Hallo, wie geht's?");
}

TEST_F(TranslateDeskTest, FailedAndCancelledJobsAreTimedButNotRecorded) {
    auto page = desk("Привет, как дела?");
    client.enqueue({ScriptedModelClient::Reply::failure(ModelError("Server said no (500)"))});
    page->translate();
    finish(*page);
    EXPECT_TRUE(page->tookSeconds());
    EXPECT_EQ(page->session().error(), "Server said no (500)");

    client.closeGate();
    page->translate();
    ASSERT_TRUE(client.waitForWaiting(1));
    manual.advance(250ms);
    // The cancel comes while the client still holds the request, so the reply released afterwards
    // belongs to a job that has already ended and must not reach the history.
    page->session().cancel();
    client.openGate();
    main->drain();
    EXPECT_EQ(page->tookSeconds(), 0.25);
    // Covers both jobs, the failed one and the cancelled one; the recent targets likewise keep
    // their seeded order.
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(recent(), (nlohmann::json{"fr", "de", "es", "it"}));
}

TEST_F(TranslateDeskTest, AWindowRestoresTheDraftUnlessOpenedWithAText) {
    state->records().mainDraft.source = "Hello there";
    state->records().mainDraft.result = "Привет";
    auto restored = desk();
    EXPECT_EQ(restored->source(), "Hello there");
    EXPECT_EQ(restored->session().result(), "Привет");
    auto opened = desk("Something new");
    EXPECT_EQ(opened->source(), "Something new");
    EXPECT_EQ(opened->session().result(), "");
    auto next = desk();  // the opened text is the draft now, not the earlier text with a result of its own
    EXPECT_EQ(next->source(), "Something new");
    EXPECT_EQ(next->session().result(), "");
    // With no target given and none saved in this test, the page falls back to "ru".
    EXPECT_EQ(desk({}, std::nullopt)->targetLang(), "ru");
}

TEST_F(TranslateDeskTest, OpeningAnEntryLoadsItsTextsAndKeepsItsTargetWithoutTranslating) {
    // "de" equals the saved target and "fr" differs from it, so opening is checked both with and
    // without a change of target.
    for (const char* target : {"de", "fr"}) {
        SCOPED_TRACE(target);
        // The first round ends with "es" as the target, so the second needs this reset.
        state->settings().save({{"targetLanguage", "de"}});
        auto fresh = desk();
        HistoryEntry entry{
            .kind = HistoryEntry::Kind::translation, .source = "one", .result = "eins", .targetLang = target};
        state->workspace().setOpenEntry(entry);
        fresh->open(entry);
        EXPECT_EQ(fresh->source(), "one");
        EXPECT_EQ(fresh->session().result(), "eins");
        EXPECT_EQ(fresh->targetLang(), target);
        EXPECT_FALSE(state->workspace().openEntry());
        // The entry's target is saved and its mark used up, so a later save keeps it and the user's next change
        // of the target translates.
        EXPECT_EQ(*state->settings().store()["targetLanguage"], target);
        EXPECT_TRUE(fresh->synced().empty());
        // An empty save changes no value; the page must not fall back to an earlier target because
        // of it.
        state->settings().save({});
        EXPECT_EQ(fresh->targetLang(), target);
        // The client lives through both rounds, so requests are counted from here: 0 before the
        // change in the first round, 1 in the second.
        const std::size_t before = client.calls().size();
        fresh->setTargetLang("es");
        finish(*fresh);
        EXPECT_EQ(client.calls().size(), before + 1);
    }
}

TEST_F(TranslateDeskTest, DictatedTextGoesToTheEndWithoutAFocusedEditor) {
    auto page = desk("Hello");
    // With no editor to give a caret, the word is appended with a space between, and the draft
    // follows the page.
    page->insertDictated("world", nullptr);
    EXPECT_EQ(page->source(), "Hello world");
    EXPECT_EQ(state->records().mainDraft.source, "Hello world");
}

TEST_F(TranslateDeskTest, TargetAndStyleChangesSaveAndTranslateAgainOnlyOverAResult) {
    struct Case {
        const char* name;
        bool resultShown;
        std::function<void(TranslateDesk&, AppState&)> change;
        std::size_t requests;
        std::string target;
        TranslationStyle style;
    };
    // The first four cases change the page itself and differ in whether a result is shown; the
    // last changes the settings from outside, where even a shown result causes no request.
    const Case cases[] = {
        {"a new target over a result", true, [](TranslateDesk& page, AppState&) { page.setTargetLang("fr"); }, 1, "fr",
         TranslationStyle::formal},
        {"a new target over an empty page", false, [](TranslateDesk& page, AppState&) { page.setTargetLang("fr"); }, 0,
         "fr", TranslationStyle::formal},
        {"a new style over a result", true,
         [](TranslateDesk& page, AppState&) { page.setStyle(TranslationStyle::casual); }, 1, "de",
         TranslationStyle::casual},
        {"a new style over an empty page", false,
         [](TranslateDesk& page, AppState&) { page.setStyle(TranslationStyle::casual); }, 0, "de",
         TranslationStyle::casual},
        {"settings that change both are taken over without a translation", true,
         [](TranslateDesk&, AppState& app) {
             app.settings().save({{"targetLanguage", "es"}, {"activeStyle", "strict"}});
         },
         0, "es", TranslationStyle::strict},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings outlive each case, so the target and style are put back before the page is
        // built.
        state->settings().save({{"targetLanguage", "de"}, {"activeStyle", "formal"}});
        auto page = desk("Good morning to all of you", "de");
        // Puts a result on the page without running a job, so the request count stays untouched.
        if (c.resultShown) page->session().setResult("Guten Morgen");
        const std::size_t before = client.calls().size();
        c.change(*page, *state);
        // Also reached in the cases that expect no request, where no job should be running.
        finish(*page);
        EXPECT_EQ(client.calls().size() - before, c.requests);
        EXPECT_EQ(page->targetLang(), c.target);
        EXPECT_EQ(*state->settings().store()["targetLanguage"], c.target);
        EXPECT_EQ(page->style(), c.style);
        EXPECT_EQ(state->settings().activeStyle(), c.style);
        EXPECT_TRUE(page->synced().empty());
    }
}

TEST_F(TranslateDeskTest, SwappingTradesLanguagesAndTextsWithoutTranslating) {
    auto page = desk("The weather is lovely today. We are going to the park after lunch.", "de");
    page->session().setResult("Das Wetter ist heute schön.");
    EXPECT_EQ(page->detectedSource(), "en");
    // The source is still "auto", so the detected "en" becomes the target and the old target "de"
    // becomes the source.
    page->swapLanguages();
    EXPECT_EQ(page->targetLang(), "en");
    EXPECT_EQ(page->sourceLang(), "de");
    EXPECT_EQ(page->source(), "Das Wetter ist heute schön.");
    EXPECT_EQ(page->session().result(), "The weather is lovely today. We are going to the park after lunch.");
    // A result is on the page and the target has changed, which through setTargetLang would send a
    // request; a swap must not.
    EXPECT_TRUE(client.calls().empty());

    page->setSourceLang("en");  // both en: the target stays, the texts still trade places
    page->swapLanguages();
    EXPECT_EQ(page->targetLang(), "en");
    EXPECT_EQ(page->source(), "The weather is lovely today. We are going to the park after lunch.");
    page->setTargetLang("fr");  // no swap is pending, so this change translates
    finish(*page);
    EXPECT_EQ(client.calls().size(), 1u);

    // Too short for a language to be detected, so there is nothing to trade for the target: the
    // swap leaves the language and the text, spaces included, as they were.
    auto shortText = desk("  hi  ", "de");
    EXPECT_FALSE(shortText->detectedSource());
    shortText->swapLanguages();
    EXPECT_EQ(shortText->targetLang(), "de");
    EXPECT_EQ(shortText->source(), "  hi  ");
}

// The page starts from the settings' source and follows a new choice there; a language picked on the page stays
// through saves of other settings.
TEST_F(TranslateDeskTest, TheSourceLanguageFollowsTheSettingsChoiceAndKeepsAPickOnThePage) {
    state->settings().save({{"sourceLanguage", "fr"}});
    auto page = desk();
    EXPECT_EQ(page->sourceLang(), "fr");
    page->setSourceLang("it");
    // Neither key is the source language, so the pick "it" stays.
    state->settings().save({{"activeStyle", "casual"}, {"targetLanguage", "es"}});
    EXPECT_EQ(page->sourceLang(), "it");
    // Here the source setting itself changes, and that replaces the pick.
    state->settings().save({{"sourceLanguage", "auto"}});
    EXPECT_EQ(page->sourceLang(), "auto");
    state->settings().save({{"sourceLanguage", "en"}});
    EXPECT_EQ(page->sourceLang(), "en");
}

TEST_F(TranslateDeskTest, RecentTargetsLeaveOutThePagesLanguages) {
    state->settings().save({{"recentTargets", {"de", "fr", "es", "it"}}, {"recentLanguages", true}});
    auto page = desk("text", "de");
    page->setSourceLang("fr");
    // The target "de" and the source "fr" drop out of the four stored languages; the rest keep
    // their order.
    EXPECT_EQ(page->recentTargets(), (std::vector<std::string>{"es", "it"}));
    state->settings().save({{"recentLanguages", false}});
    EXPECT_TRUE(page->recentTargets().empty());
    // One entry that is not a string voids the whole list: "es" is neither of the page's
    // languages, yet it is not offered.
    state->settings().save({{"recentLanguages", true}, {"recentTargets", {"es", 3}}});
    EXPECT_TRUE(page->recentTargets().empty());
}

TEST_F(TranslateDeskTest, ThePagesTextsComeFromTheSharedData) {
    // The count picks the word form, 1 for the singular and 5 for the plural; the lines below
    // check that named values land in their places in the text.
    EXPECT_EQ(state->ui().t().plural("ws.words", 1), "1 word");
    EXPECT_EQ(state->ui().t().plural("ws.words", 5), "5 words");
    EXPECT_EQ(state->ui().t()("main.chunk", {{"current", "2"}, {"total", "3"}}), "Part 2 of 3");
    EXPECT_EQ(state->ui().t()("ws.doneIn", {{"s", "1.5"}}), "Done in 1.5 s");
}

}  // namespace
}  // namespace tolvex::test
