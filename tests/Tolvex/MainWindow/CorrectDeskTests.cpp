/*
 * Drives the state behind the correct page without any widget: text goes in, a scripted client
 * answers, and the corrections, the decisions on them, the corrected text and the history are read
 * back. The fixture's desk() builds a page state on a manual clock and a main queue run by the
 * test, checked() carries one through a whole check, and finish() runs the queue until the check
 * is over. A test that cares about an answer queues it before the check that needs it. The last
 * tests turn to the wording and colours of the list's row titles.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Kit/Style/A.hpp"
#include "Localization/ModelError.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "MainWindow/CorrectionsList.hpp"
#include "Settings/SettingsStore.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ScriptedModelClient.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The pair differs in three places, and the ids used in the tests follow their order: 0 is go →
// went, 1 is eat → ate, and 2 is the full stop added at the end.
constexpr const char* threeMistakes = "She go to school yesterday and eat lunch";
constexpr const char* threeFixed = "She went to school yesterday and ate lunch.";

// A correct page's state over a real app state whose translator answers from a scripted client, with history on.
class CorrectDeskTest : public AppStateFixture {
protected:
    CorrectDeskTest() {
        // The override hands out this fixture's own client whatever name it is asked for, so a
        // check is answered by the script and not by the address set below.
        state->models().translator().setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
        // A cloud credential makes the cloud the assistant; the scripted client answers in its place.
        CloudAccess::set("http://127.0.0.1:9", "pass");
        state->settings().save({{"historyEnabled", true}, {"assistProvider", "cloud"}});
    }
    // The credential is set through a static call and would outlive the fixture, so it is emptied
    // here; a later test in the same process would otherwise start with it.
    ~CorrectDeskTest() override { CloudAccess::set("", std::nullopt); }

    // Each call builds a separate page state over the same app state, so pages made one after
    // another in a test share the settings, the history and the main draft.
    std::unique_ptr<CorrectDesk> desk(const std::string& initialGrammar = {}) {
        return std::make_unique<CorrectDesk>(state->ui(), state->settings(), state->models(), state->records(),
                                             state->workspace(), initialGrammar, main, manual);
    }
    // The outcome of a check arrives through the main queue, so the queue has to be run for the
    // check to end. When the wait fails, the ASSERT leaves just this helper and the calling test
    // goes on.
    void finish(CorrectDesk& page) {
        ASSERT_TRUE(main->runUntil([&] { return !page.grammar().isRunning(); }));
    }
    // A page showing the three corrections of `threeMistakes`, none decided.
    std::unique_ptr<CorrectDesk> checked(const std::string& text = threeMistakes,
                                         const std::string& answer = threeFixed) {
        auto page = desk();
        page->setGrammarSource(text);
        // The answer is queued before the check starts, since the client may be asked at once.
        client.enqueue({ScriptedModelClient::Reply::answer(answer)});
        page->checkGrammar();
        finish(*page);
        EXPECT_EQ(page->grammar().error(), std::nullopt);
        return page;
    }
    std::vector<HistoryEntry> history() { return state->records().history().entries(365); }

    // Time stands still until a test advances it, which makes the wait after a link click exact to
    // the millisecond.
    ManualClock manual{std::chrono::system_clock::now()};
    std::unique_ptr<CountingState> state = make();
    ScriptedModelClient client{"ok"};
};

// Follows one successful check into the places where it leaves a trace: the numbered corrections,
// the history and the main draft. The entry keeps the model's full answer, and both of its
// languages stay empty.
TEST_F(CorrectDeskTest, TheCheckedTextGivesNumberedCorrectionsAndAnEntry) {
    auto page = checked();
    const auto corrections = page->corrections();
    ASSERT_EQ(corrections.size(), 3u);
    EXPECT_EQ(corrections[0].id, 0);
    EXPECT_EQ(corrections[1].before, "eat");
    EXPECT_EQ(corrections[1].after, "ate");
    EXPECT_EQ(corrections[2].after, ".");
    EXPECT_TRUE(page->showResult());
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, HistoryEntry::Kind::correction);
    EXPECT_EQ(entries[0].source, threeMistakes);
    EXPECT_EQ(entries[0].result, threeFixed);
    EXPECT_FALSE(entries[0].sourceLang);
    EXPECT_FALSE(entries[0].targetLang);
    EXPECT_EQ(entries[0].place, "main");
    EXPECT_EQ(state->records().mainDraft.grammarChecked, threeMistakes);
    EXPECT_EQ(state->records().mainDraft.grammarResult, threeFixed);
    EXPECT_TRUE(page->grammarTook());
}

// After a failure the source text stays in place, so canCheck() still holds and the same text can
// be tried again. The error carries the model's own message.
TEST_F(CorrectDeskTest, AFailedCheckAddsNoEntryAndKeepsTheEditor) {
    auto page = desk();
    page->setGrammarSource(threeMistakes);
    client.enqueue({ScriptedModelClient::Reply::failure(ModelError("The model refused"))});
    page->checkGrammar();
    finish(*page);
    EXPECT_EQ(page->grammar().error(), "The model refused");
    EXPECT_FALSE(page->showResult());
    EXPECT_TRUE(page->corrections().empty());
    EXPECT_TRUE(page->canCheck());
    EXPECT_TRUE(history().empty());
}

// focused() gives the row picked by a click while that row is undecided, and otherwise the first
// undecided one; with nothing left to decide it is empty. Accepting 0 therefore moves it to 1,
// while skipping 1 leaves it at 0. A skipped id is in both sets, since a skip is a decision too.
TEST_F(CorrectDeskTest, DecisionsAndTheFocusFollowEachOperation) {
    struct Case {
        const char* name;
        std::function<void(CorrectDesk&)> act;
        std::set<int> decided;
        std::set<int> skipped;
        std::optional<int> focused;
    };
    // The two accept-alls differ on ids outside the list. After accept(7), acceptAllListed()
    // replaces the decided set and leaves {0, 1, 2}, while acceptAll() adds to it and leaves {0,
    // 1, 2, 7}; both empty the skipped set. Clicking a skipped row takes its decision back and
    // focuses it.
    const Case cases[] = {
        {"nothing chosen: the first", [](CorrectDesk&) {}, {}, {}, 0},
        {"accept the first: the next", [](CorrectDesk& p) { p.accept(0); }, {0}, {}, 1},
        {"skip the second", [](CorrectDesk& p) { p.skip(1); }, {1}, {1}, 0},
        {"reopen a skipped row", [](CorrectDesk& p) { p.skip(1), p.rowClicked(1); }, {}, {}, 1},
        {"focus an undecided row", [](CorrectDesk& p) { p.accept(0), p.rowClicked(2); }, {0}, {}, 2},
        {"accept then skip the same", [](CorrectDesk& p) { p.accept(2), p.skip(2); }, {2}, {2}, 0},
        {"skip then accept the same", [](CorrectDesk& p) { p.skip(2), p.accept(2); }, {2}, {}, 0},
        {"the list's accept all after a skip",
         [](CorrectDesk& p) { p.skip(1), p.acceptAllListed(); },
         {0, 1, 2},
         {},
         std::nullopt},
        {"an id no correction has is focused alone", [](CorrectDesk& p) { p.rowClicked(7); }, {}, {}, 7},
        {"an accepted id no correction has is ignored", [](CorrectDesk& p) { p.accept(7); }, {7}, {}, 0},
        {"the list's accept all keeps only listed ids",
         [](CorrectDesk& p) { p.accept(7), p.acceptAllListed(); },
         {0, 1, 2},
         {},
         std::nullopt},
        {"the bar's accept all adds the listed ids",
         [](CorrectDesk& p) { p.accept(7), p.skip(0), p.acceptAll(); },
         {0, 1, 2, 7},
         {},
         std::nullopt},
        {"an accept link", [](CorrectDesk& p) { EXPECT_TRUE(p.linkActivated("tolvex-fix://accept/1")); }, {1}, {}, 0},
        {"links that are not ours change nothing",
         [](CorrectDesk& p) {
             // The id must be a number with nothing after it, and the scheme and the verb must
             // match: accept/1x is refused although it begins with a valid id. A refused link
             // returns false and leaves the sets and the focus as they were.
             for (const char* link : {"tolvex-fix://accept/x", "tolvex-fix://accept/", "tolvex-fix://reject/1",
                                      "https://accept/1", "tolvex-fix://accept/1x", "tolvex://accept/1"})
                 EXPECT_FALSE(p.linkActivated(link)) << link;
         },
         {},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A page for each case, since the decisions of one would otherwise carry over into the
        // next.
        auto page = checked();
        c.act(*page);
        EXPECT_EQ(page->decided(), c.decided);
        EXPECT_EQ(page->skipped(), c.skipped);
        EXPECT_EQ(page->focused(), c.focused);
    }
}

// focusedFix() is the raw choice and focused() is what counts as focused now, so the two part once
// the chosen row is decided. The list's accept-all leaves the raw choice at 1, while the bar's
// clears it.
TEST_F(CorrectDeskTest, TheFocusChosenInTheListStaysOrGoesWithTheAcceptAlls) {
    auto page = checked();
    page->rowClicked(1);
    page->acceptAllListed();
    EXPECT_EQ(page->focusedFix(), 1);  // kept, though decided rows are never focused
    EXPECT_EQ(page->focused(), std::nullopt);
    page->rowClicked(1);
    page->acceptAll();
    EXPECT_EQ(page->focusedFix(), std::nullopt);
}

// Undecided corrections count as applied, and a skip puts the old wording back. Skipping 0 and 2
// brings back “go” and drops the added full stop, while “ate” stays.
TEST_F(CorrectDeskTest, TheCorrectedTextKeepsTheOldWordingOfSkippedChanges) {
    const std::pair<std::set<int>, std::string> cases[] = {
        {{}, threeFixed},
        {{1}, "She went to school yesterday and eat lunch."},
        {{0, 2}, "She go to school yesterday and ate lunch"},
    };
    for (const auto& [skips, expected] : cases) {
        auto page = checked();
        for (const int id : skips) page->skip(id);
        EXPECT_EQ(page->correctedText(), expected);
    }
    // The pages above left their text and result in the main draft, so it is emptied to give the
    // new page nothing to start from.
    state->records().mainDraft = {};
    auto empty = desk();
    EXPECT_EQ(empty->correctedText(), "");
}

// Decisions are stored by id, and an id is just a place in one list of corrections, so it means
// nothing once the text is another. A paste counts as an edit even when the wording is identical.
TEST_F(CorrectDeskTest, ACheckKeepsTheDecisionsOnlyForTheSameUneditedText) {
    struct Case {
        const char* name;
        std::function<void(CorrectDesk&)> before;
        bool kept;
    };
    const Case cases[] = {
        {"the same text again", [](CorrectDesk&) {}, true},
        {"an edited text", [](CorrectDesk& p) { p.setGrammarSource("She go to school today"); }, false},
        {"the same text pasted", [](CorrectDesk& p) { p.paste(threeMistakes); }, false},
        {"from editing the result", [](CorrectDesk& p) { p.editCorrected(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = checked();
        page->skip(1);
        // The skip and the clicked row give each of the three checked values something to lose:
        // the skipped set, the decided set and the raw focus.
        page->rowClicked(2);
        c.before(*page);
        // The answer is the same in each case, so the outcome depends on the source text and on
        // how it got there.
        client.enqueue({ScriptedModelClient::Reply::answer(threeFixed)});
        page->checkGrammar();
        EXPECT_TRUE(page->corrections().empty());  // nothing listed while the check runs
        finish(*page);
        EXPECT_FALSE(page->editingCorrected());
        EXPECT_EQ(page->skipped(), c.kept ? std::set<int>{1} : std::set<int>{});
        EXPECT_EQ(page->decided(), c.kept ? std::set<int>{1} : std::set<int>{});
        EXPECT_EQ(page->focusedFix(), c.kept ? std::optional(2) : std::nullopt);
    }
}

// The wait after a link click is still in force at exactly 500 ms, and one millisecond more lets
// the edit through. It keeps a click on a link from also opening the editor.
TEST_F(CorrectDeskTest, APlainClickEditsTheCorrectedTextUnlessALinkWasJustClicked) {
    auto page = checked();
    page->skip(1);
    ASSERT_TRUE(page->linkActivated("tolvex-fix://accept/0"));
    manual.advance(500ms);
    EXPECT_FALSE(page->editCorrected());
    EXPECT_TRUE(page->showResult());
    manual.advance(1ms);
    EXPECT_TRUE(page->editCorrected());
    EXPECT_TRUE(page->editingCorrected());
    EXPECT_FALSE(page->showResult());
    // The decisions go into the text to edit: 1 was skipped and keeps “eat”, 0 was accepted, and
    // the undecided full stop is there as well. This text becomes the new source, in the draft
    // too.
    EXPECT_EQ(page->grammarSource(), "She went to school yesterday and eat lunch.");
    EXPECT_EQ(state->records().mainDraft.grammarSource, page->grammarSource());
}

TEST_F(CorrectDeskTest, ClearingEmptiesThePageAndStopsTheCheck) {
    auto page = checked();
    page->skip(0);
    page->setGrammarSource("Another text to check");
    client.closeGate();
    page->checkGrammar();
    // The closed gate holds the request inside the client, and waiting for it proves that the
    // check is under way when the page is cleared. Opening the gate afterwards lets the late
    // answer through, and draining the queue gives it its chance to land on the cleared page,
    // which it must not do.
    ASSERT_TRUE(client.waitForWaiting(1));
    page->clearGrammar();
    client.openGate();
    main->drain();
    EXPECT_FALSE(page->grammar().isRunning());
    EXPECT_EQ(page->grammarSource(), "");
    EXPECT_EQ(page->checkedText(), "");
    EXPECT_EQ(page->grammar().result(), "");
    EXPECT_TRUE(page->decided().empty());
    EXPECT_FALSE(page->canCheck());
    EXPECT_EQ(history().size(), 1u);  // the first check's only
}

TEST_F(CorrectDeskTest, DictatingOverAResultGoesIntoTheCorrectedText) {
    auto page = checked();
    // Skipping 2 takes the final full stop away, so the dictated word follows “lunch” with a space
    // and no mark between them.
    page->skip(2);
    page->insertDictated("today", nullptr);
    EXPECT_TRUE(page->editingCorrected());
    EXPECT_EQ(page->grammarSource(), "She went to school yesterday and ate lunch today");
    page->insertDictated("again", nullptr);  // while editing, the text is only added to
    EXPECT_EQ(page->grammarSource(), "She went to school yesterday and ate lunch today again");
}

// The corrections come from comparing the entry's two texts: has → have and a → an make two. The
// earlier skip of 0 must go, or it would fall on the first of these new corrections.
TEST_F(CorrectDeskTest, OpeningACorrectionEntryShowsItUndecided) {
    auto page = checked();
    page->skip(0);
    page->open(
        HistoryEntry{.kind = HistoryEntry::Kind::correction, .source = "I has a apple.", .result = "I have an apple."});
    EXPECT_EQ(page->grammarSource(), "I has a apple.");
    EXPECT_EQ(page->checkedText(), "I has a apple.");
    EXPECT_EQ(page->corrections().size(), 2u);
    EXPECT_TRUE(page->decided().empty());
    EXPECT_TRUE(page->skipped().empty());
    // An entry of another kind is ignored, and the page keeps the text it has.
    page->open(HistoryEntry{.kind = HistoryEntry::Kind::translation, .source = "one", .result = "eins"});
    EXPECT_EQ(page->grammarSource(), "I has a apple.");
}

TEST_F(CorrectDeskTest, AStyleChangeSavesAndChecksAgainOnlyOverAResult) {
    auto page = checked();
    const std::size_t before = client.calls().size();
    // No answer is queued for this second check, as the test counts requests and does not look at
    // the corrections. Counting from `before` leaves out the request made by checked().
    page->setGrammarStyle(TranslationStyle::formal);
    finish(*page);
    EXPECT_EQ(client.calls().size(), before + 1);
    EXPECT_EQ(state->settings().grammarStyle(), TranslationStyle::formal);
    state->settings().save({{"grammarStyle", "casual"}});  // taken over without a check
    finish(*page);
    EXPECT_EQ(page->grammarStyle(), TranslationStyle::casual);
    EXPECT_EQ(client.calls().size(), before + 1);
    auto empty = desk();
    empty->setGrammarStyle(TranslationStyle::strict);
    EXPECT_EQ(client.calls().size(), before + 1);
    EXPECT_EQ(state->settings().grammarStyle(), TranslationStyle::strict);
}

// The length is measured after trimming. “Hello world” has 11 characters, one short of the limit;
// the padded form is 16 long but again 11 once trimmed, and the last text has 49.
TEST_F(CorrectDeskTest, TheSubtitleNamesARecognisedLanguageOfTwelveCharactersOrMore) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Hello world", std::nullopt},
        {"  Hello world  \n", std::nullopt},
        {"The weather is lovely today and we are going out.", "English (detected)"},
    };
    for (const auto& [text, subtitle] : cases) {
        SCOPED_TRACE(text);
        auto page = desk();
        page->setGrammarSource(text);
        EXPECT_EQ(page->subtitle(), subtitle);
    }
}

// A switch counts as on when the stored value is a JSON true. The string “true” and the number 1
// both read as off, so the last row gives the hint for neither.
TEST_F(CorrectDeskTest, TheHintTemplateFollowsTheTwoSwitches) {
    const std::tuple<nlohmann::json, nlohmann::json, const char*> cases[] = {
        {true, true, "ws.assistHintBoth"},   {true, false, "ws.assistHintCheck"}, {false, true, "ws.assistHintWords"},
        {false, false, "ws.assistHintNone"}, {"true", 1, "ws.assistHintNone"},
    };
    for (const auto& [check, words, key] : cases) {
        state->settings().save({{"enableGrammarFix", check}, {"enableNextWordPrediction", words}});
        EXPECT_EQ(CorrectDesk::assistHintKey(state->settings().store()), key) << check << words;
    }
    // A hotkey stored as a number is not a usable shortcut, and it gives no keycaps instead of an
    // error.
    state->settings().save({{"inlineCheckHotkey", 3}});
    EXPECT_TRUE(CorrectDesk::assistHintKeycaps(state->settings().store(), state->ui().t()).empty());
}

// The title of the one correction between two texts.
std::vector<CorrectionRow::TitleRun> titleOf(const Localizer& t, const char* before, const char* after,
                                             bool skipped = false) {
    const auto corrections = CorrectionList::changes(diffTokens(before, after));
    // A function that returns a value can't use ASSERT, so a wrong count is recorded here and the
    // test goes on. The check for an empty list below then keeps corrections[0] from being read
    // where there is none.
    EXPECT_EQ(corrections.size(), 1u) << before;
    return corrections.empty() ? std::vector<CorrectionRow::TitleRun>{}
                               : CorrectionRow::rowTitle(t, corrections[0], skipped);
}

// Drops the colours and the strike-through, so that a title can be compared as one string.
std::string joinedRuns(const std::vector<CorrectionRow::TitleRun>& runs) {
    std::string text;
    for (const auto& run : runs) text += run.text;
    return text;
}

// An added mark is described by its place, an added or removed word by the word itself, and a
// replacement by both wordings around an arrow. The comma and the closing full stop are named in
// words, while “!” and “?” are quoted.
TEST_F(CorrectDeskTest, RowTitlesSayWhatEachChangeDoes) {
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"I went home and then slept", "I went home, and then slept", "Add a comma before “and then”"},
        {"I went home", "I went home.", "Add a full stop at the end"},
        {"Hello world", "Hello! world", "Add “!” before “world”"},
        {"Really", "Really?", "Add “?” at the end"},
        // A mark inside a word changes the word: the text shows it replaced, so the title does too.
        {"I dont like teh", "I don’t like teh", "dont → don’t"},
        {"This is very good", "This is good", "Remove “very”"},
        {"I saw cat", "I saw the cat", "Add “the”"},
        {"Я иду домой", "Я шёл домой", "иду → шёл"},
        {"我喜欢猫", "我喜欢狗", "我喜欢猫 → 我喜欢狗"},  // a run of Han letters is one word to the diff
        {"<b>x</b> bad", "<b>x</b> good", "bad → good"},
    };
    for (const auto& [before, after, title] : cases)
        EXPECT_EQ(joinedRuns(titleOf(state->ui().t(), before, after)), title);
}

TEST_F(CorrectDeskTest, RowTitlesTrimPaddedWordingsAndColourByDecision) {
    // Built by hand so that its wordings carry the spaces and the tab which the title has to trim.
    const Correction padded{.id = 0, .before = " has\t", .after = "  have ", .kind = Correction::Kind::spelling};
    const auto open = CorrectionRow::rowTitle(state->ui().t(), padded, false);
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[0].text, "has");
    EXPECT_TRUE(open[0].struck);
    EXPECT_EQ(open[0].colour, A::dangerText);
    EXPECT_EQ(open[1].text, " \u2192 ");
    EXPECT_EQ(open[2].text, "have");
    EXPECT_EQ(open[2].colour, A::accent);
    // A skip turns the emphasis round: the old wording stands in the normal text colour without a
    // strike, and the proposed one fades.
    const auto skipped = CorrectionRow::rowTitle(state->ui().t(), padded, true);
    EXPECT_FALSE(skipped[0].struck);
    EXPECT_EQ(skipped[0].colour, A::fg);
    EXPECT_EQ(skipped[2].colour, A::subtle);
    const auto extra = titleOf(state->ui().t(), "This is very good", "This is good", true);
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].colour, A::subtle);
    // An empty next word means that the mark closes the text. Before another word the full stop is
    // quoted as “.”, unlike the closing one, which the table above names in words.
    EXPECT_EQ(CorrectionRow::markTitle(state->ui().t(), ";", ""), "Add “;” at the end");
    EXPECT_EQ(CorrectionRow::markTitle(state->ui().t(), ".", "then"), "Add “.” before “then”");
}

}  // namespace
}  // namespace tolvex::test
