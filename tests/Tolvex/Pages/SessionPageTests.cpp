/*
 * Checks the rules that turn a stored session into lines, text, file names and chips with tables
 * of input and expected output, and then the session page itself over a real store. The page
 * counts the loads it started and those that landed, and the fixture waits until both agree before
 * a test looks. A test that changes the store must also raise sessionsVersion, which makes the
 * page load again. A redraw replaces controls, so tests look them up by name again afterwards. The
 * last tests reach the page through the sessions page and the main window.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <future>
#include <latch>
#include <sstream>

#include "Concurrency/ManualClock.hpp"
#include "Kit/A/AAlert.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "Kit/Text/TextCap.hpp"
#include "Localization/ModelError.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/RecentItems.hpp"
#include "PageKit/SessionDates.hpp"
#include "Pages/SessionPlayerCard.hpp"
#include "Pages/SessionRules.hpp"
#include "Pages/SessionTranscript.hpp"
#include "Pages/SessionsPage.hpp"
#include "Pages/Waveform.hpp"
#include "Text/Trim.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/Pages/SessionPageFixture.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/AlertDriver.hpp"
#include "support/ProcessWatch.hpp"
#include "support/RepeatedText.hpp"
#include "support/qt/EventLoopPing.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Chip = SessionPanel::Chip;
using ContentKind = SessionTranscript::Content::Kind;

// The counter is static, so sentences built in one run of the program have different ids, across
// tests too. Without joins, the first word decides whether the sentence continues the line before
// it.
SessionSentence sentence(std::string source, std::string translation, std::optional<bool> joins = std::nullopt) {
    static std::int64_t id = 0;
    return {++id, std::move(source), std::move(translation), joins, std::nullopt};
}

// A lost phrase has no translation. Its source may be empty too, when the words were not
// recognised at all.
SessionSentence lostSentence(std::string source, PhraseLoss loss) {
    SessionSentence lost = sentence(std::move(source), "");
    lost.lost = loss;
    return lost;
}

// Clicks an entry of the open popup list, as the user does.
void pickEntry(APopupListView& list, int index) {
    // at() throws for an index beyond the entries, and an empty rectangle stops the helper before
    // a click that would hit no row. The popup must be open when this is called.
    const QRect row = list.rowRect(list.model().entries().at(std::size_t(index)).id);
    ASSERT_FALSE(row.isEmpty());
    QTest::mouseClick(list.scrollArea()->widget(), Qt::LeftButton, {}, row.center());
}

TEST(SessionPageRules, ClockTable) {
    // Fractions are cut off rather than rounded, so 59.9 reads 0:59. Hours appear from 3600
    // seconds on: 7322.5 is 2 hours, 2 minutes and 2 seconds. Negative and NaN input reads 0:00.
    const std::vector<std::pair<double, std::string>> rows{
        {59.9, "0:59"},         {3599, "59:59"}, {3600, "1:00:00"},   {-1, "0:00"},
        {std::nan(""), "0:00"}, {0, "0:00"},     {7322.5, "2:02:02"}, {61, "1:01"}};
    for (const auto& [seconds, text] : rows) EXPECT_EQ(SessionRules::clock(seconds), text) << seconds;
}

TEST(SessionPageRules, SentencesBecomeDisplayLines) {
    struct Row {
        const char* name;
        std::vector<SessionSentence> sentences;
        std::vector<std::size_t> sizes;  // sentences per line
    };
    // A sentence joins the line before it when its first word is in lower case or joins is true.
    // "and then" joins "Hello there", giving sizes 2 and 1, while "iPhone" has a capital inside
    // and starts a line. An empty sentence is left out, so "and more" still joins "One" and the
    // size is 2, not 3. A lost phrase stands alone and also ends its line: the "and more" after it
    // starts a new one.
    const std::vector<Row> rows{
        {"a lowercase start continues",
         {sentence("Hello there", "a"), sentence("and then", "b"), sentence("Next", "c")},
         {2, 1}},
        {"a mixed-case first word starts a line", {sentence("One", "a"), sentence("iPhone sales", "b")}, {1, 1}},
        {"a digit starts a line", {sentence("One", "a"), sentence("3 more", "b")}, {1, 1}},
        {"joins continues whatever the letter", {sentence("One", "a"), sentence("Two", "b", true)}, {2}},
        {"the first always starts a line", {sentence("one", "a", true), sentence("Two", "b")}, {1, 1}},
        {"an empty sentence is left out and breaks nothing",
         {sentence("One", "a"), sentence("", ""), sentence("and more", "b")},
         {2}},
        {"a lost phrase is a line of its own, even without any text",
         {sentence("One", "a"), lostSentence("and then", PhraseLoss::untranslated), sentence("and more", "b"),
          lostSentence("", PhraseLoss::unrecognised)},
         {1, 1, 1, 1}},
        {"nothing", {}, {}},
    };
    for (const Row& row : rows) {
        const auto lines = SessionRules::lines(row.sentences);
        std::vector<std::size_t> sizes;
        for (const auto& line : lines) sizes.push_back(line.size());
        EXPECT_EQ(sizes, row.sizes) << row.name;
    }
}

TEST(SessionPageRules, TextOfOneLanguage) {
    InterpreterSession session;
    session.targetLang = "ru";
    session.sentences = {sentence("Good morning.", "Доброе утро."), sentence("Bye.", "Пока.")};
    session.translations = std::map<std::string, SessionTranslation>{{"de", {"Guten Morgen.\nTschüss.", "", 2}}};
    struct Row {
        const char* lang;
        bool withOriginal;
        std::string text;
    };
    // The target language takes its text from the sentences, other languages from the stored
    // translations. With the source, the form is source lines, an empty line, then the
    // translation; for "fr", which has none, the source and its two line feeds still come out.
    const std::vector<Row> rows{
        {"ru", false, "Доброе утро.\nПока."},
        {"ru", true, "Good morning.\nBye.\n\nДоброе утро.\nПока."},
        {"de", false, "Guten Morgen.\nTschüss."},
        {"de", true, "Good morning.\nBye.\n\nGuten Morgen.\nTschüss."},
        {"fr", false, ""},
        {"fr", true, "Good morning.\nBye.\n\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SessionRules::text(session, row.lang, row.withOriginal), row.text) << row.lang << row.withOriginal;

    session.sentences = {sentence("", "Привет.")};
    EXPECT_EQ(SessionRules::text(session, "ru", true), "\n\nПривет.");
}

TEST(SessionPageRules, TheExportNameIsOneSafeFileName) {
    // Slashes and control characters become dashes, and dots and spaces are taken off the ends: in
    // "../../etc/passwd" the first two dots go and the three slashes turn into dashes. A title
    // with nothing left gets the name Tolvex. The literal is split after \x7f because the d would
    // otherwise be read as another hex digit, and "x\0y" is given its length because a string made
    // from the pointer alone would end at the zero.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"Meeting", "Meeting.txt"},
        {"", "Tolvex.txt"},
        {"../../etc/passwd", "-..-etc-passwd.txt"},
        {".hidden", "hidden.txt"},
        {"...", "Tolvex.txt"},
        {"Notes. . ", "Notes.txt"},
        {"a\nb\tc\x7f"
         "d",
         "a-b-c-d.txt"},
        {std::string("x\0y", 3), "x-y.txt"},
        {"a\u0085b", "a-b.txt"},
        {"<b>x</b><img src=x>", "<b>x<-b><img src=x>.txt"},
        {"Встреча 会议 👩‍👩‍👧", "Встреча 会议 👩‍👩‍👧.txt"},
        {"   ", "Tolvex.txt"},
    };
    for (const auto& [title, name] : rows) EXPECT_EQ(SessionRules::exportName(title), name) << title;

    // The limit of 120 counts characters, not bytes: "я" takes two bytes in UTF-8, and 120 of them
    // are kept from 200.
    std::string long_;
    for (int i = 0; i < 200; ++i) long_ += "я";
    std::string kept;
    for (int i = 0; i < 120; ++i) kept += "я";
    EXPECT_EQ(SessionRules::exportName(long_), kept + ".txt");
    std::string families;
    for (int i = 0; i < 130; ++i) families += "👩‍👩‍👧";
    // The family emoji is several code points joined into one visible character and counts once.
    // 130 of them become 120 whole ones, and the 4 is the length of ".txt"; a cut inside one would
    // leave a different size.
    EXPECT_EQ(SessionRules::exportName(families).size(), 120 * std::string("👩‍👩‍👧").size() + 4);
}

TEST(SessionPageRules, ChipOrder) {
    InterpreterSession session;
    session.targetLang = "ru";
    // Copies the session and gives it empty translations in the listed languages; for the chips it
    // matters that a language is stored, not what its text is.
    const auto with = [&](std::vector<std::string> langs) {
        InterpreterSession copy = session;
        copy.translations = std::map<std::string, SessionTranslation>{};
        for (const auto& lang : langs) (*copy.translations)[lang] = {};
        return copy;
    };
    using Translating = SessionPage::Translating;
    struct Row {
        const char* name;
        InterpreterSession session;
        std::string shown;
        std::optional<Translating> translating;
        std::vector<Chip> chips;
    };
    // A chip is language, selected, done. The target comes first and is not repeated when it is
    // also stored; the others follow by code, so fr, de, ru gives ru, de, fr. A language being
    // translated for the first time gets a chip that is not done, a stored one being renewed keeps
    // its done mark, and a shown language that is neither stored nor running has no chip.
    const std::vector<Row> rows{
        {"only the target", session, "ru", std::nullopt, {{"ru", true, true}}},
        {"stored ones by code",
         with({"fr", "de", "ru"}),
         "fr",
         std::nullopt,
         {{"ru", false, true}, {"de", false, true}, {"fr", true, true}}},
        {"a new language being translated",
         with({"de"}),
         "pl",
         Translating{"pl", 40},
         {{"ru", false, true}, {"de", false, true}, {"pl", true, false}}},
        {"renewing a stored one adds nothing",
         with({"de"}),
         "de",
         Translating{"de", 40},
         {{"ru", false, true}, {"de", true, true}}},
        {"a failed new language: nothing selected",
         with({"de"}),
         "pl",
         std::nullopt,
         {{"ru", false, true}, {"de", false, true}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SessionPanel::chips(row.session, row.shown, row.translating), row.chips) << row.name;
}

TEST(SessionPageRules, TheSpokenTranslationPairsByStart) {
    // Just the url is filled in, so the pairing has to come from the file name. 3000.m4a finds its
    // partner although it stands last in the list, and 1000.m4a gets none instead of the nearest
    // one.
    const auto at = [](const char* name) {
        SessionRecording recording;
        recording.url = std::filesystem::path("/s/x.audio") / name;
        return recording;
    };
    const std::vector<SessionRecording> voice{at("2000.m4a"), at("0.m4a"), at("3000.m4a")};
    EXPECT_EQ(SessionRules::voiceTrack(at("3000.m4a"), voice)->url, voice[2].url);
    EXPECT_EQ(SessionRules::voiceTrack(at("zz.m4a"), voice)->url, voice[1].url);  // neither has a start
    EXPECT_FALSE(SessionRules::voiceTrack(at("1000.m4a"), voice));
}

// A page over a real store in a temporary folder, offscreen, with stand-ins for the helper and the sound server, on
// the app state's manual clock; no interpreter service unless a test makes one.
class SessionPageTest : public AppStateFixture {
protected:
    // The clock has to be set before make(), so that the state is built on the manual clock. The
    // kit and the text system are shared by the whole program and start fresh here, so that
    // nothing an earlier test left, such as clipboard text, is read.
    SessionPageTest() {
        resetKit();
        clock = &time;
        state = make();
        TextSystem::system = TextSystemCalls();
    }
    ~SessionPageTest() override {
        page.reset();
        resetKit();
    }

    InterpreterSessionStore& store() { return state->records().sessions(); }

    // Opening ends with settle(), so a test that has to see the page while it loads makes the page
    // itself instead.
    SessionPage& open(const std::string& id) {
        page = sessionPage(*state, id, standIns.seams());
        page->resize(1100, 700);
        page->show();
        settle();
        return *page;
    }

    // Until every load started has landed.
    void settle() {
        // Equal counts alone are not enough: the work of a landed load can queue more, so the
        // queue must also come up empty. While a test holds a load back, this wait cannot succeed.
        ASSERT_TRUE(settleUntil(*main, [&] { return page->landed() == page->loads() && main->drain() == 0; }));
    }

    void reload() {
        // Raising the counter tells the page that the store has changed. Writing through store()
        // does not do it, so tests call this after a save.
        state->records().sessionsVersion.set(state->records().sessionsVersion() + 1);
        settle();
    }

    // Null when the page shows no player card. Ask for it again after a change of track, which
    // makes a new card.
    SessionPlayerCard* card() const { return qobject_cast<SessionPlayerCard*>(page->playerCard()); }
    SessionTranscript& transcript() const { return *qobject_cast<SessionTranscript*>(page->transcriptArea()); }
    // Reads what the widgets display, in contrast to content().rows, which is the data they are
    // made from; for a long session there are fewer widgets than rows.
    std::vector<std::string> rowTexts() const {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<std::string> texts;
        for (auto* text : transcript().rowTexts()) texts.push_back(text->document().toPlainText().toStdString());
        return texts;
    }
    // A control by its anchor name, once the controls a redraw replaced are gone.
    template <class T = QWidget>
    T* control(const char* name) const {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->findChild<T*>(name);
    }
    std::vector<std::string> chipLabels() const {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<std::string> labels;
        for (auto* chip : page->panel()->findChildren<AChip*>())
            if (chip->isVisible()) labels.push_back(chip->label().title);
        return labels;
    }
    std::string text(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }

    // The state is given this clock's address and the page uses functions taken from standIns, so
    // both are declared before their user and outlive it.
    ManualClock time;
    std::unique_ptr<CountingState> state;
    SessionPageStandIns standIns;
    std::unique_ptr<SessionPage> page;
};

TEST_F(SessionPageTest, ShowsTheSessionAsWritten) {
    // Titles and sentences that look like markup must come out as plain text. Four sentences give
    // three rows: "and you" begins in lower case and joins the first, while the Chinese text and
    // the one beginning with an angle bracket open rows of their own.
    const auto saved = savedSession(
        store(), "<b>x</b><img src=x>",
        {{"Hello there", "Привет"}, {"and you", "и тебе"}, {"会议开始", "Встреча 👋"}, {"<i>y</i>", "<img src=y>"}});
    open(saved.id);
    EXPECT_EQ(page->header()->title()->text(), "<b>x</b><img src=x>");
    EXPECT_TRUE(page->header()->title()->isHeading());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Привет и тебе", "Встреча 👋", "<img src=y>"}));
    const auto originals = transcript().content().rows;
    ASSERT_EQ(originals.size(), 3u);
    EXPECT_EQ(originals[0].original, "Hello there and you");
    EXPECT_EQ(originals[2].original, "<i>y</i>");
    EXPECT_FALSE(page->playerCard());
    EXPECT_TRUE(page->header()->subtitle()->text().ends_with(" · EN → RU")) << page->header()->subtitle()->text();
    EXPECT_EQ(chipLabels(), std::vector<std::string>{"Russian ✓"});
    EXPECT_TRUE(page->panel()->findChildren<AChip*>().front()->isSelected());
}

TEST_F(SessionPageTest, ALostPhraseReadsAsAMarkedLine) {
    auto session = store().create("en", "ru");
    session.sentences = {sentence("We begin.", "Начнём."), lostSentence("", PhraseLoss::unrecognised),
                         lostSentence("and then the budget", PhraseLoss::untranslated)};
    store().save(session);
    open(session.id);
    page->setShowOriginal(false);
    // An unrecognised phrase has no words to show and gets a text from the interface. An
    // untranslated one shows its source where the translation would be, with the reason below it
    // in the place of the original.
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"Начнём.", text("interp.phraseUnrecognised"), "and then the budget"}));
    const auto rows = transcript().content().rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].lost);
    EXPECT_TRUE(rows[1].lost);
    EXPECT_EQ(rows[1].original, "");
    EXPECT_TRUE(rows[2].lost);
    EXPECT_EQ(rows[2].original, text("interp.phraseUntranslated"));
    const auto texts = transcript().rowTexts();
    EXPECT_FALSE(texts[0]->document().defaultFont().italic());
    EXPECT_TRUE(texts[1]->document().defaultFont().italic());
    const auto notes = texts[2]->parentWidget()->findChildren<KitText*>();
    ASSERT_EQ(notes.size(), 2u) << "the note shows with the originals hidden too";
    EXPECT_EQ(notes[1]->document().toPlainText().toStdString(), text("interp.phraseUntranslated"));
}

TEST_F(SessionPageTest, TheSourceNamesWhereTheTranslationsGoNowAndFollowsTheAccount) {
    // Set to work on this machine without its local model: the translations stay here, signed in or not.
    ASSERT_TRUE(state->settings().save({{"interpreterProvider", "local"}}));
    open(savedSession(store(), "Talk", {{"One.", "Один."}}).id);
    for (const bool signedIn : {false, true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        state->account().setSignedIn(signedIn ? std::optional(AccountStore::Account{"a@b.c", "pass", std::nullopt})
                                              : std::nullopt);
        settle();
        const std::string name = "Tolvex Offline";
        const auto* chip = control<AChip>("ws.source");
        // A missing chip is compared as "no chip", which fails with a readable message instead of
        // following a null pointer.
        EXPECT_EQ(chip ? chip->label().title : "no chip", name + " \u203A");
        std::vector<std::string> panelTexts;
        for (const auto* label : page->panel()->findChildren<KitLabel*>()) panelTexts.push_back(label->text());
        EXPECT_NE(std::find(panelTexts.begin(), panelTexts.end(), name), panelTexts.end())
            << "the session's source row";
    }
}

TEST_F(SessionPageTest, ALongTitleShortensAndLeavesTheHeaderButtonsInPlace) {
    std::string title;
    // Twelve repeats are wider than the page has room for, so the title has to give way. The last
    // check confirms this: its width is below the width it asks for.
    for (int i = 0; i < 12; ++i) title += "Quarterly всё ";
    open(savedSession(store(), title, {{"One.", "Один."}}).id);
    QApplication::processEvents();
    auto* toggle = control("ws.panelToggle");
    const QRect onPage(toggle->mapTo(page.get(), QPoint(0, 0)), toggle->size());
    EXPECT_TRUE(page->rect().contains(onPage)) << onPage.x() << " " << page->width();
    EXPECT_LT(page->header()->title()->width(), page->header()->title()->sizeHint().width());
}

TEST_F(SessionPageTest, TheSubtitleLeavesOutWhatItCannotRead) {
    auto session = savedSession(store(), "Meeting", {{"One.", "Один."}});
    // Without a readable start there is neither a date nor a length, and both parts are dropped
    // together with their separators.
    session.createdAt = "yesterday";
    store().save(session);
    open(session.id);
    EXPECT_EQ(page->header()->subtitle()->text(), "EN → RU");

    // Start and end are equal, so the length is nothing, yet it is still one of the three parts.
    session.createdAt = InterpreterSessionStore::now(time);
    session.updatedAt = session.createdAt;
    store().save(session);
    reload();
    const std::string subtitle = page->header()->subtitle()->text();
    // '\xB7' is the last byte of "·" in UTF-8. Two separators mean three parts.
    EXPECT_EQ(std::count(subtitle.begin(), subtitle.end(), '\xB7'), 2) << subtitle;  // date · length · languages
}

TEST_F(SessionPageTest, WithoutSentencesTheTranscriptIsEmpty) {
    open(savedSession(store(), "", {}).id);
    EXPECT_EQ(transcript().content().kind, ContentKind::rows);
    EXPECT_TRUE(rowTexts().empty());
    EXPECT_EQ(page->header()->title()->text(), text("ws.untitledSession"));
}

TEST_F(SessionPageTest, AnUnreadableSessionSaysSoAndKeepsItsRecordingsPlayable) {
    const auto saved = savedSession(store(), "Gone", {{"One.", "Один."}});
    recordingOf(store(), standIns, saved.id, 1'700'000'000'000, 10, false);
    // Just the session's own file is removed; its audio folder stays, which is why the card can
    // still play.
    std::filesystem::remove(store().dir() / (saved.id + ".json"));
    // Made without open(), which would wait until the loading state is over.
    page = sessionPage(*state, saved.id, standIns.seams());
    EXPECT_EQ(transcript().content().kind, ContentKind::loading);  // until the load lands
    EXPECT_TRUE(transcript().findChild<Spinner*>());
    settle();
    EXPECT_EQ(transcript().content().kind, ContentKind::unreadable);
    EXPECT_FALSE(transcript().findChild<Spinner*>());
    EXPECT_TRUE(page->header()->title()->text().empty());
    EXPECT_FALSE(page->header()->subtitle()->isVisibleTo(page.get()));
    ASSERT_TRUE(card());
    card()->playButton()->click();
    EXPECT_TRUE(settleUntil(*main, [&] { return page->player().isPlaying(); }));
    EXPECT_TRUE(page->panel()->findChildren<QWidget*>().empty() ||
                page->panel()->findChildren<AChip*>().empty());  // the panel is empty

    page.reset();
    // An id that is not one of the store's ends in the same unreadable state as a missing file.
    page = sessionPage(*state, "../not-an-id", standIns.seams());
    settle();
    EXPECT_EQ(transcript().content().kind, ContentKind::unreadable);
}

TEST_F(SessionPageTest, OnlyTheNewestLoadApplies) {
    const auto saved = savedSession(store(), "Before", {{"One.", "Один."}});
    recordingOf(store(), standIns, saved.id, 1'700'000'000'000, 10, false);
    auto seams = standIns.seams();
    // The first load reads the old title and is held until the second has landed.
    std::latch held(1);
    // exchange() lets exactly one call see true, so the second load passes straight through even
    // if the two overlap. The holding flag tells the test that the first load is stuck.
    std::atomic<bool> first = true, holding = false;
    seams.infos = [infos = seams.infos, &held, &first, &holding](const std::vector<std::filesystem::path>& files) {
        if (first.exchange(false)) {
            holding = true;
            held.wait();
        }
        return infos(files);
    };
    page = sessionPage(*state, saved.id, seams);
    // The rename has to wait for this, or the first load could read the new title already and the
    // test would prove nothing.
    ASSERT_TRUE(waitFor([&] { return holding.load(); }));
    store().rename(saved.id, "After");
    state->records().sessionsVersion.set(state->records().sessionsVersion() + 1);
    ASSERT_EQ(page->loads(), 2u);
    ASSERT_TRUE(settleUntil(*main, [&] { return page->landed() == 1; }));
    EXPECT_EQ(page->header()->title()->text(), "After");
    // Releasing the first load also matters for the end of the test: it uses the latch and the
    // flags by reference, so it has to be through before they go out of scope.
    held.count_down();
    // The late load is still counted as landed, though its old title is not applied. Otherwise
    // landed() and loads() would stay apart and settle() would not succeed.
    ASSERT_TRUE(settleUntil(*main, [&] { return page->landed() == 2; }));
    EXPECT_EQ(page->header()->title()->text(), "After");
}

TEST_F(SessionPageTest, TheRecordingChoiceListsStartTimesAndStopsPlaybackFirst) {
    const auto saved = savedSession(store(), "Rec", {{"One.", "Один."}});
    // The first recording's name gives no start time.
    const auto noStart = store().dir() / (saved.id + ".audio") / "0.m4a";
    recordingOf(store(), standIns, saved.id, 1'700'000'000'000, 10, false);
    // recordingOf() has put a recording in this folder by now, so it exists; opening a stream does
    // not create missing folders.
    std::ofstream(noStart) << "m4a";
    standIns.seconds[noStart] = 5;
    recordingOf(store(), standIns, saved.id, 1'700'000'100'000, 20, false);
    open(saved.id);
    ASSERT_EQ(page->recordings().size(), 3u);
    auto* choice = control<ADropdownBase>("session.recording");
    ASSERT_TRUE(choice);
    QTest::mouseClick(choice, Qt::LeftButton, {}, choice->rect().center());
    auto* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    auto* list = popup->findChild<APopupListView*>();
    const auto& entries = list->model().entries();
    ASSERT_EQ(entries.size(), 3u);
    // Entries are numbered in order, and the time is added when the name gives one. The file named
    // 0 comes first and has a bare "1".
    EXPECT_EQ(entries[0].title, "1");
    EXPECT_EQ(entries[1].title, "2 · " + SessionDates::time(*page->recordings()[1].start, state->ui().t()));
    EXPECT_EQ(entries[2].title, "3 · " + SessionDates::time(*page->recordings()[2].start, state->ui().t()));

    // click() works without a mouse event, so the popup stays open and list can still be used
    // below.
    card()->playButton()->click();
    ASSERT_TRUE(settleUntil(*main, [&] { return page->player().isPlaying(); }));
    pickEntry(*list, 2);
    ASSERT_TRUE(settleUntil(*main, [&] { return page->recordingIndex() == 2; }));
    EXPECT_FALSE(page->player().isPlaying());
    // Choosing another recording stops the player completely instead of pausing it: no current
    // file remains and the old sound is stopped.
    EXPECT_FALSE(page->player().current());
    EXPECT_TRUE(standIns.sounds.back()->stopped);
    EXPECT_EQ(card()->shown().url, page->recordings()[2].url);
    EXPECT_EQ(card()->time()->text(), "0:00 / 0:20");

    // With the third recording gone, the card keeps the index until the next load sets it back.
    std::filesystem::remove(page->recordings()[2].url);
    // Index 2 no longer fits a list of two, so the load returns to 0.
    reload();
    EXPECT_EQ(page->recordingIndex(), 0);
    EXPECT_EQ(card()->shown().url, page->recordings()[0].url);
}

TEST_F(SessionPageTest, WithoutRecordingsTheRecordingRowIsAbsent) {
    open(savedSession(store(), "None", {{"One.", "Один."}}).id);
    EXPECT_FALSE(control("session.recording"));
    EXPECT_FALSE(page->playerCard());
}

TEST_F(SessionPageTest, TheTrackSwitchKeepsThePlace) {
    const auto saved = savedSession(store(), "Tracks", {{"One.", "Один."}});
    recordingOf(store(), standIns, saved.id, 1'700'000'000'000, 30, true);
    open(saved.id);
    ASSERT_TRUE(card() && card()->trackSwitch());
    const auto heard = page->recordings()[0];
    const auto voice = page->voiceRecordings()[0];

    // At 0 s and not playing only the selection changes.
    card()->trackSwitch()->press(1);
    ASSERT_TRUE(settleUntil(*main, [&] { return card() && card()->shown() == voice; }));
    EXPECT_FALSE(page->player().current());
    card()->trackSwitch()->press(0);
    ASSERT_TRUE(settleUntil(*main, [&] { return card() && card()->shown() == heard; }));

    struct Row {
        const char* name;
        bool playing;
    };
    for (const Row row : {Row{"paused", false}, Row{"playing", true}}) {
        page->player().seek(heard, 12.5, row.playing);
        ASSERT_TRUE(settleUntil(*main, [&] { return page->player().isPlaying() == row.playing; })) << row.name;
        // The count is taken before the switch, so the wait below ends with a sound made for the
        // new track and not with the old one.
        const std::size_t sounds = standIns.sounds.size();
        card()->trackSwitch()->press(1);
        EXPECT_EQ(page->player().current(), voice.url) << row.name;
        ASSERT_TRUE(settleUntil(*main, [&] { return standIns.sounds.size() > sounds; })) << row.name;
        // The new sound starts at 12.5 s, paused or playing as the old one was. The label cuts
        // this to 0:12.
        EXPECT_DOUBLE_EQ(standIns.sounds.back()->time, 12.5) << row.name;
        EXPECT_DOUBLE_EQ(page->player().position(), 12.5) << row.name;
        EXPECT_EQ(page->player().isPlaying(), row.playing) << row.name;
        EXPECT_EQ(standIns.sounds.back()->playing, row.playing) << row.name;
        EXPECT_EQ(card()->time()->text(), "0:12 / 0:30") << row.name;
        card()->trackSwitch()->press(0);
        ASSERT_TRUE(settleUntil(*main, [&] { return page->player().current() == heard.url; })) << row.name;
        page->player().stop();
    }
}

TEST_F(SessionPageTest, ThePlayerCardFollowsThePlayer) {
    const auto saved = savedSession(store(), "Play", {{"One.", "Один."}});
    recordingOf(store(), standIns, saved.id, 1'700'000'000'000, 20, false);
    open(saved.id);
    ASSERT_TRUE(card());
    EXPECT_FALSE(card()->trackSwitch());  // no spoken translation beside it
    EXPECT_EQ(card()->playButton()->accessibleName().toStdString(), text("sessions.play"));
    EXPECT_EQ(card()->height(), 54);
    card()->playButton()->click();
    ASSERT_TRUE(settleUntil(*main, [&] { return page->player().isPlaying(); }));
    EXPECT_TRUE(card()->playButton()->showsPause());
    EXPECT_EQ(card()->playButton()->accessibleName().toStdString(), text("sessions.pause"));

    // A click in the middle of the waveform moves to the middle.
    Waveform* waveform = card()->waveform();
    QTest::mouseClick(waveform, Qt::LeftButton, {}, QPoint(waveform->width() / 2, waveform->rect().center().y()));
    // One pixel of the waveform stands for 20 / width seconds, so the click may be off by that
    // much; the tiny extra allows for rounding. A place just under 10 reads 0:09, because the
    // clock cuts fractions off.
    EXPECT_NEAR(page->player().position(), 10, 20.0 / waveform->width() + 1e-9);
    EXPECT_TRUE(card()->time()->text() == "0:09 / 0:20" || card()->time()->text() == "0:10 / 0:20");

    // The speed menu offers five speeds and sets the player's.
    auto* speed = card()->speed();
    QTest::mouseClick(speed, Qt::LeftButton, {}, speed->rect().center());
    auto* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    auto* list = popup->findChild<APopupListView*>();
    std::vector<std::string> titles;
    for (const auto& entry : list->model().entries()) titles.push_back(entry.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"0.75x", "1x", "1.25x", "1.5x", "2x"}));
    // Entry 3, counted from zero, is 1.5x. The choice has to reach the player, the current sound
    // and the control's own title.
    pickEntry(*list, 3);
    ASSERT_TRUE(settleUntil(*main, [&] { return page->player().rate() == 1.5; }));
    EXPECT_EQ(standIns.sounds.back()->rate, 1.5);
    EXPECT_EQ(speed->title(), "1.5x");

    card()->playButton()->click();
    EXPECT_FALSE(page->player().isPlaying());
    EXPECT_FALSE(card()->playButton()->showsPause());
}

TEST_F(SessionPageTest, PlayOnOpenStartsTheFirstRecordingOnce) {
    const auto saved = savedSession(store(), "Play", {{"One.", "Один."}});
    recordingOf(store(), standIns, saved.id, 1'700'000'000'000, 20, false);
    recordingOf(store(), standIns, saved.id, 1'700'000'100'000, 20, false);
    // The request is set before the page opens and is used up by the load that starts playback, so
    // a later load finds it cleared.
    state->workspace().setPlayOnOpen(true);
    open(saved.id);
    ASSERT_TRUE(settleUntil(*main, [&] { return page->player().isPlaying(); }));
    EXPECT_EQ(page->player().current(), page->recordings()[0].url);
    EXPECT_FALSE(state->workspace().playOnOpen());
    card()->playButton()->click();  // paused
    reload();
    EXPECT_FALSE(page->player().isPlaying());
    EXPECT_EQ(standIns.sounds.size(), 1u);
}

TEST_F(SessionPageTest, TheShownLanguageDecidesTheTranscriptAndTheAgainRow) {
    auto session = savedSession(store(), "Langs", {{"Good morning.", "Доброе утро."}});
    // The German text has a blank line and a final line feed, neither of which becomes a row: two
    // rows come out.
    session.translations = std::map<std::string, SessionTranslation>{{"de", {"Guten Morgen.\n\nWie geht's?\n", "", 1}},
                                                                     {"fr", {"Bonjour.", "", 1}}};
    store().save(session);
    open(session.id);
    EXPECT_EQ(chipLabels(), (std::vector<std::string>{"Russian ✓", "German ✓", "French ✓"}));
    EXPECT_FALSE(control<QAbstractButton>("session.again")->isEnabled());  // the target language is shown

    control<QAbstractButton>("session.lang.de")->click();
    EXPECT_EQ(page->viewLang(), "de");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Guten Morgen.", "Wie geht's?"}));
    // A stored translation is split by lines and not matched to sentences, so its rows carry no
    // original.
    EXPECT_TRUE(transcript().content().rows[0].original.empty());
    EXPECT_TRUE(control<AChip>("session.lang.de")->isSelected());
    EXPECT_TRUE(control<QAbstractButton>("session.again")->isEnabled());
    reload();
    EXPECT_EQ(page->viewLang(), "de");  // kept across loads

    // The originals switch hides the source under each line until the next load takes the setting again.
    control<QAbstractButton>("session.lang.ru")->click();
    ASSERT_EQ(transcript().rowTexts().size(), 1u);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One sentence gives two texts, the translation and its original below. After the switch one
    // is left, once the removed widget is gone, which is why the check after the click waits.
    EXPECT_EQ(transcript().findChildren<KitText*>().size(), 2);
    control<QAbstractButton>("session.showOriginal")->click();
    EXPECT_FALSE(page->showOriginal());
    ASSERT_TRUE(settleUntil(*main, [&] { return transcript().findChildren<KitText*>().size() == 1; }));
    ASSERT_TRUE(state->settings().save({{"interpreterShowSource", false}}));
    reload();
    EXPECT_FALSE(page->showOriginal());
    // "yes" is not taken as true or false, so the page falls back to showing the originals.
    ASSERT_TRUE(state->settings().save({{"interpreterShowSource", "yes"}}));
    reload();
    EXPECT_TRUE(page->showOriginal());
}

TEST_F(SessionPageTest, CopyPutsTheShownTranslationOnTheClipboardAndMarksItForASecondAndAHalf) {
    auto session = savedSession(store(), "Copy", {{"Hello there", "Привет"}, {"and you", "и тебе"}, {"Bye", "Пока"}});
    session.translations = std::map<std::string, SessionTranslation>{{"de", {"Hallo\nTschüss", "", 3}}};
    store().save(session);
    open(session.id);
    // "-" stands for a clipboard without text, so that it can be told from an empty text that was
    // copied.
    const auto clipboard = [] { return TextSystem::system.clipboard().data(0, "text/plain").value_or("-"); };
    auto* copy = control<QAbstractButton>("session.copy");
    EXPECT_EQ(copy->text().toStdString(), text("s.se.copyAll"));
    copy->click();
    // Copying joins sentences by the same rule as the display lines and closes a line with a full
    // stop where it has none. The stored German text further down is copied as it is.
    EXPECT_EQ(clipboard(), "Привет и тебе.\nПока.");  // never the source, whatever the switch says
    EXPECT_TRUE(page->panel()->copied());
    EXPECT_EQ(control<QAbstractButton>("session.copy")->text().toStdString(), text("common.copied"));

    // The mark's timer must be sleeping on the clock before time moves, or the advance would pass
    // before it starts. 1499 ms leave the mark, one more reaches 1500 and removes it.
    time.waitForSleepers(1);
    time.advance(1499ms);
    main->drain();
    EXPECT_TRUE(page->panel()->copied());
    time.advance(1ms);
    ASSERT_TRUE(settleUntil(*main, [&] { return !page->panel()->copied(); }));
    EXPECT_EQ(control<QAbstractButton>("session.copy")->text().toStdString(), text("s.se.copyAll"));

    page->showLang("de");
    control<QAbstractButton>("session.copy")->click();
    EXPECT_EQ(clipboard(), "Hallo\nTschüss");
    page->showLang("pl");  // no stored translation: empty text
    control<QAbstractButton>("session.copy")->click();
    EXPECT_EQ(clipboard(), "");
}

TEST_F(SessionPageTest, ExportAsksWithTheSafeNameAndWritesTheShownText) {
    auto session = savedSession(store(), "Meeting/2026", {{"", "Привет."}, {"", "Пока."}});
    open(session.id);
    const auto file = dir / "out" / "meeting.txt";
    std::filesystem::create_directories(file.parent_path());
    auto* exportMenu = control<QAbstractButton>("session.export");
    ASSERT_TRUE(exportMenu);
    QTest::mouseClick(exportMenu, Qt::LeftButton, {}, exportMenu->rect().center());
    auto* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    auto* list = popup->findChild<APopupListView*>();
    ASSERT_EQ(list->model().entries().size(), 2u);
    EXPECT_EQ(list->model().entries()[0].title, text("s.se.exportTranslation"));
    EXPECT_EQ(list->model().entries()[1].title, text("s.se.exportBoth"));

    // This is the path the save question will answer with, so it has to be set before the entry is
    // picked.
    standIns.saveTo = file;
    pickEntry(*list, 1);
    ASSERT_TRUE(settleUntil(*main, [&] { return std::filesystem::exists(file); }));
    EXPECT_EQ(standIns.proposed, std::vector<std::string>{"Meeting-2026.txt"});
    std::stringstream written;
    written << std::ifstream(file).rdbuf();
    EXPECT_EQ(written.str(), "\n\nПривет.\nПока.");  // sentences without source: two line feeds first

    // false leaves the source out, and with it the two line feeds. The file is overwritten, not
    // added to.
    page->exportShown(false);
    written = std::stringstream();
    written << std::ifstream(file).rdbuf();
    EXPECT_EQ(written.str(), "Привет.\nПока.");

    // Cancelled: nothing is written.
    standIns.saveTo.reset();
    std::filesystem::remove(file);
    page->exportShown(false);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(page->error());
}

TEST_F(SessionPageTest, AFailedExportSaysSoInTheErrorStrip) {
    auto session = savedSession(store(), "", {{"One.", "Один."}});
    open(session.id);
    // A folder stands where the file should go.
    const auto folder = dir / "taken.txt";
    // A folder cannot be opened for writing as a file, whatever the rights of the user who runs
    // the tests.
    std::filesystem::create_directories(folder);
    standIns.saveTo = folder;
    page->exportShown(false);
    EXPECT_EQ(standIns.proposed, std::vector<std::string>{"Tolvex.txt"});
    ASSERT_TRUE(page->error());
    const std::string prefix = text("s.se.exportFailed", {{"error", ""}});
    EXPECT_EQ(page->error()->substr(0, prefix.size()), prefix);
    EXPECT_GT(page->error()->size(), prefix.size());
    QApplication::processEvents();
    auto* strip = page->findChild<AStrip*>();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->kind(), AStrip::Kind::bad);
    EXPECT_TRUE(strip->isVisibleTo(page.get()));

    standIns.saveTo = dir / "fine.txt";
    page->exportShown(false);
    EXPECT_FALSE(page->error());
    EXPECT_TRUE(std::filesystem::exists(dir / "fine.txt"));
}

TEST_F(SessionPageTest, DeleteAsksStopsPlaybackRemovesTheFilesAndLeaves) {
    const auto saved = savedSession(store(), "Delete me", {{"One.", "Один."}});
    recordingOf(store(), standIns, saved.id, 1'700'000'000'000, 20, true);
    state->workspace().setOpenSessionId(saved.id);
    open(saved.id);
    card()->playButton()->click();
    ASSERT_TRUE(settleUntil(*main, [&] { return page->player().isPlaying(); }));

    for (const bool yes : {false, true}) {
        std::optional<std::string> asked;
        // The answer is set up before the click, because the dialog does not exist until then.
        // Button 0 confirms and button 1 cancels.
        whenAlertShown([&](DialogPanel& panel) {
            asked = panel.alert()->messageText;
            panel.findChild<QAbstractButton*>(yes ? "dialog.button.0" : "dialog.button.1")->click();
        });
        const auto version = state->records().sessionsVersion();
        control<QAbstractButton>("session.delete")->click();
        ASSERT_TRUE(settleUntil(*main, [&] { return asked.has_value(); })) << yes;
        EXPECT_EQ(*asked, text("s.se.deleteTitle"));
        if (!yes) {
            // Gives a deletion that went ahead in spite of the refusal a chance to show.
            QApplication::processEvents();
            EXPECT_TRUE(page->player().isPlaying());
            EXPECT_TRUE(std::filesystem::exists(store().dir() / (saved.id + ".json")));
            EXPECT_EQ(state->workspace().openSessionId(), saved.id);
            continue;
        }
        ASSERT_TRUE(settleUntil(*main, [&] { return !state->workspace().openSessionId(); }));
        EXPECT_FALSE(page->player().isPlaying());
        EXPECT_TRUE(standIns.sounds.back()->stopped);
        EXPECT_FALSE(std::filesystem::exists(store().dir() / (saved.id + ".json")));
        EXPECT_FALSE(std::filesystem::exists(store().dir() / (saved.id + ".audio")));
        EXPECT_FALSE(std::filesystem::exists(store().dir() / (saved.id + ".voice")));
        EXPECT_EQ(state->records().sessionsVersion(), version + 1);
    }
}

TEST_F(SessionPageTest, RenameGoesToTheStoreWithoutAServiceAndKeepsABlankOut) {
    const auto saved = savedSession(store(), "Old", {{"One.", "Один."}});
    open(saved.id);
    struct Row {
        std::string typed;
        std::string title;
    };
    // The blank name must leave the old title in place; the other loses its outer spaces and keeps
    // its tags as plain text.
    for (const Row& row : {Row{"   ", "Old"}, Row{"  <b>Новое</b> 名前  ", "<b>Новое</b> 名前"}}) {
        std::optional<std::string> prefilled;
        whenAlertShown([&](DialogPanel& panel) {
            auto* field = panel.findChild<QLineEdit*>();
            prefilled = field->text().toStdString();
            // Typed as an input method commits it, over the selected old name.
            field->selectAll();
            // A commit string replaces the selected text, and it can carry characters that no
            // single key would type.
            QInputMethodEvent typed;
            typed.setCommitString(QString::fromStdString(row.typed));
            QApplication::sendEvent(field, &typed);
            panel.findChild<QAbstractButton*>("dialog.button.0")->click();
            // Confirming a blank name is not expected to close the dialog, so it is cancelled to
            // let the loop go on.
            if (text::isBlank(row.typed)) panel.findChild<QAbstractButton*>("dialog.button.1")->click();
        });
        const auto version = state->records().sessionsVersion();
        control<QAbstractButton>("session.rename")->click();
        ASSERT_TRUE(settleUntil(*main, [&] { return prefilled.has_value(); }));
        EXPECT_EQ(*prefilled, page->session()->title);
        if (text::isBlank(row.typed)) {
            QApplication::processEvents();
            EXPECT_EQ(state->records().sessionsVersion(), version);
        } else {
            ASSERT_TRUE(settleUntil(*main, [&] { return state->records().sessionsVersion() == version + 1; }));
        }
        settle();
        EXPECT_EQ(page->header()->title()->text(), row.title);
        EXPECT_EQ(store().get(saved.id)->title, row.title);
    }
}

TEST_F(SessionPageTest, BackContinueAndThePanelToggleGoThroughTheRoute) {
    const auto saved = savedSession(store(), "Route", {{"One.", "Один."}});
    WorkspaceRoute& route = state->workspace();
    route.setOpenSessionId(saved.id);
    // A session opened from another page remembers it, and going back uses that up: the second
    // visit, without it, ends at the list.
    route.setSessionBack(WorkspacePage::interpreter);
    route.go(WorkspacePage::sessions);
    open(saved.id);
    control<QAbstractButton>("session.back")->click();
    EXPECT_FALSE(route.openSessionId());
    EXPECT_FALSE(route.sessionBack());
    EXPECT_EQ(route.page(), WorkspacePage::interpreter);

    route.setOpenSessionId(saved.id);
    route.go(WorkspacePage::sessions);
    control<QAbstractButton>("session.back")->click();
    EXPECT_FALSE(route.openSessionId());
    EXPECT_EQ(route.page(), WorkspacePage::sessions);  // the list

    route.setOpenSessionId(saved.id);
    // The header's toggle stays the same widget over both clicks, so the pointer is kept and its
    // name read again.
    auto* toggle = control<QAbstractButton>("ws.panelToggle");
    EXPECT_EQ(toggle->accessibleName().toStdString(), text("ws.hidePanel"));
    toggle->click();
    EXPECT_EQ(toggle->accessibleName().toStdString(), text("ws.showPanel"));
    EXPECT_FALSE(page->panel()->isVisibleTo(page.get()));
    toggle->click();
    EXPECT_TRUE(page->panel()->isVisibleTo(page.get()));

    // Without an interpreter service, continuing only switches to the interpreter page.
    control<QAbstractButton>("session.continue")->click();
    EXPECT_FALSE(route.openSessionId());
    EXPECT_EQ(route.page(), WorkspacePage::interpreter);
}

TEST_F(SessionPageTest, AKeyboardUserReachesAndUsesThePanel) {
    const auto saved = savedSession(store(), "Keys", {{"One.", "Один."}});
    open(saved.id);
    // A widget has the focus just while its window is active, so hasFocus() below depends on this.
    page->activateWindow();
    auto* copy = control<QAbstractButton>("session.copy");
    copy->setFocus();
    QTest::keyClick(copy, Qt::Key_Space);
    EXPECT_TRUE(page->panel()->copied());
    // The panel is made again with the mark, and the keyboard's place comes with it.
    auto* again = control<QAbstractButton>("session.copy");
    EXPECT_TRUE(again->hasFocus());
    // focusPolicy() is a set of flags, so Tab is picked out with a mask; a button that takes
    // clicks as well passes too.
    EXPECT_EQ(again->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(control<QAbstractButton>("session.delete")->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(control<QAbstractButton>("session.continue")->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST_F(SessionPageTest, AScreenReaderReadsTheControlsByName) {
    const auto saved = savedSession(store(), "Read", {{"One.", "Один."}});
    recordingOf(store(), standIns, saved.id, 1'700'000'000'000, 20, true);
    open(saved.id);
    struct Row {
        const char* anchor;
        QAccessible::Role role;
        std::string name;  // the start of what it reads
    };
    // Names are compared by their beginning because a menu or choice may read its value after the
    // label. Back has no expected text here, and since every name begins with "", the check
    // further down that the name is not empty covers it.
    const std::vector<Row> rows{
        {"session.back", QAccessible::Button, ""},
        {"session.rename", QAccessible::Button, text("ws.renameSession")},
        {"ws.panelToggle", QAccessible::Button, text("ws.hidePanel")},
        {"session.recording", QAccessible::Button, text("s.se.recording")},
        {"session.addLanguage", QAccessible::ButtonMenu, "+ " + text("s.se.language")},
        {"session.showOriginal", QAccessible::CheckBox, text("ws.showOriginal")},
        {"session.copy", QAccessible::Button, text("s.se.copyAll")},
        {"session.export", QAccessible::ButtonMenu, text("s.se.export")},
        {"session.delete", QAccessible::Button, text("s.se.delete")},
        {"session.continue", QAccessible::Button, text("s.se.continue")},
    };
    for (const Row& row : rows) {
        QWidget* widget = control(row.anchor);
        ASSERT_TRUE(widget) << row.anchor;
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(read) << row.anchor;
        EXPECT_EQ(read->role(), row.role) << row.anchor;
        EXPECT_TRUE(read->text(QAccessible::Name).toStdString().starts_with(row.name))
            << row.anchor << ": " << read->text(QAccessible::Name).toStdString();
        EXPECT_FALSE(read->text(QAccessible::Name).isEmpty()) << row.anchor;
    }
    QAccessibleInterface* play = QAccessible::queryAccessibleInterface(card()->playButton());
    EXPECT_EQ(play->text(QAccessible::Name).toStdString(), text("sessions.play"));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(card()->speed())
                    ->text(QAccessible::Name)
                    .toStdString()
                    .starts_with(text("s.se.speed")));
}

TEST_F(SessionPageTest, ContinueIsOffOnlyWhileTheInterpreterListens) {
    const auto saved = savedSession(store(), "Go on", {{"One.", "Один."}});
    open(saved.id);
    // The service is local and ends before the fixture's page would, so the page and the link are
    // dropped at the end of the test, while it still exists.
    ViewService service(state->ui(), state->settings(), state->models(), state->records(), state->shared(),
                        state->links(), std::make_shared<StandInRecorder>());
    state->links().interpreter.assign(&service);  // after the page: the page takes up the service that comes
    using Status = InterpreterService::Status;
    const std::vector<std::pair<Status, bool>> rows{{Status::idle, true},
                                                    {Status::starting, true},
                                                    {Status::listening, false},
                                                    {Status::finishing, true},
                                                    {Status::error, true}};
    for (const auto& [status, enabled] : rows) {
        service.setStatus(status);
        EXPECT_EQ(control<QAbstractButton>("session.continue")->isEnabled(), enabled) << int(status);
    }
    service.setStatus(Status::idle);
    state->workspace().setOpenSessionId(saved.id);
    control<QAbstractButton>("session.continue")->click();
    EXPECT_EQ(service.calls, std::vector<std::string>{"start - - -"});
    ASSERT_TRUE(service.record());
    EXPECT_EQ(service.record()->id, saved.id);
    EXPECT_FALSE(state->workspace().openSessionId());
    EXPECT_EQ(state->workspace().page(), WorkspacePage::interpreter);
    page.reset();
    state->links().interpreter.assign(nullptr);
}

// A service whose whole-session translations wait on workers until the test ends them, reporting what the test says.
class ScriptedTranslations final : public InterpreterService {
public:
    using InterpreterService::InterpreterService;

    // Shared by the worker and the test, so progress can still be called after the run has ended.
    struct Call {
        std::string lang;
        std::function<void(double)> progress;
        std::promise<std::optional<std::string>> answer;  // the translated text; none fails
    };

    // Runs on a worker: it publishes the call, reports 0 %, and blocks until the test sets the
    // answer. The stop token is not used, so a run ends when it is answered, and a test has to
    // answer every call it starts.
    InterpreterSession translateSession(const std::string& id, const std::string& target,
                                        std::function<void(double percent)> onProgress, std::stop_token) override {
        auto call = std::make_shared<Call>();
        call->lang = target;
        call->progress = std::move(onProgress);
        // The future is taken before the call is published, so the test can answer at once.
        auto answer = call->answer.get_future();
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        // Outside the lock, so that the report cannot hold up call(), which the test polls.
        call->progress(0);
        const auto text = answer.get();
        if (!text) throw ModelError::keyed("err.sessionDeleted");
        auto session = *records_.sessions().get(id);
        session.translations = std::map<std::string, SessionTranslation>{{target, {*text, "", 1}}};
        return session;
    }

    std::shared_ptr<Call> call(std::size_t index) {
        std::lock_guard lock(mutex_);
        return index < calls_.size() ? calls_[index] : nullptr;
    }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<Call>> calls_;
};

TEST_F(SessionPageTest, TheProgressFollowsItsOwnRunOnly) {
    const auto saved = savedSession(store(), "Runs", {{"One.", "Один."}});
    ScriptedTranslations service(state->ui(), state->settings(), state->models(), state->records(), state->shared(),
                                 state->links(), std::make_shared<StandInRecorder>());
    state->links().interpreter.assign(&service);
    open(saved.id);
    // -1 stands for no run, as 0 is a valid percentage.
    const auto percentOf = [&] { return page->translating() ? page->translating()->percent : -1; };

    page->showLang("de");
    page->translate("de");
    ASSERT_TRUE(settleUntil(*main, [&] { return service.call(0) != nullptr; }));
    EXPECT_EQ(chipLabels(), (std::vector<std::string>{"Russian ✓", "German · 0 %"}));
    service.call(0)->progress(40);
    ASSERT_TRUE(settleUntil(*main, [&] { return percentOf() == 40; }));
    EXPECT_EQ(chipLabels(), (std::vector<std::string>{"Russian ✓", "German · 40 %"}));
    EXPECT_EQ(transcript().content().percent, 40);

    // A second run into another language: the first run's reports no longer count.
    page->showLang("fr");
    page->translate("fr");
    ASSERT_TRUE(settleUntil(*main, [&] { return service.call(1) != nullptr; }));
    EXPECT_EQ(page->translating()->lang, "fr");
    // The old run reports 90 while French is at 0. The drain runs whatever that report queued, so
    // an unchanged 0 shows that it was dropped.
    service.call(0)->progress(90);
    main->drain();
    EXPECT_EQ(page->translating()->lang, "fr");
    EXPECT_EQ(percentOf(), 0);

    // The first run ends the progress whatever it names; a late report of the second then changes nothing.
    service.call(0)->answer.set_value("Hallo.");
    ASSERT_TRUE(settleUntil(*main, [&] { return !page->translating(); }));
    service.call(1)->progress(50);
    main->drain();
    EXPECT_FALSE(page->translating());
    // No text makes translateSession() throw, and the error is still shown though the progress
    // ended before. This also frees the last waiting worker.
    service.call(1)->answer.set_value(std::nullopt);
    ASSERT_TRUE(settleUntil(*main, [&] { return page->error().has_value(); }));
    EXPECT_EQ(*page->error(), text("sessions.translateError",
                                   {{"error", ModelErrors::text("err.sessionDeleted", {}, state->ui().t())}}));
    // The page uses the service, a local here, so it has to go first.
    page.reset();
    state->links().interpreter.assign(nullptr);
}

TEST_F(SessionPageTest, TabGoesAsTheEyeDoesAfterPartsAreMadeAgain) {
    const auto saved = savedSession(store(), "Tabs", {{"One.", "Один."}});
    recordingOf(store(), standIns, saved.id, 1'700'000'000'000, 20, true);
    open(saved.id);
    page->chooseTrack(1);        // the card is made again, after the panel
    page->panel()->copyShown();  // and the panel after it
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<std::string> reached;
    QWidget* at = control("session.back");
    // The focus chain is a ring, so the loop stops after 40 widgets. Hidden widgets and ones that
    // Tab skips are left out of the list.
    for (int i = 0; i < 40 && at; ++i, at = at->nextInFocusChain())
        if (!at->objectName().isEmpty() && (at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(page.get()))
            reached.push_back(at->objectName().toStdString());
    // A name that was not reached gets the length of the list. Each name is compared as smaller
    // than the next, and the last as smaller than the length, so together the checks also prove
    // that all five were reached.
    const auto place = [&](const std::string& name) {
        return std::find(reached.begin(), reached.end(), name) - reached.begin();
    };
    EXPECT_LT(place("session.back"), place("session.rename"));
    EXPECT_LT(place("session.rename"), place("session.track"));
    EXPECT_LT(place("session.track"), place("session.copy"));
    EXPECT_LT(place("session.copy"), place("session.continue"));
    EXPECT_LT(place("session.continue"), std::ptrdiff_t(reached.size()));
}

TEST_F(SessionPageTest, LongSessionsMakeTheirRowsAsTheyScroll) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 0; i < 500; ++i) texts.emplace_back("Sentence " + std::to_string(i) + ".", "Фраза.");
    open(savedSession(store(), "Long", texts).id);
    EXPECT_EQ(transcript().content().rows.size(), 500u);
    const auto made = transcript().rowTexts().size();
    EXPECT_LT(made, 500u);
    EXPECT_GE(made, std::size_t(SessionTranscript::batch));
    // Reaching the bottom makes the next rows. The limit of 100 rounds ends the loop if none come.
    for (int i = 0; i < 100 && transcript().rowTexts().size() < 500; ++i) {
        auto* bar = transcript().scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(transcript().rowTexts().size(), 500u);
}

// Lines of 60,000 characters and of a megabyte: the page opens, scrolls and takes a new width while it answers, each
// line showing its start and the link to the whole of it.
TEST_F(SessionPageTest, LinesOfAnyLengthOpenWhileThePageAnswers) {
    // The sentence has 30 characters with its closing space: 2,000 of them make 60,000 and 35,000
    // make 1,050,000.
    const std::string sixtyThousand = repeated("Das ist ein sehr langer Satz. ", 2'000);
    const std::string megabyte = repeated("Das ist ein sehr langer Satz. ", 35'000);
    const auto saved = savedSession(store(), "Long", {{megabyte, sixtyThousand}, {"Und dann.", megabyte}});
    std::chrono::steady_clock::duration longest{};
    {
        // The ping lives in this block, so its measurement covers opening, scrolling and resizing
        // and nothing after.
        const EventLoopPing ping;
        open(saved.id);
        auto* bar = transcript().scrollArea()->verticalScrollBar();
        for (int i = 0; i < 10; ++i) {
            // Odd rounds go to the bottom and even ones to the top, while the width falls from
            // 1100 to 740, so long lines meet a new width as they scroll.
            bar->setValue(bar->maximum() * (i % 2));
            page->resize(1100 - 40 * i, 700);
            QTest::qWait(20);
        }
        longest = ping.longestStep();
    }
    EXPECT_LT(longest, answeringBound) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                                       << " ms";
    const auto texts = transcript().rowTexts();
    ASSERT_EQ(texts.size(), 2u);
    // The lines as the page reads them: their closing space trimmed.
    const std::vector<std::string> lines{sixtyThousand.substr(0, sixtyThousand.size() - 1),
                                         megabyte.substr(0, megabyte.size() - 1)};
    // One less than the full length, for the trimmed space. Bytes and characters are the same
    // number, as the text is plain ASCII.
    const std::vector<std::int64_t> characters{59'999, 1'049'999};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(texts[i]->isCut());
        EXPECT_LT(texts[i]->document().characterCount(), TextCap::limit + 100);
        EXPECT_TRUE(texts[i]->document().toPlainText().endsWith(TextCap::showAll(characters[i])));
        // EXPECT_EQ would print both long strings on a failure, so the comparison is made first.
        EXPECT_TRUE(texts[i]->wholeText() == lines[i]) << "the whole line is a click away";
    }
}

TEST_F(SessionPageTest, TheSessionsPageGivesEveryOpenedSessionAFreshPage) {
    const auto first = savedSession(store(), "First", {{"One.", "Один."}});
    const auto second = savedSession(store(), "Second", {{"Two.", "Два."}});
    WorkspaceRoute& route = state->workspace();
    SessionsPage sessions(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                          state->links(), state->account(), state->services());
    EXPECT_FALSE(qobject_cast<SessionPage*>(sessions.shown()));
    route.setOpenSessionId(first.id);
    auto* shown = qobject_cast<SessionPage*>(sessions.shown());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->id(), first.id);
    // Gives the first page a state of its own that must not turn up in the second.
    shown->showLang("de");
    route.setOpenSessionId(second.id);
    auto* next = qobject_cast<SessionPage*>(sessions.shown());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id(), second.id);
    EXPECT_FALSE(next->viewLang());
    // The page is there as soon as the route changes, but its title comes with the load.
    ASSERT_TRUE(settleUntil(*main, [&] { return next->loaded(); }));
    EXPECT_EQ(next->header()->title()->text(), "Second");
    route.setOpenSessionId(std::nullopt);
    EXPECT_FALSE(qobject_cast<SessionPage*>(sessions.shown()));
}

TEST_F(SessionPageTest, ASessionOpenedFromTheRecentItemsShowsInTheMainWindow) {
    const auto saved = savedSession(store(), "Recent <b>one</b>", {{"One.", "Один."}});
    MainView view(
        state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
        MainWindowPages::ofView(*state), [](SettingsTab) {}, MainView::Opening{});
    view.resize(1366, 768);
    view.show();
    const auto items = RecentItems::of(state->settings(), state->records(), 10);
    // A recent item for a session carries the session's id behind "session-".
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const RecentItem& made) { return made.id == "session-" + saved.id; });
    ASSERT_NE(item, items.end());
    // Opening goes through the workspace alone: the item sets the route, and the window and the
    // sessions page follow it.
    item->open(state->workspace());
    auto* sessions = qobject_cast<SessionsPage*>(view.content());
    ASSERT_TRUE(sessions);
    auto* shown = qobject_cast<SessionPage*>(sessions->shown());
    ASSERT_TRUE(shown);
    ASSERT_TRUE(settleUntil(*main, [&] { return shown->loaded(); }));
    EXPECT_EQ(shown->header()->title()->text(), "Recent <b>one</b>");
    EXPECT_EQ(state->workspace().page(), WorkspacePage::sessions);
}

}  // namespace
}  // namespace tolvex::test
