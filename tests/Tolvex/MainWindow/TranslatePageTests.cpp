/*
 * Drives the translate page through its widgets, or through the desk behind them, and checks what
 * the cards show, what the desk holds and which calls reach the scripted client. A test usually
 * begins with show(), which builds the page over the desk, and then types, clicks or starts a job.
 * What a job reports reaches the widgets by way of the main queue and the event loop, so checks
 * come after finish(), runUntil(), or drain() with processEvents(). A closed client gate holds a
 * translation half way, so that the running state can be looked at. The desk's time moves by
 * manual.advance(), while the long-answer and save-retry tests wait in real time.
 */
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "Localization/ModelError.hpp"
#include "MainWindow/ResultPane.hpp"
#include "MainWindow/SourcePane.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/AccessBanners.hpp"
#include "PageKit/RightPanel.hpp"
#include "PageKit/SaveProblemStrip.hpp"
#include "PageKit/TextCardTools.hpp"
#include "RoundButtonChecks.hpp"
#include "TranslatePageFixture.hpp"
#include "support/LongAnswers.hpp"
#include "support/qt/EventLoopPing.hpp"
#include "support/qt/RunEvents.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// Puts one item on the process's clipboard (the text system's default record is the process's own).
void putOnClipboard(const ClipboardItem& item) {
    // All types of the item go in as one entry, so a hint such as "x-kde-passwordManagerHint" lies
    // beside the text it speaks of, and entry 0 is the one clipboardPlainText() reads back.
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    clipboard.write({item});
}

// An empty optional is unequal to every string, so comparing this with a text also checks that
// there is plain text at all.
std::optional<std::string> clipboardPlainText() { return TextSystem::system.clipboard().data(0, "text/plain"); }

// The accessors look through `page` at each call: they need show() to have run, and they follow a
// page built by a later show(). A reference kept from them ends with its page.
class TranslatePageTest : public TranslatePageFixture {
protected:
    SourcePane& source() { return *page->sourcePane(); }
    ResultPane& result() { return *page->resultPane(); }
    // Sets the editor's text as typing would.
    void type(const QString& text) {
        // Replaces the whole text and leaves the caret at the start. No key event is sent, so
        // tests of key handling use QTest::keyClick instead.
        source().editor()->setPlainText(text);
        QApplication::processEvents();
    }
    // A job that reports `reports` and then waits for `release`, as a long translation's parts do.
    void holdJob(std::vector<ChunkProgress> reports, std::shared_ptr<std::atomic<bool>> release,
                 std::string answer = "Fertig") {
        // Captured by value, because the job goes on after this call has returned; the shared flag
        // is the test's one hold on it.
        desk->session().start([reports, release, answer](const ProgressHandler& progress, std::stop_token stop) {
            // The reports go out before the wait, so a test can run the main queue until
            // progress() has a value and know the job is still held.
            for (const ChunkProgress& report : reports) progress(report);
            while (!release->load() && !stop.stop_requested()) std::this_thread::sleep_for(1ms);
            // Reached by a stop request as well as by the flag, so a cancelled job doesn't wait
            // for a release that may not come.
            return answer;
        });
    }
};

// Pins both sides of the width limit, first on bare cards and then in the page, where padding and
// panel take their share.
TEST_F(TranslatePageTest, TheCardsStackAt879AndStandSideBySideAt880) {
    auto* first = new QWidget;
    auto* second = new QWidget;
    TextCards cards(first, second);
    cards.show();
    for (const auto& [width, sideBySide] : {std::pair{879, false}, std::pair{880, true}}) {
        SCOPED_TRACE(width);
        cards.resize(width, 600);
        // Delivers layout requests still waiting in the queue, so the geometries below are the
        // ones for the new width.
        QApplication::sendPostedEvents();
        EXPECT_EQ(cards.sideBySide(), sideBySide);
        if (sideBySide) {
            // Two cards and a gap of 14 fill the width: 433 + 14 + 433 = 880, so the second starts
            // at 447.
            EXPECT_EQ(first->geometry(), QRect(0, 0, 433, 600));
            EXPECT_EQ(second->geometry(), QRect(447, 0, 433, 600));
        } else {
            // Stacked, the same gap divides the height: 293 + 14 + 293 = 600, so the second starts
            // at 307.
            EXPECT_EQ(first->geometry(), QRect(0, 0, 879, 293));
            EXPECT_EQ(second->geometry(), QRect(0, 307, 879, 293));
        }
    }
    // In the page, the width that counts is the one the cards get, inside the content's 24-point padding and beside
    // the right panel.
    show({880 + 48 + RightPanel::panelWidth, 700});
    // The sums here count on the panel being there. The 48 is the padding of 24 on both sides, so
    // the cards are left with exactly 880, and the resize below takes away the one point that
    // makes them stack.
    ASSERT_TRUE(page->panel());
    EXPECT_EQ(page->cards()->width(), 880);
    EXPECT_TRUE(page->cards()->sideBySide());
    page->resize(879 + 48 + RightPanel::panelWidth, 700);
    QApplication::processEvents();
    EXPECT_FALSE(page->cards()->sideBySide());
}

TEST_F(TranslatePageTest, TheSourceCardFollowsItsText) {
    struct Case {
        const char* name;
        QString text;
        bool placeholder;
        bool clear;
        std::string counts;
        bool translatable;
    };
    // Empty and blank are different things here: spaces and a line break hide the placeholder and
    // bring up Clear, since there is something to remove, but they hold no word and can't be
    // translated.
    const Case cases[] = {
        {"empty", "", true, false, "0 words", false},
        {"spaces and a line break only", "   \n ", false, true, "0 words", false},
        {"one word", "Hello", false, true, "1 word", true},
        {"Cyrillic", QString::fromUtf8("Привет, как дела?"), false, true, "3 words", true},
    };
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.text);
        // The desk keeps its source as UTF-8, which is what toStdString() gives, so the Cyrillic
        // row also checks the conversion.
        EXPECT_EQ(desk->source(), c.text.toStdString());
        EXPECT_EQ(source().placeholder()->isVisible(), c.placeholder);
        EXPECT_EQ(source().tools()->clearButton()->isVisible(), c.clear);
        EXPECT_TRUE(source().tools()->pasteButton()->isVisible());
        EXPECT_EQ(source().counts()->text(), c.counts);
        EXPECT_EQ(source().translateButton()->isEnabled(), c.translatable);
    }
    EXPECT_EQ(source().tools()->pasteButton()->accessibleName(), "Paste from clipboard");
    EXPECT_EQ(source().tools()->clearButton()->accessibleName(), "Clear");
    EXPECT_TRUE(client.calls().empty());  // editing never translates
}

TEST_F(TranslatePageTest, WordCountsUseThePluralFormsAndTheWordBreakerForChinese) {
    // A Russian interface with these Russian forms of "ws.words".
    auto shared = nlohmann::json::parse(std::ifstream(SharedData::resourceFile()));
    // Lays these four forms over the shared resource's own, so the expected strings don't hang on
    // the wording it ships with.
    shared["i18n"]["ru"].update(nlohmann::json{{"ws.words.one", "{n} слово"},
                                               {"ws.words.few", "{n} слова"},
                                               {"ws.words.many", "{n} слов"},
                                               {"ws.words.other", "{n} слова"}});
    switches({{"TOLVEX_UI_LANGUAGE", "ru"}});
    auto environment = this->environment();
    environment.shared = sharedOf(shared);
    // A second state beside the fixture's own. Just its texts are used, so no page or desk is
    // needed.
    auto russian = make(std::move(environment));
    struct Case {
        const char* text;
        std::string counted;
    };
    // Russian chooses the form by the last digits: 1 and 21 take "one", 2 and 22 take "few", 5 and
    // 0 take "many". The two long rows share their first twenty words; the hyphenated ending adds
    // two and makes 22, the plain ending adds one and makes 21.
    const Case cases[] = {
        {"Привет", "1 слово"},
        {"Привет, мир!", "2 слова"},
        {"Раз два три четыре пять", "5 слов"},
        {"один два три четыре пять шесть семь восемь девять десять одиннадцать двенадцать тринадцать четырнадцать "
         "пятнадцать шестнадцать семнадцать восемнадцать девятнадцать двадцать двадцать-первое",  // a hyphen splits
         "22 слова"},
        {"один два три четыре пять шесть семь восемь девять десять одиннадцать двенадцать тринадцать четырнадцать "
         "пятнадцать шестнадцать семнадцать восемнадцать девятнадцать двадцать последнее",
         "21 слово"},
        // Two English words and three Chinese ones: the breaker cuts the Chinese, not the letter runs.
        {"hello world 我们喜欢学习", "5 слов"},
        {"", "0 слов"},
    };
    for (const Case& c : cases) EXPECT_EQ(wordCount(russian->ui().t(), c.text), c.counted) << c.text;
}

TEST_F(TranslatePageTest, CtrlReturnInTheFocusedEditorTranslatesWithoutALineBreak) {
    show();
    type("Guten Morgen");
    source().editor()->setFocus();
    // type() leaves the caret at the start; at the end, the place where someone typing would be, a
    // stray line break would show up in toPlainText().
    QTextCursor end = source().editor()->textCursor();
    end.movePosition(QTextCursor::End);
    source().editor()->setTextCursor(end);
    // Closed before the key press, so that the answer can't arrive before the running state has
    // been checked.
    client.closeGate();
    QTest::keyClick(source().editor(), Qt::Key_Return, Qt::ControlModifier);
    // Returns once a call is held at the gate, which also shows that the keys did start a
    // translation.
    ASSERT_TRUE(client.waitForWaiting(1));
    EXPECT_EQ(source().editor()->toPlainText(), "Guten Morgen");
    EXPECT_EQ(desk->source(), "Guten Morgen");
    main->drain();
    QApplication::processEvents();

    // While it runs: the spinner and "main.translating", no caps, and the keys do nothing.
    TranslateButton& button = *source().translateButton();
    EXPECT_TRUE(button.spinner()->isVisible());
    EXPECT_FALSE(button.keys()->isVisible());
    EXPECT_EQ(button.label().title, "Translating…");
    EXPECT_FALSE(button.isEnabled());
    // The second press must do two kinds of nothing: start no further call, and put no line break
    // into the text.
    QTest::keyClick(source().editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(client.calls().size(), 1u);
    EXPECT_EQ(source().editor()->toPlainText(), "Guten Morgen");
    client.openGate();
    finish();
    EXPECT_EQ(button.label().title, "Translate");
    EXPECT_EQ(button.keys()->keys(), (std::vector<std::string>{"Ctrl", "\u21B5"}));
    EXPECT_TRUE(button.isEnabled());
    ASSERT_EQ(client.calls().size(), 1u);
    ASSERT_TRUE(client.calls()[0].translation);
    EXPECT_EQ(client.calls()[0].translation->text, "Guten Morgen");

    // A blank source: the keys do nothing either.
    type("  ");
    // The count stays at the one call made above, so this press sent nothing.
    QTest::keyClick(source().editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(client.calls().size(), 1u);
}

TEST_F(TranslatePageTest, TabLeavesTheEditorAndWalksTheCardInItsOrder) {
    show();
    // Text is needed for the walk: Tab passes over hidden and disabled widgets, and without text
    // Clear is hidden and Translate disabled.
    type("Hello");
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // loop below sends its keys to that widget.
    QApplication::setActiveWindow(page.get());
    source().editor()->setFocus();
    std::vector<std::string> walked;
    for (int i = 0; i < 3; ++i) {
        // Each Tab goes to the widget that has the focus now, so three presses walk three steps on
        // from the editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"main.paste", "main.clear", "main.translate"}));
    EXPECT_EQ(source().editor()->toPlainText(), "Hello");  // no tab typed
}

// Paste and Clear share their corner once there is text: each keeps its whole circle and ring, as the swap, the
// microphone and the header's buttons do, before and after a translation.
TEST_F(TranslatePageTest, EveryRoundButtonIsAWholeTargetWithAWholeRing) {
    show();
    type("Hello");
    {
        // The inner block ends this trace before the translation, so a failure names one state and
        // not both.
        SCOPED_TRACE("typed");
        expectWholeRoundButtons(*page);
    }
    desk->translate();
    finish();
    SCOPED_TRACE("translated");
    expectWholeRoundButtons(*page);
}

TEST_F(TranslatePageTest, PasteReplacesTheSourceUnlessTheClipboardIsSecret) {
    show();
    type("Old text with a caret somewhere");
    // The paste takes the place of the whole source, wherever the caret stands in the old text.
    putOnClipboard({{"text/plain", "Новый текст"}});
    source().tools()->pasteButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(desk->source(), "Новый текст");
    EXPECT_EQ(source().editor()->toPlainText(), QString::fromUtf8("Новый текст"));

    putOnClipboard({{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}});
    source().tools()->pasteButton()->click();
    // The empty state is hidden while the source has text, but click() works on a hidden button
    // too. This one would also translate, so the empty call list below covers both ways of
    // pasting.
    result().pasteButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(desk->source(), "Новый текст");
    EXPECT_TRUE(client.calls().empty());
}

TEST_F(TranslatePageTest, ClearEmptiesEverythingTheJobShowed) {
    show();
    type("Guten Morgen");
    manual.advance(0s);
    desk->translate();
    finish();
    // Makes sure there is a finished job to clear; otherwise the checks after Clear could pass on
    // a page that never showed anything.
    ASSERT_TRUE(result().doneIn()->isVisible());
    // Put straight into the session, so that a single Clear has an error to remove as well as the
    // time taken.
    desk->session().setError("old failure");
    source().tools()->clearButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(desk->source(), "");
    EXPECT_EQ(desk->session().result(), "");
    EXPECT_FALSE(desk->session().error());
    EXPECT_FALSE(desk->tookSeconds());
    EXPECT_TRUE(result().emptyState()->isVisible());
    EXPECT_FALSE(result().answerArea()->isVisible());

    // During a job: it is cancelled first, and its answer never shows.
    type("Noch einmal");
    client.closeGate();
    desk->translate();
    // Clear has to come while the call is held in the client, not before the job has got there.
    ASSERT_TRUE(client.waitForWaiting(1));
    source().tools()->clearButton()->click();
    // Opened after Clear, so the held answer goes back to a job already cancelled. Whatever has
    // been posted by then runs in drain() and must not bring a result back.
    client.openGate();
    main->drain();
    QApplication::processEvents();
    EXPECT_FALSE(desk->session().isRunning());
    EXPECT_EQ(desk->session().result(), "");
    EXPECT_TRUE(result().emptyState()->isVisible());
}

TEST_F(TranslatePageTest, TheResultCardShowsWhatTheJobHasComeTo) {
    show();
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool empty, error, text, working, noResult, doneIn;
    };
    // Results and errors are set on the session directly, without a job, so no time was measured
    // and "done in" stays hidden in every row. Spaces alone already leave the empty state: the
    // answer area shows and says there is no result.
    const Case cases[] = {
        {"blank page", [this] { type(""); }, true, false, false, false, false, false},
        {"spaces only, nothing asked", [this] { type("   "); }, false, false, false, false, true, false},
        {"a result", [this] { desk->session().setResult("Привет"); }, false, false, true, false, false, false},
        {"a failure", [this] { desk->session().setError("Server said no"); }, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the result or the error of one row would still be there in the next.
        desk->clear();
        c.setUp();
        QApplication::processEvents();
        EXPECT_EQ(result().emptyState()->isVisible(), c.empty);
        EXPECT_EQ(result().answerArea()->isVisible(), !c.empty);
        // The box can be null, so its presence is checked before its visibility.
        EXPECT_EQ(result().errorBox() != nullptr && result().errorBox()->isVisible(), c.error);
        EXPECT_EQ(result().resultText()->isVisible(), c.text);
        EXPECT_EQ(result().workingLine()->isVisible(), c.working);
        EXPECT_EQ(result().noResult()->isVisible(), c.noResult);
        EXPECT_EQ(result().doneIn()->isVisible(), c.doneIn);
        EXPECT_EQ(result().copyButton()->isEnabled(), c.text);
        EXPECT_FALSE(result().speakButton()->isEnabled());  // no voice model here
    }
}

TEST_F(TranslatePageTest, TheEmptyStatesHintWrapsWithinItsWidth) {
    // Stacked cards beside the panel, as on a laptop's screen.
    show({968, 743});
    auto* hint = result().emptyState()->findChild<KeysText*>();
    ASSERT_TRUE(hint);
    // The three checks belong together: the hint keeps to its width, is tall enough for its text
    // at that width, and really wraps. With an unwrapped line of 20, say, the height must be above
    // 30, which two lines reach and one doesn't.
    EXPECT_LE(hint->width(), 260);
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    EXPECT_GT(hint->height(), hint->sizeHint().height() * 3 / 2) << "two lines";
}

TEST_F(TranslatePageTest, ALongJobShowsItsPartsUntilItEnds) {
    show();
    type("Erster Teil. Zweiter Teil. Dritter Teil.");
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Reads as part 1 of 3, at 33 percent, with the text so far.
    holdJob({{1, 3, 33, "Erster Teil."}}, release);
    // finish() would not return here, since the job ends only after the release. Waiting for the
    // progress value is enough to know the report has arrived.
    ASSERT_TRUE(main->runUntil([&] { return desk->session().progress().has_value(); }));
    QApplication::processEvents();
    EXPECT_TRUE(result().progressStrip()->isVisible());
    EXPECT_EQ(result().chunkLabel()->text(), "Part 1 of 3");
    EXPECT_EQ(result().percentLabel()->text(), "33%");
    ASSERT_EQ(result().progressBar()->parts().size(), 1u);
    // The bar takes a share of one, so 33 percent becomes 0.33.
    EXPECT_DOUBLE_EQ(result().progressBar()->parts()[0].share, 0.33);
    EXPECT_TRUE(result().workingLine()->isVisible());
    release->store(true);
    finish();
    EXPECT_FALSE(result().progressStrip()->isVisible());
    EXPECT_FALSE(result().workingLine()->isVisible());
    // The job's own answer replaces the partial text from its report.
    EXPECT_EQ(result().resultText()->document().toPlainText(), "Fertig");

    // A job of one part never shows the strip.
    release->store(false);
    // The flag is false again, or this job would end at once; the first job is over, so it no
    // longer reads it. Waiting for the report below matters, because a hidden strip proves
    // something only once there is progress it could have shown.
    holdJob({{1, 1, 0, "Alles."}}, release);
    ASSERT_TRUE(main->runUntil([&] { return desk->session().progress().has_value(); }));
    QApplication::processEvents();
    EXPECT_FALSE(result().progressStrip()->isVisible());
    EXPECT_TRUE(result().workingLine()->isVisible());
    release->store(true);
    finish();
}

TEST_F(TranslatePageTest, AFailureShowsItsMessageWithoutTheTimeTaken) {
    show();
    type("Guten Morgen");
    // Scripted as the client's reply, so the failure takes the whole way through translator and
    // session, unlike the setError() calls elsewhere.
    client.enqueue({ScriptedModelClient::Reply::failure(ModelError("Server said no (500)"))});
    desk->translate();
    finish();
    // The desk does keep the time of a failed job; it is the pane that leaves it out.
    ASSERT_TRUE(desk->tookSeconds());
    // Asserted before use, as the box can be null and the lines below look inside it.
    ASSERT_TRUE(result().errorBox());
    EXPECT_TRUE(result().errorBox()->isVisible());
    auto* message = result().errorBox()->findChild<KitText*>("main.errorMessage");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->document().toPlainText(), "Server said no (500)");
    EXPECT_FALSE(result().doneIn()->isVisible());
    EXPECT_FALSE(result().copyButton()->isEnabled());
    auto* models = result().errorBox()->findChild<QAbstractButton*>("main.openModels");
    ASSERT_TRUE(models);
    models->click();
    EXPECT_EQ(state->workspace().settings(), SettingsSection::models);

    // The keyboard meets its button before the tools under it.
    EXPECT_EQ(kit::focusableBefore(result().speakButton()), models);

    // An empty message still shows the box.
    desk->session().setError(std::string());
    // An error with an empty message is still an error, different from having none, so the pane
    // must not judge by the length of the text.
    QApplication::processEvents();
    ASSERT_TRUE(result().errorBox());
    EXPECT_TRUE(result().errorBox()->isVisible());
}

TEST_F(TranslatePageTest, TheEmptyStatesPasteButtonFillsTheSourceAndTranslates) {
    show();
    putOnClipboard({{"text/plain", "Доброе утро"}});
    // Holds the translation that the click starts, so the working line is still there to be seen.
    client.closeGate();
    result().pasteButton()->click();
    // This wait is the check that the button translates by itself: nothing else in the test asks
    // for it.
    ASSERT_TRUE(client.waitForWaiting(1));
    main->drain();
    QApplication::processEvents();
    EXPECT_EQ(desk->source(), "Доброе утро");
    EXPECT_FALSE(result().emptyState()->isVisible());
    EXPECT_TRUE(result().workingLine()->isVisible());
    client.openGate();
    finish();
}

TEST_F(TranslatePageTest, ResultsReadInTheirOwnDirection) {
    show();
    struct Case {
        const char* text;
        Qt::LayoutDirection direction;
    };
    // The sum has no letters, so it takes the interface's direction, which is left-to-right during
    // this loop.
    const Case cases[] = {
        {"مرحبا بالعالم", Qt::RightToLeft}, {"שלום עולם", Qt::RightToLeft},   {"Hello world", Qt::LeftToRight},
        {"Привет, мир", Qt::LeftToRight},   {"12 + 7 = 19", Qt::LeftToRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        desk->session().setResult(c.text);
        QApplication::processEvents();
        EXPECT_EQ(result().resultText()->layoutDirection(), c.direction);
    }
    // Without letters the interface's direction stays, whatever the text before was.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The interface has just been turned right-to-left, so "42" has to follow it; the sum in the
    // loop could not tell this from a fixed left-to-right default.
    desk->session().setResult("42");
    QApplication::processEvents();
    EXPECT_EQ(result().resultText()->layoutDirection(), Qt::RightToLeft);
    // The direction belongs to the whole application and would carry over into later tests. The
    // check before it is an EXPECT, so a mismatch there still reaches this line.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(TranslatePageTest, TheTimeTakenIsWrittenInTheInterfaceLanguage) {
    translatedAsEnglish = {"de"};  // German numbers, English words
    for (const auto& [language, shown] : {std::pair{"en", "Done in 1.5 s"}, std::pair{"de", "Done in 1,5 s"}}) {
        SCOPED_TRACE(language);
        // Page before desk and desk before state, since each is built over the next. The desk must
        // go as well: show() makes one only when there is none, and the old one would stay tied to
        // the old state and ignore the initial text. The watch can stay, as it uses nothing of the
        // state.
        page.reset();
        desk.reset();
        switches({{"TOLVEX_UI_LANGUAGE", std::string(language)}});
        state = make();
        // The override sits on the translator of the state just replaced, so the new state needs
        // its own.
        state->models().translator().setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
        show({1000, 700}, "Guten Morgen");
        client.closeGate();
        desk->translate();
        ASSERT_TRUE(client.waitForWaiting(1));
        // The clock moves while the call is held, so the job takes exactly 1.46 seconds, written
        // with one decimal as 1.5, or 1,5 with German numbers.
        manual.advance(1460ms);
        client.openGate();
        finish();
        EXPECT_TRUE(result().doneIn()->isVisible());
        EXPECT_EQ(result().doneIn()->text(), shown);
    }
}

TEST_F(TranslatePageTest, CopyPutsTheResultOnTheClipboardAndSaysSoForOneAndAHalfSeconds) {
    show();
    // Gives the clipboard a different text first, so the check after the click can't pass on
    // something left there.
    putOnClipboard({{"text/plain", "earlier"}});
    desk->session().setResult("Guten Morgen 🌅");
    QApplication::processEvents();
    result().copyButton()->click();
    EXPECT_EQ(clipboardPlainText(), "Guten Morgen 🌅");
    EXPECT_TRUE(result().copied());
    EXPECT_EQ(result().copyButton()->label().title, "Copied");
    EXPECT_EQ(result().copyButton()->label().icon, "check");
    // The wait behind "Copied" must already be on the manual clock. If the time moved first, the
    // wait would be counted from the later moment and the sums below would be off.
    manual.waitForSleepers(1);
    manual.advance(1499ms);
    // Runs whatever was posted so far, so a label that went back too early would be caught here,
    // one millisecond before the end.
    main->drain();
    EXPECT_TRUE(result().copied());
    manual.advance(1ms);
    // 1499 + 1 makes the full 1500 ms. The woken wait still has to reach the main queue, so the
    // test runs the queue until the change has come.
    ASSERT_TRUE(main->runUntil([&] { return !result().copied(); }));
    EXPECT_EQ(result().copyButton()->label().title, "Copy");
    EXPECT_EQ(result().copyButton()->label().icon, "copy");
}

TEST_F(TranslatePageTest, SpeakReadsTheResultInTheTargetLanguageOnlyWithTheVoiceModel) {
    // Stand-in voice files that say they are there.
    class InstalledVoice final : public SupertonicModelManager {
    public:
        explicit InstalledVoice(const std::filesystem::path& dir)
            : SupertonicModelManager(dir, HttpConfiguration{}, {}, {}) {}
        bool isInstalled() const override { return installed; }
        // Does nothing, so the row without the voice fetches no files.
        void download(bool) override {}
        bool installed = true;
    };
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        // The state is replaced in each round, so page and desk go first. The translator override
        // isn't set again, because the results here come from setResult() and no translation is
        // asked for.
        page.reset();
        desk.reset();
        auto environment = this->environment();
        // Set in the environment before the state is made from it; the returned manager already
        // carries this round's answer to isInstalled().
        environment.supertonicModels = [installed](const std::filesystem::path& dir) {
            auto made = std::make_unique<InstalledVoice>(dir);
            made->installed = installed;
            return made;
        };
        state = make(std::move(environment));
        show();
        std::mutex lock;
        std::vector<std::pair<std::string, std::string>> said;
        // Takes the place of the real speech. It may run on another thread, hence the lock, and it
        // writes to locals of this loop, so a reading must be over before they go.
        result().speak = [&](const std::string& text, const std::string& lang, std::stop_token) {
            std::scoped_lock hold(lock);
            said.emplace_back(text, lang);
        };
        EXPECT_FALSE(result().speakButton()->isEnabled());  // nothing to read yet
        desk->session().setResult("Guten Morgen");
        QApplication::processEvents();
        EXPECT_EQ(result().speakButton()->isEnabled(), installed);
        EXPECT_EQ(result().speakButton()->accessibleName(), "Read the translation aloud");
        if (!installed) continue;
        result().speakButton()->click();
        // Until this returns, `said` may still be empty.
        page.reset();  // waits for the reading
        std::scoped_lock hold(lock);
        // "de" is the language the fixture hands to the desk when it makes one.
        EXPECT_EQ(said, (std::vector<std::pair<std::string, std::string>>{{"Guten Morgen", "de"}}));
    }
}

// However long the translation, the pane shows it, scrolls it, follows a new size and copies all of it while the
// window keeps answering.
TEST_F(TranslatePageTest, ALongTranslationShowsScrollsAndCopiesWhileTheWindowAnswers) {
    for (const auto& [name, sentences] : longLengths("Das ist ein sehr langer Satz. ")) {
        SCOPED_TRACE(name);
        const std::string answer = numbered("Das ist ein sehr langer Satz. ", sentences);
        show();
        type("Ein Satz.");
        // Runs the queue and the events for a stretch of real time, so that layout, scrolling and
        // copying put off to later turns fall under the ping's measure too.
        const auto settle = [&] { runEventsFor(std::chrono::milliseconds(300), *main); };
        // Made anew for each length and before the translation starts, so the longest step covers
        // the whole round, from the answer's arrival to the copy.
        EventLoopPing ping;
        client.enqueue({ScriptedModelClient::Reply::answer(answer)});
        desk->translate();
        // The window idles in its event loop while the answer comes, as the app's does.
        for (int turn = 0; turn < 600 && desk->session().isRunning(); ++turn) runEventsFor(50ms, *main);
        // The loop above gives up after 600 turns of 50 ms, about 30 seconds, so an answer that
        // never comes fails here instead of hanging the run.
        ASSERT_FALSE(desk->session().isRunning());
        settle();
        ASSERT_TRUE(result().resultText()->isVisible());
        QScrollBar* scroll = result().answerArea()->verticalScrollBar();
        // Going to the very end asks for the last lines of the text, not just the part that was
        // first in view.
        scroll->setValue(scroll->maximum());
        settle();
        // Narrower than the 1000 by 700 it was shown at, so the long text has to be laid out
        // again.
        page->resize(820, 640);
        settle();
        type("Ein Satz!");  // the page follows the source; the translation stays as it is
        settle();
        result().copyButton()->click();
        settle();
        // The stored result may be one byte shorter than the scripted answer, but no more: of
        // 30,000 bytes at least 29,999 must be there.
        ASSERT_GE(desk->session().result().size(), answer.size() - 1);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both long texts on a
        // mismatch.
        EXPECT_TRUE(clipboardPlainText() == desk->session().result()) << "the copy lost some of it";
        const auto longest = ping.longestStep();
        EXPECT_LT(longest, answeringBound)
            << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
    }
}

// The style is stored by the page itself, not by a settings draft: a write that fails still says so under the page's
// header, and the words go once the state's own retry has written the style.
TEST_F(TranslatePageTest, AStyleThatCannotBeSavedSaysSoOnThePageUntilTheRetryWritesIt) {
    TranslatePage& shown = show();
    SaveProblemStrip* strip = shown.banners()->saveProblem();
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->isVisible());
    // A folder with something in it where the file goes: not even root can replace it.
    std::filesystem::remove(support() / "config.json");
    // Makes "config.json" a folder with "keep" inside, both in one call.
    std::filesystem::create_directories(support() / "config.json/keep");

    desk->setStyle(TranslationStyle::casual);
    QApplication::processEvents();
    EXPECT_TRUE(strip->isVisible());
    // The sentence is built from the state's own texts, so the check holds in any interface
    // language; this obstacle comes under the general reason "other".
    EXPECT_EQ(strip->shown(),
              state->ui().t()("settings.notSaved", {{"reason", state->ui().t()("settings.reason.other")}}));
    const auto* words = strip->findChild<AStrip*>("settings.saveProblem");
    ASSERT_TRUE(words);
    // A strip can count as visible and still be squeezed to nothing, so its words must have a
    // height.
    EXPECT_GT(words->height(), 0);

    // Takes the obstacle away and does nothing else: no second setStyle(), so the write that
    // follows has to be the state's retry.
    std::filesystem::remove_all(support() / "config.json");
    // Real time, not the manual clock, which nobody moves here. The loop turns events for up to
    // ten seconds and stops as soon as the strip goes.
    QElapsedTimer clock;
    clock.start();
    while (strip->isVisible() && clock.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(strip->isVisible()) << "the retry never wrote the style";
    // The file itself is read, since a hidden strip alone wouldn't prove the write. A missing key
    // gives "" and fails the comparison.
    EXPECT_EQ(config().value("activeStyle", ""), "casual");
}

}  // namespace
}  // namespace tolvex::test
