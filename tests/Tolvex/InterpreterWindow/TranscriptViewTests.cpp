/*
 * Drives the interpreter's transcript through its service's observable values and checks what it
 * shows and where it scrolls. Sentences, draft, offer and settings go in through the service and
 * the settings; rows, the empty hint, the draft or the resume card come out. A new read line or
 * height posts a scroll to the main queue, so a test drains the queue, and then moves the manual
 * clock and ticks the scroller to finish an eased scroll. The view state with its scroller
 * outlives the single transcript and is where most places are read from.
 */
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "InterpreterKit/ResumeCard.hpp"
#include "InterpreterKit/SpokenTextView.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/TranscriptView.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "Tolvex/InterpreterKit/LongLines.hpp"
#include "Tolvex/InterpreterKit/TranscriptSamples.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ScopedTimeZone.hpp"
#include "support/StandInRecorder.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Sentences = std::vector<InterpretedSentence>;
using Offer = InterpreterService::ResumeOffer;

// The real service; what would start a run is written down instead.
class RecordingService : public InterpreterService {
public:
    using InterpreterService::InterpreterService;

    // Written down as one string with "-" for an argument left out, so a start without arguments
    // reads "start(-,-,-)".
    void start(std::optional<std::string> source, std::optional<std::string> sourceLang,
               std::optional<std::string> targetLang) override {
        calls.push_back("start(" + source.value_or("-") + "," + sourceLang.value_or("-") + "," +
                        targetLang.value_or("-") + ")");
    }
    void resume(bool continueLast) override { calls.push_back(continueLast ? "resume(true)" : "resume(false)"); }
    void newSession() override { calls.push_back("newSession"); }

    // In the order of the calls, which the resume card's tests compare as a whole.
    std::vector<std::string> calls;
};

using transcript::inkOf;
using transcript::numberedSentences;
using transcript::pixels;
using transcript::sentence;
using transcript::shown;

// An app state on temporary files, the real interpreter service over a stand-in microphone, both on a manual clock,
// and the transcript over them; the main queue is run by hand.
class Transcript : public AppStateFixture {
protected:
    // The kit's shared state is reset before anything is built on it. The clock is handed over
    // before make(), so that the app state and the service run on the same time.
    Transcript() {
        resetKit();
        clock = &time;
        state = make();
        service = std::make_unique<RecordingService>(state->ui(), state->settings(), state->models(), state->records(),
                                                     state->shared(), state->links(),
                                                     std::make_shared<StandInRecorder>(), time);
    }
    // Taken down from the top: the transcript refers to the service and the state, and the service
    // refers to the state.
    ~Transcript() override {
        transcript.reset();
        service.reset();
        state.reset();
        resetKit();
    }

    // Can be called repeatedly. The new transcript is constructed before the assignment destroys
    // the former one, and both use the same view state.
    TranscriptView& build(QSize size = {500, 500}) {
        transcript = std::make_unique<TranscriptView>(state->ui(), state->settings(), *service, *service,
                                                      service->speech(), view);
        transcript->resize(size);
        return *transcript;
    }
    // A failed save ends this helper but not the test that called it.
    void set(const SettingsMap& changes) { ASSERT_TRUE(state->settings().save(changes)); }
    void speak(std::optional<std::int64_t> id) { transcript::speak(*service, time, id); }
    // Resolved for the transcript widget, so build() must have run before.
    QColor colour(const DynColor& c) const { return kit::resolve(c, transcript.get()); }
    std::string t(std::string_view key) const { return state->ui().t()(key); }

    // Declared first because the state, the service and the view state all keep to this clock and
    // must be gone before it.
    ManualClock time;
    std::unique_ptr<CountingState> state;
    std::unique_ptr<RecordingService> service;
    InterpreterViewState view{time};
    std::unique_ptr<TranscriptView> transcript;
};

TEST_F(Transcript, ShowsTheLinesTheDraftTheHintOrTheOfferAlone) {
    struct Case {
        const char* name;
        Sentences sentences;
        std::string draft;
        std::optional<Offer> offer;
        SettingsMap settings;
        // The parameter hides the fixture's own view member: inside a check, view is the
        // transcript and not its state.
        std::function<void(const TranscriptView&)> check;
    };
    const std::vector<Case> cases{
        {"nothing heard",
         {},
         "",
         std::nullopt,
         {},
         [&](const TranscriptView& view) {
             ASSERT_TRUE(view.emptyText());
             EXPECT_EQ(shown(*view.emptyText()), t("interp.empty"));
             EXPECT_EQ(pixels(*view.emptyText()), 14);
             EXPECT_EQ(inkOf(*view.emptyText()), colour(SkinColors::current().subtle));
             EXPECT_TRUE(view.rows().empty());
             EXPECT_FALSE(view.draft());
             EXPECT_FALSE(view.resumeCard());
         }},
        {"a draft only",
         {},
         "and then we",
         std::nullopt,
         {},
         [&](const TranscriptView& view) {
             ASSERT_TRUE(view.draft());
             EXPECT_EQ(shown(*view.draft()), "and then we");
             EXPECT_TRUE(view.draft()->document().defaultFont().italic());
             EXPECT_EQ(view.draft()->objectName(), "draft");
             EXPECT_TRUE(view.rows().empty());
             EXPECT_FALSE(view.emptyText());
         }},
        {"an offer with sentences: the card alone",
         numberedSentences(2),
         "more",
         Offer{"s", "Talk", 2, "x"},
         {},
         [&](const TranscriptView& view) {
             // The case also sets sentences and a draft, so their absence shows that the offer
             // displaces them.
             ASSERT_TRUE(view.resumeCard());
             EXPECT_TRUE(view.rows().empty());
             EXPECT_FALSE(view.draft());
             EXPECT_FALSE(view.emptyText());
         }},
        {"an open line: muted, with the provisional tooltip",
         {sentence(1, "Hello.", "Hallo.", true), sentence(2, "and more", "und mehr", false)},
         "",
         std::nullopt,
         {},
         [&](const TranscriptView& view) {
             // Both sentences share one row, which takes its object name from the first id.
             // Joined, the text loses the full stop after "Hello".
             ASSERT_EQ(view.rows().size(), 1u);
             const TranscriptRow& row = *view.rows()[0];
             EXPECT_EQ(row.ids(), (std::vector<std::int64_t>{1, 2}));
             EXPECT_EQ(row.objectName(), "1");
             EXPECT_EQ(shown(row.translation()), "Hello and more");
             EXPECT_EQ(inkOf(row.translation()), colour(SkinColors::current().muted));
             EXPECT_EQ(kit::plainToolTip(row.translation()).toStdString(), t("interp.provisional"));
         }},
        {"closed lines: in the foreground, no tooltip",
         numberedSentences(2),
         "",
         std::nullopt,
         {},
         [&](const TranscriptView& view) {
             ASSERT_EQ(view.rows().size(), 2u);
             EXPECT_EQ(shown(view.rows()[1]->translation()), "Sentence 2.");
             EXPECT_EQ(inkOf(view.rows()[1]->translation()), colour(SkinColors::current().fg));
             EXPECT_EQ(kit::plainToolTip(view.rows()[1]->translation()), "");
         }},
        {"sources on",
         numberedSentences(1),
         "",
         std::nullopt,
         {{"interpreterShowSource", true}},
         [&](const TranscriptView& view) {
             // The sample sentences carry a German source, "Satz 1." for "Sentence 1.". The last
             // case gives none, so no source is made even with the setting on.
             ASSERT_TRUE(view.rows()[0]->source());
             EXPECT_EQ(shown(*view.rows()[0]->source()), "Satz 1.");
             EXPECT_EQ(inkOf(*view.rows()[0]->source()), colour(SkinColors::current().subtle));
         }},
        {"sources off",
         numberedSentences(1),
         "",
         std::nullopt,
         {{"interpreterShowSource", false}},
         [&](const TranscriptView& view) { EXPECT_FALSE(view.rows()[0]->source()); }},
        {"all sources empty",
         {sentence(1, "Hello.")},
         "",
         std::nullopt,
         {{"interpreterShowSource", true}},
         [&](const TranscriptView& view) { EXPECT_FALSE(view.rows()[0]->source()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again with sources on, because the settings are kept from one case to
        // the next and "sources off" would otherwise carry over.
        SettingsMap settings{{"interpreterShowSource", true}};
        for (const auto& [key, value] : c.settings) settings[key] = value;
        set(settings);
        service->sentences.set(c.sentences);
        service->draft.set(c.draft);
        service->resumeOffer.set(c.offer);
        // Built after all values are set, so the cases check what a fresh transcript shows, not
        // how an existing one changes.
        c.check(build());
    }
}

TEST_F(Transcript, TheFontSizeIsHeldToItsRangeAndSizesTheSourceAndDraft) {
    struct Case {
        // A JSON value rather than a number, so that a stored text such as "big" can be tried as
        // well.
        nlohmann::json stored;
        int text, source, draft;
    };
    service->sentences.set(numberedSentences(1));
    service->draft.set("and");
    // 40 is cut to 34 and 10 raised to 13, while "big" is no number and gives 18. The source stays
    // at 11 when the text goes from 18 down to 13, so it has a lower limit of its own.
    for (const Case& c : std::vector<Case>{{40, 34, 21, 26}, {10, 13, 11, 12}, {"big", 18, 11, 14}, {18, 18, 11, 14}}) {
        SCOPED_TRACE(c.stored.dump());
        set({{"interpreterFontSize", c.stored}, {"interpreterShowSource", true}});
        const TranscriptView& view = build();
        const TranscriptRow& row = *view.rows()[0];
        EXPECT_EQ(pixels(row.translation()), c.text);
        ASSERT_TRUE(row.source());
        EXPECT_EQ(pixels(*row.source()), c.source);
        EXPECT_EQ(pixels(*view.draft()), c.draft);
    }
}

TEST_F(Transcript, LinesAndSourcesAreSelectedByDragging) {
    service->sentences.set(numberedSentences(2));
    build().show();
    // The rows need their final size before the positions for the mouse are taken from it.
    QApplication::processEvents();
    for (KitText* text : {&transcript->row(2)->translation(), transcript->row(2)->source()}) {
        const int middle = text->height() / 2;
        QTest::mousePress(text, Qt::LeftButton, {}, QPoint(0, middle));
        // Built by hand so that it carries the left button as held down while naming no button of
        // its own, which is how Qt reports a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(text->width() - 1, middle),
                         text->mapToGlobal(QPointF(text->width() - 1, middle)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(text, &move);
        QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(text->width() - 1, middle));
        EXPECT_EQ(text->selectedText().toStdString(), shown(*text));
    }
}

TEST_F(Transcript, OnlyTheLineBeingReadLightsItsSpokenWord) {
    set({{"interpreterTtsEnabled", true}});
    service->sentences.set(numberedSentences(3));
    build();
    speak(2);
    ASSERT_TRUE(transcript->row(2)->spoken());
    EXPECT_FALSE(transcript->row(1)->spoken());
    EXPECT_FALSE(transcript->row(3)->spoken());
    // The light starts on the first word of "Sentence 2.".
    EXPECT_EQ(transcript->row(2)->spoken()->tokens()[transcript->row(2)->spoken()->index()], "Sentence");
    EXPECT_EQ(transcript->follow().readLine(), 2);

    set({{"interpreterHighlightWord", false}});
    // Switching the highlight off acts on the existing row at once: the spoken view goes and the
    // plain translation is back.
    EXPECT_FALSE(transcript->row(2)->spoken());
    EXPECT_EQ(shown(transcript->row(2)->translation()), "Sentence 2.");

    set({{"interpreterHighlightWord", true}});
    speak(9);  // no longer in the transcript
    for (const TranscriptRow* row : transcript->rows()) EXPECT_FALSE(row->spoken()) << row->objectName().toStdString();
    // With the spoken id gone from the transcript, the last finished line is the one to follow.
    EXPECT_EQ(transcript->follow().readLine(), 3);
}

// The spoken word's row is painted again at each step of the light; the other rows are left alone.
TEST_F(Transcript, AHighlightStepRepaintsTheSpokenRowOnly) {
    set({{"interpreterTtsEnabled", true}});
    service->sentences.set(numberedSentences(6));
    build({500, 600}).show();
    speak(3);
    // The first painting of the window, whenever the platform asks for it, is over before the count.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(transcript.get()));
    // Paints whatever is still due, so that the counter installed below starts from a settled
    // window.
    transcript->update();
    QApplication::processEvents();

    // Watches every widget of every row and books each paint event to the row it belongs to.
    struct PaintCounter : QObject {
        std::map<const QObject*, int> paints;  // by row
        std::map<const QObject*, const QObject*> rowOf;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints[rowOf[watched]];
            // Lets the event through, so the widgets are still painted as usual.
            return false;
        }
    } counter;
    for (TranscriptRow* row : transcript->rows()) {
        // Qt sends paint events to each widget separately, so the children are watched along with
        // the row itself.
        auto widgets = row->findChildren<QWidget*>();
        widgets.push_back(row);
        for (QWidget* widget : widgets) {
            counter.rowOf[widget] = row;
            widget->installEventFilter(&counter);
        }
    }
    SpokenTextView& spoken = *transcript->row(3)->spoken();
    const int before = spoken.index();
    time.advance(9s);
    spoken.tick();
    // Makes sure the light has really moved; without a step the counts below would prove nothing.
    ASSERT_NE(spoken.index(), before);
    QApplication::processEvents();
    for (const TranscriptRow* row : transcript->rows())
        EXPECT_EQ(counter.paints[row] > 0, row == transcript->row(3)) << row->objectName().toStdString();
}

// --- Scrolling ---

// Forty finished lines in a transcript 500 high, the voice and its highlight on, shown.
class TranscriptScrolling : public Transcript {
protected:
    void SetUp() override {
        set({{"interpreterTtsEnabled", true}});
        service->sentences.set(numberedSentences(40));
        build({400, 500}).show();
        // Showing the transcript only posts its first scroll; draining the queue carries it out.
        main->drain();
    }

    QScrollBar& bar() const { return *transcript->scrollArea().verticalScrollBar(); }
    double visible() const { return transcript->scrollArea().viewport()->height(); }
    // True when the line's top lies at the share readAt of the visible height, give or take a
    // pixel for rounding. A line unknown to the scroller is not at the reading place.
    bool atReadingPlace(std::int64_t id) const {
        const auto top = view.scroller->visibleTop(id);
        return top && std::abs(*top - TranscriptView::readAt * visible()) <= 1;
    }
    // endY is the top of the end marker, which is one pixel high; hence the 1 added before
    // comparing with the visible height.
    bool endAtBottom() const { return view.scroller->endY && *view.scroller->endY + 1 - bar().value() == visible(); }
    // Where the widget lies in the visible area once Qt has laid out everything it had still to do.
    int laidOutTop(const QWidget& widget) const {
        QApplication::processEvents();
        return widget.mapTo(transcript->scrollArea().viewport(), QPoint()).y();
    }
    // Lets a running eased scroll reach its end.
    void finishScroll() {
        // One second is longer than the easing takes, and the tick then puts the final position in
        // place. The missing timer confirms that nothing is left running.
        time.advance(1s);
        view.scroller->tick();
        EXPECT_EQ(view.scroller->timer(), nullptr);
    }
};

TEST_F(TranscriptScrolling, ShownItHoldsTheReadLineAtOnce) {
    EXPECT_EQ(view.transcriptHeight, 500);
    EXPECT_EQ(transcript->follow().readLine(), 40);
    EXPECT_TRUE(atReadingPlace(40));
    // No timer means that the place was reached in one jump, without easing.
    EXPECT_EQ(view.scroller->timer(), nullptr);
    // The spacer below the last line gives it room to rise to the reading place. It takes 0.55 of
    // the height: 275 of 500, and 165 of 300 in the test of another height.
    EXPECT_EQ(transcript->spacer().height(), 275);
    EXPECT_EQ(TranscriptScroller::current(), view.scroller);
}

TEST_F(TranscriptScrolling, ANewReadLineIsScrolledToWithAnimation) {
    speak(10);
    EXPECT_EQ(transcript->follow().readLine(), 10);
    main->drain();
    // After the drain the scroll is running but has not arrived, which tells an eased scroll from
    // a jump.
    ASSERT_NE(view.scroller->timer(), nullptr);
    EXPECT_FALSE(atReadingPlace(10));
    finishScroll();
    EXPECT_TRUE(atReadingPlace(10));
}

// The scroll comes in the same turn as the new lines, before Qt would lay them out: it lays them out first.
TEST_F(TranscriptScrolling, LinesAddedJustBeforeTheScrollAreLaidOutForIt) {
    service->sentences.set(numberedSentences(60));
    EXPECT_EQ(transcript->follow().readLine(), 60);
    main->drain();
    finishScroll();
    // Measured on the widget after Qt's own layout, not through the scroller, so a scroll computed
    // from an outdated layout would show up here.
    EXPECT_NEAR(laidOutTop(*transcript->row(60)), TranscriptView::readAt * visible(), 1);
}

TEST_F(TranscriptScrolling, AnotherHeightScrollsAtOnce) {
    transcript->resize(400, 300);
    main->drain();
    EXPECT_EQ(view.transcriptHeight, 300);
    EXPECT_EQ(transcript->spacer().height(), 165);
    // A change of height is followed without easing, unlike a change of the read line.
    EXPECT_EQ(view.scroller->timer(), nullptr);
    EXPECT_TRUE(atReadingPlace(40));
}

// The newest line stays whole: too tall for the room under the reading place it ends at the bottom, and taller than
// the view it starts at the top.
TEST_F(TranscriptScrolling, AReadLineTooTallForTheRoomBelowRisesToEndAtTheBottom) {
    struct Case {
        std::int64_t id;
        int repeats;
        bool tallerThanTheView;
    };
    // Each case adds a last line under a new id, so it becomes a new read line and is scrolled to.
    for (const Case c : {Case{41, 14, false}, Case{42, 150, true}}) {
        SCOPED_TRACE(c.repeats);
        auto sentences = numberedSentences(40);
        std::string text;
        for (int i = 0; i < c.repeats; ++i) text += "The plan for next year keeps the budget. ";
        sentences.push_back(sentence(c.id, text));
        service->sentences.set(sentences);
        main->drain();
        finishScroll();
        const QWidget& row = *transcript->row(c.id);
        const int top = laidOutTop(row);
        // Checks the sample before the result: fonts differ between machines, and the text must
        // really be too tall for the room below, or for the whole view, for the case to mean
        // anything.
        ASSERT_GT(row.height(), (1 - TranscriptView::readAt) * visible());
        ASSERT_EQ(row.height() > visible(), c.tallerThanTheView) << row.height() << " in " << visible();
        if (c.tallerThanTheView)
            EXPECT_EQ(top, 0);
        else
            EXPECT_NEAR(top + row.height(), visible(), 1);
    }
}

TEST_F(TranscriptScrolling, AutoScrollOffMovesNothingAndDropsTheSpacerBackOnScrolls) {
    set({{"interpreterAutoScroll", false}});
    main->drain();
    EXPECT_EQ(transcript->spacer().height(), 0);
    // A position set by hand. The new read line and the new height that follow would both scroll
    // if the setting were on.
    bar().setValue(100);
    speak(10);
    transcript->resize(400, 450);
    main->drain();
    EXPECT_EQ(bar().value(), 100);
    EXPECT_EQ(view.scroller->timer(), nullptr);

    set({{"interpreterAutoScroll", true}});
    // The spacer comes back at once, 450 * 0.55 = 247.5 rounded up to 248, while the scroll itself
    // waits for the queue.
    EXPECT_EQ(transcript->spacer().height(), 248);
    main->drain();
    ASSERT_NE(view.scroller->timer(), nullptr);
    finishScroll();
    EXPECT_TRUE(atReadingPlace(10));
}

TEST_F(TranscriptScrolling, TheLastSpokenSentenceStaysWhenTheVoiceFallsSilent) {
    speak(12);
    EXPECT_EQ(view.spokenLastId, 12);
    // Nothing is being spoken any more, yet the last id must not be cleared along with it.
    speak(std::nullopt);
    EXPECT_EQ(view.spokenLastId, 12);
    speak(13);
    EXPECT_EQ(view.spokenLastId, 13);
}

TEST_F(TranscriptScrolling, WithoutTheScrollerTheTaggedRowIsPlacedAlike) {
    // Takes the scroll area away from the scroller, so the transcript has to place the row by
    // itself.
    view.scroller->scrollView = nullptr;
    bar().setValue(0);
    speak(20);
    main->drain();
    // Worked out from the row and the scroll bar directly. No clock is moved before this, so the
    // place is reached without easing.
    EXPECT_NEAR(transcript->row(20)->y() - bar().value(), TranscriptView::readAt * visible(), 1);
}

// No line is finished: the end goes to the bottom at once, and again half a second later for content laid out
// late, unless a read line came meanwhile.
class TranscriptEnd : public TranscriptScrolling {
protected:
    void SetUp() override {
        set({{"interpreterTtsEnabled", true}});
        service->sentences.set(numberedSentences(40, false));
        build({400, 500}).show();
        main->drain();
    }
    // Runs what the second look at the end posts once its time has come.
    void runRetry() {
        while (transcript->endRetryPending()) std::this_thread::sleep_for(1ms);
        // The wait above runs in real time, since the pending flag is cleared from outside this
        // thread's queue; the job left behind is then run here.
        main->drain();
    }
};

TEST_F(TranscriptEnd, TheEndIsShownAtOnceAndAgainLater) {
    // Unfinished sentences are never a read line, so the view keeps to the end instead.
    EXPECT_EQ(transcript->follow().readLine(), std::nullopt);
    EXPECT_TRUE(endAtBottom());
    // Moves away from the end, so that the second look has something to correct.
    bar().setValue(0);
    ASSERT_TRUE(transcript->endRetryPending());
    time.advance(TranscriptView::endRetry);
    runRetry();
    // The first look at the end jumps, the second one eases.
    ASSERT_NE(view.scroller->timer(), nullptr);
    finishScroll();
    EXPECT_TRUE(endAtBottom());
}

// The last line grows in the same turn as the scroll, before Qt would lay it out again: it is laid out first.
TEST_F(TranscriptEnd, ALineThatGrewJustBeforeTheScrollIsLaidOutForIt) {
    Sentences sentences = numberedSentences(40, false);
    // Thirty more phrases make the last row several lines higher and push the end marker down.
    for (int i = 0; i < 30; ++i) sentences.back().translation += " and it goes on";
    service->sentences.set(sentences);
    transcript->scrollToEnd(false);
    main->drain();
    // The marker's single pixel is the lowest visible one. The queue has merely been drained, so
    // the jump must have used the new height already.
    EXPECT_EQ(laidOutTop(transcript->endMarker()) + 1, visible());
}

TEST_F(TranscriptEnd, AReadLineThatCameMeanwhileKeepsItsPlace) {
    Sentences sentences = numberedSentences(40, false);
    // Index 29 holds the sentence with id 30, which thereby becomes the one finished line and so
    // the read line.
    sentences[29].done = true;
    service->sentences.set(sentences);
    main->drain();
    ASSERT_TRUE(transcript->endRetryPending());
    finishScroll();  // past the second look's time
    ASSERT_TRUE(atReadingPlace(30));
    runRetry();
    // The second look has had its turn and must not have started a scroll to the end.
    EXPECT_EQ(view.scroller->timer(), nullptr);
    EXPECT_TRUE(atReadingPlace(30));
}

// --- The resume card ---

TEST(ResumeCardDate, ReadsBothInternetFormsAndKeepsAnyOtherText) {
    // Half past eleven at night in UTC is half past midnight of the next day in Berlin in winter,
    // so a missing conversion would show in both the day and the hour.
    const ScopedTimeZone berlin("Europe/Berlin");
    struct Case {
        const char* iso;
        const char* locale;
        const char* shown;
    };
    // The first three forms name the same instant, with fractions of a second, without them and
    // with an offset. A date without a time is not converted, just like "yesterday" and the empty
    // text.
    for (const Case& c : std::vector<Case>{{"2026-12-17T23:30:00.250Z", "en-US", "Dec 18, 00:30"},
                                           {"2026-12-17T23:30:00Z", "en-US", "Dec 18, 00:30"},
                                           {"2026-12-18T00:30:00+01:00", "en-US", "Dec 18, 00:30"},
                                           {"2026-12-17T23:30:00.250Z", "de-DE", "18. Dez., 00:30"},
                                           {"yesterday", "en-US", "yesterday"},
                                           {"2026-12-17", "de-DE", "2026-12-17"},
                                           {"", "en-US", ""}})
        EXPECT_EQ(ResumeCard::formatDate(c.iso, c.locale), c.shown) << c.iso << " in " << c.locale;
}

TEST_F(Transcript, TheCardNamesTheSessionItsSizeAndItsLastChange) {
    const ScopedTimeZone berlin("Europe/Berlin");
    // The empty title must be replaced by the text for an untitled session.
    service->resumeOffer.set(Offer{"s1", "", 1, "2026-12-17T23:30:00Z"});
    const ResumeCard& card = *build().resumeCard();
    EXPECT_EQ(shown(card.title()), t("sessions.untitled"));
    EXPECT_EQ(shown(card.info()), state->ui().t()("interp.resumeInfo", {{"count", "1"}, {"date", "Dec 18, 00:30"}}));
    EXPECT_EQ(pixels(card.info()), 12);
    EXPECT_EQ(inkOf(card.info()), colour(SkinColors::current().muted));
}

TEST_F(Transcript, ContinueResumesTheOfferedSession) {
    service->resumeOffer.set(Offer{"s1", "Talk", 3, ""});
    build().show();
    QApplication::processEvents();
    QTest::mouseClick(&transcript->resumeCard()->continueButton(), Qt::LeftButton);
    main->drain();
    // Continuing is a single call: no new session and no separate start go with it.
    EXPECT_EQ(service->calls, (std::vector<std::string>{"resume(true)"}));
}

TEST_F(Transcript, ANewSessionClearsTheOfferThenStartsListeningInALaterJob) {
    service->resumeOffer.set(Offer{"s1", "Talk", 3, ""});
    build().show();
    QApplication::processEvents();
    QTest::mouseClick(&transcript->resumeCard()->newSessionButton(), Qt::LeftButton);
    // The recording newSession() merely notes the call, so the offer must have been cleared
    // outside it. This happens within the click, before the queue runs.
    EXPECT_EQ(service->resumeOffer(), std::nullopt);
    EXPECT_FALSE(transcript->resumeCard());
    EXPECT_EQ(service->calls, (std::vector<std::string>{"newSession"}));
    main->drain();
    // Starting is left to a later job, so the order is fixed: the new session first, then the
    // start with no source and no languages given.
    EXPECT_EQ(service->calls, (std::vector<std::string>{"newSession", "start(-,-,-)"}));
}

TEST_F(Transcript, ALongTitleWrapsInsideTheCardAndNarrowTheButtonsWrap) {
    std::string title;
    // Twelve times 21 characters, 252 in all, which is more than two lines at the card's greatest
    // width.
    for (int i = 0; i < 12; ++i) title += "A long session title ";
    service->resumeOffer.set(Offer{"s1", title, 3, ""});
    build({800, 500}).show();
    QApplication::processEvents();
    ResumeCard* card = transcript->resumeCard();
    EXPECT_EQ(card->width(), ResumeCard::maxWidth);
    EXPECT_GT(card->title().height(), 2 * QFontMetrics(card->title().document().defaultFont()).height());
    // The same y means that the buttons stand side by side while there is room.
    EXPECT_EQ(card->continueButton().y(), card->newSessionButton().y());

    transcript->resize(200, 500);
    QApplication::processEvents();
    // The card keeps 32 pixels of the width free for margins, which leaves it 168 at most.
    EXPECT_LE(card->width(), 200 - 32);
    // At this width the second button has moved to a row below the first.
    EXPECT_GT(card->newSessionButton().y(), card->continueButton().y());
}

// A translation of one sentence of 60,000 characters, and of a megabyte, read aloud with its word lit: the window
// answers all along, the lit word in view on the part of the line shown, the rest of it a click away.
TEST_F(Transcript, ALineOfAnyLengthIsReadAlongWhileTheWindowAnswers) {
    set({{"interpreterTtsEnabled", true}});
    for (const std::string* text : {&longLines::sixtyThousand(), &longLines::megabyte()}) {
        SCOPED_TRACE(text->size());
        build();
        transcript->show();
        QApplication::processEvents();
        // Takes three steps as functions: setting the line and its speech, finding the lit view,
        // and moving the clock. The view is looked up afresh each time because the row may not
        // exist yet.
        const auto longest = longLines::readAlong(
            [&] {
                // The long text serves as translation and source alike, so both parts of the row
                // have to cope with it.
                service->sentences.set({sentence(1, *text, *text)});
                service->speech().setSpeakingSentence(longLines::speaking(1, time.date()));
            },
            [&] { return transcript->row(1) ? transcript->row(1)->spoken() : nullptr; },
            [&] { time.advance(longLines::step); });
        EXPECT_LT(longest, answeringBound) << longest.count() << " ms";
        // Destroyed before the next text is tried, so the two measurements do not share a
        // transcript.
        transcript.reset();
    }
}

}  // namespace
}  // namespace tolvex::test
