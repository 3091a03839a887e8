/*
 * Checks the live transcript over a state and a service that run on a manual clock. A test changes
 * settings or the service's observed values, then reads lines, colours, sizes and the scroll
 * offset straight from the widgets. Scrolling is stepped by hand: the clock is advanced and the
 * scroller ticked, and a scroller with a timer is one whose movement is still under way. Positions
 * mean something only once the page is shown and laid out, so show() and processEvents() come
 * before them. The scrolling fixture starts every test from forty lines already shown.
 */
#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <chrono>

#include "Concurrency/ManualClock.hpp"
#include "InterpreterKit/ResumeCard.hpp"
#include "InterpreterKit/SpokenTextView.hpp"
#include "InterpreterKit/TranscriptRow.hpp"
#include "InterpreterPage/LiveTranscript.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "LiveLook.hpp"
#include "Tolvex/InterpreterKit/LongLines.hpp"
#include "Tolvex/InterpreterKit/TranscriptSamples.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Sentences = std::vector<InterpretedSentence>;

using transcript::inkOf;
using transcript::numberedSentences;
using transcript::pixels;
using transcript::sentence;
using transcript::shown;

// What the widget itself paints half-way across, 3 points from its top, on white.
QColor ground(QWidget& widget) { return paintedAt(widget, {widget.width() / 2, 3}); }

// The state and the service on a manual clock, and the page's transcript over them.
class LiveTranscriptTest : public ViewFixture {
protected:
    // Replaces the fixture's state and service by ones on this class's clock. The service goes
    // first because it was made from parts of the state, and the clock pointer is set before
    // make() builds the new state. The members are already constructed when this body runs, so
    // time can be handed out here.
    LiveTranscriptTest() {
        service.reset();
        state.reset();
        clock = &time;
        state = make();
        service =
            std::make_unique<ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                          state->shared(), state->links(), std::make_shared<StandInRecorder>(), time);
    }
    // The transcript holds references to the view state, the settings and the service, so it goes
    // while all of them still exist.
    ~LiveTranscriptTest() override { transcript.reset(); }

    // Stays hidden until the caller shows it, so a test can choose what arrives before the first
    // show. A second call makes the new transcript before the old one is destroyed, and both use
    // the same view state.
    LiveTranscript& build(QSize size = {500, 500}) {
        transcript = std::make_unique<LiveTranscript>(state->ui(), state->settings(), *service, *service,
                                                      service->speech(), view);
        transcript->resize(size);
        return *transcript;
    }
    // A failed save marks the test as failed but returns from this helper only; the test body goes
    // on.
    void set(const SettingsMap& changes) { ASSERT_TRUE(state->settings().save(changes)); }
    void speak(std::optional<std::int64_t> id) { transcript::speak(*service, time, id); }
    // Resolved against the transcript itself, so build() comes before it in a test.
    QColor colour(const DynColor& c) const { return kit::resolve(c, transcript.get()); }
    QScrollBar& bar() const { return *transcript->scrollArea().verticalScrollBar(); }
    // A double, so that half of an odd height keeps its half point in centred().
    double visible() const { return transcript->scrollArea().viewport()->height(); }
    // One second is well past the 0.4 seconds a scroll takes, so a single tick lands on the
    // target.
    void finishScroll() {
        time.advance(1s);
        view.scroller->tick();
    }

    // Declared before the view state, which is built on it, and so destroyed after it.
    ManualClock time;
    InterpreterViewState view{time};
    std::unique_ptr<LiveTranscript> transcript;
};

// The rows fit the stored number plus one, held between 14 and 35: 18 gives 19 and 13 gives 14,
// while 10 would give 11 and is raised to 14, and 40 would give 41 and is lowered to 35. Text or
// null in the setting gives 19, the same as a stored 18.
TEST_F(LiveTranscriptTest, TheBaseSizeComesFromTheFontSetting) {
    struct Row {
        nlohmann::json stored;
        double size;
    };
    for (const auto& row : std::vector<Row>{{10, 14}, {13, 14}, {18, 19}, {40, 35}, {"big", 19}, {nullptr, 19}}) {
        set({{"interpreterFontSize", row.stored}});
        EXPECT_EQ(LiveTranscript::baseSize(state->settings().store()), row.size) << row.stored.dump();
    }
}

TEST_F(LiveTranscriptTest, ShowsTheHintTheDraftTheCardOrTheLines) {
    build();
    ASSERT_TRUE(transcript->emptyText());
    EXPECT_EQ(shown(*transcript->emptyText()), text("interp.empty"));
    EXPECT_EQ(pixels(*transcript->emptyText()), 14);
    EXPECT_EQ(inkOf(*transcript->emptyText()), colour(A::subtle));
    EXPECT_TRUE(transcript->lines().empty());

    // No events are processed between this and the checks, so the transcript has to answer a
    // changed value within set() itself.
    service->draft.set("and then we");
    EXPECT_FALSE(transcript->emptyText());
    ASSERT_TRUE(transcript->draft());
    EXPECT_EQ(shown(*transcript->draft()), "and then we");
    EXPECT_TRUE(transcript->draft()->document().defaultFont().italic());
    EXPECT_EQ(pixels(*transcript->draft()), 19);

    // An empty draft counts as no draft. It is cleared before the sentences and the offer come, so
    // that the card and the lines are what remains to show.
    service->draft.set("");
    service->sentences.set(numberedSentences(2));
    service->resumeOffer.set(InterpreterService::ResumeOffer{"s", "Talk", 2, "x"});
    ASSERT_TRUE(transcript->resumeCard());
    ASSERT_EQ(transcript->lines().size(), 2u) << "the card stands above the lines";
    // The two heights on the page can be compared only after a layout, which a hidden page has not
    // had.
    transcript->show();
    QApplication::processEvents();
    EXPECT_LT(transcript->resumeCard()->mapTo(transcript.get(), QPoint()).y(),
              transcript->lines()[0]->mapTo(transcript.get(), QPoint()).y());
    EXPECT_FALSE(transcript->emptyText());
}

// The card only sends: continuing the offered session, or a new session that the interpreter clears and starts.
TEST_F(LiveTranscriptTest, TheResumeCardSendsContinueAndANewSession) {
    model.resumeOffer.set(InterpreterObserved::ResumeOffer{"s", "Talk", 2, "x"});
    // Made here and not by build(), which passes the service both as what is observed and as what
    // takes commands. With the two apart, the recorded calls are just what the card sent.
    LiveTranscript offered(state->ui(), state->settings(), model, commands, service->speech(), view);
    ASSERT_TRUE(offered.resumeCard());
    offered.resumeCard()->continueButton().click();
    offered.resumeCard()->newSessionButton().click();
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"resume last", "startNewSession"}));
}

TEST_F(LiveTranscriptTest, TheCurrentLineIsLargerOnASoftGround) {
    set({{"interpreterFontSize", 18}});
    service->sentences.set(
        {sentence(1, "One.", "Eins."), sentence(2, "Two.", "Zwei."), sentence(3, "Three", "Drei", false)});
    build().show();
    // Sentence 3 is still open, so the last closed one, 2, is the line to read.
    ASSERT_EQ(transcript->follow().readLine(), 2);
    const auto lines = transcript->lines();
    ASSERT_EQ(lines.size(), 3u);
    struct Expect {
        bool current;
        int pixels;
        DynColor ink;
    };
    // A stored size of 18 gives a base of 19, which the lines around the current one use, and the
    // current line stands three larger at 22. A closed line before it is muted, the open one after
    // it subtle.
    const std::vector<Expect> expected{{false, 19, A::muted}, {true, 22, A::fg}, {false, 19, A::subtle}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TranscriptRow& row = lines[i]->row();
        EXPECT_EQ(lines[i]->current(), expected[i].current) << i;
        EXPECT_EQ(pixels(row.translation()), expected[i].pixels) << i;
        EXPECT_EQ(row.translation().document().defaultFont().weight(),
                  expected[i].current ? QFont::DemiBold : QFont::Normal)
            << i;
        EXPECT_EQ(inkOf(row.translation()), colour(expected[i].ink)) << i;
        ASSERT_TRUE(row.source());
        EXPECT_EQ(pixels(*row.source()), 13);
        // The sides are 18 on every line, so the text does not shift sideways when a line becomes
        // current; the 12 above and below belong to the current line alone.
        const QMargins margins = lines[i]->layout()->contentsMargins();
        EXPECT_EQ(margins, expected[i].current ? QMargins(18, 12, 18, 12) : QMargins(18, 0, 18, 0)) << i;
    }
    // Inside the rounded corner the current line paints its soft ground; another line paints nothing there.
    EXPECT_TRUE(nearRgb(ground(*lines[1]), laidOver(colour(A::soft)))) << ground(*lines[1]).name().toStdString();
    EXPECT_EQ(ground(*lines[0]), QColor(Qt::white));
}

TEST_F(LiveTranscriptTest, TheTopQuarterFadesOverTheScrollingLines) {
    service->sentences.set(numberedSentences(12));
    build({600, 500}).show();
    const QWidget& fade = transcript->topFade();
    EXPECT_TRUE(fade.isVisible());
    // The height is 26 hundredths of the transcript's: 130 of 500 here, and 78 of 300 after the
    // resize below.
    EXPECT_EQ(fade.geometry(), QRect(0, 0, 600, 130));
    // Above the scroll area, so the lines pass under it.
    const QObjectList& stacked = transcript->children();
    // Qt paints siblings in the order of the child list, later ones on top, so a higher index
    // means the fade covers the scroll area.
    EXPECT_GT(stacked.indexOf(const_cast<QWidget*>(&fade)), stacked.indexOf(&transcript->scrollArea()));
    transcript->resize(600, 300);
    EXPECT_EQ(fade.geometry(), QRect(0, 0, 600, 78));
}

TEST_F(LiveTranscriptTest, SourcesFollowTheSetting) {
    service->sentences.set({sentence(1, "One.", "Eins."), sentence(2, "Two.", "")});
    build();
    EXPECT_TRUE(transcript->line(1)->row().source());
    EXPECT_FALSE(transcript->line(2)->row().source()) << "an empty source shows none";
    set({{"interpreterShowSource", false}});
    // The line is looked up again and not kept from above, since a changed setting may give it
    // another row.
    EXPECT_FALSE(transcript->line(1)->row().source());
}

TEST_F(LiveTranscriptTest, ALostPhraseIsALineOfItsOwnThatSaysWhatWasLost) {
    // The translation stays empty, and the source holds whatever was heard, which is nothing for a
    // phrase that was not recognised.
    const auto lost = [](std::int64_t id, std::string source, PhraseLoss loss) {
        InterpretedSentence line = sentence(id, "", std::move(source));
        line.lost = loss;
        return line;
    };
    service->sentences.set({sentence(1, "Wir beginnen.", "We begin."), lost(2, "", PhraseLoss::unrecognised),
                            lost(3, "and then the budget", PhraseLoss::untranslated),
                            sentence(4, "und mehr.", "and more.")});
    set({{"interpreterShowSource", false}});
    build();
    ASSERT_EQ(transcript->lines().size(), 4u) << "no sentence joins a lost one or is joined by it";
    // With nothing heard there is no text to show, so the note itself stands in the translation's
    // place, in italics and subtle ink.
    const TranscriptRow& unheard = transcript->line(2)->row();
    EXPECT_EQ(shown(unheard.translation()), text("interp.phraseUnrecognised"));
    EXPECT_TRUE(unheard.translation().document().defaultFont().italic());
    EXPECT_EQ(inkOf(unheard.translation()), colour(A::subtle));
    EXPECT_FALSE(unheard.source());
    // Here the words were heard but not translated: they move up into the translation's place, and
    // the note takes the source's place below them.
    const TranscriptRow& kept = transcript->line(3)->row();
    EXPECT_EQ(shown(kept.translation()), "and then the budget");
    EXPECT_TRUE(kept.translation().document().defaultFont().italic());
    ASSERT_TRUE(kept.source()) << "the note shows with the sources hidden too";
    EXPECT_EQ(shown(*kept.source()), text("interp.phraseUntranslated"));
    EXPECT_FALSE(transcript->line(4)->row().translation().document().defaultFont().italic());
}

TEST_F(LiveTranscriptTest, TheSpokenPieceStandsBetweenItsNeighbours) {
    set({{"interpreterTtsEnabled", true}, {"interpreterFontSize", 18}});
    service->sentences.set(
        {sentence(1, "First.", "", true), sentence(2, "Second.", "", true), sentence(3, "Third.", "", true)});
    // One line of three sentences.
    service->sentences.set({{.id = 1, .source = "", .translation = "First", .done = true, .joins = {}},
                            {.id = 2, .source = "", .translation = "second", .done = true, .joins = true},
                            {.id = 3, .source = "", .translation = "third.", .done = true, .joins = true}});
    build();
    // The second and third sentences join the one before, so three sentences make one line. It is
    // found by the id of its first sentence, 1, even while sentence 2 is the one spoken.
    ASSERT_EQ(transcript->lines().size(), 1u);
    speak(2);
    SpokenTextView* spoken = transcript->line(1)->row().spoken();
    ASSERT_TRUE(spoken);
    // The line is split around the sentence being spoken; the joined neighbours on either side
    // keep their own text.
    EXPECT_EQ(spoken->spoken().text, "second");
    EXPECT_EQ(spoken->spoken().before, "First");
    EXPECT_EQ(spoken->spoken().after, "third.");
    // Being read, the line keeps the current line's larger semibold type while its words light up.
    ASSERT_TRUE(transcript->line(1)->current());
    EXPECT_EQ(spoken->document().defaultFont().weight(), QFont::DemiBold);
    EXPECT_EQ(pixels(*spoken), 22);

    set({{"interpreterHighlightWord", false}});
    EXPECT_FALSE(transcript->line(1)->row().spoken()) << "highlight off: plain text";
}

TEST_F(LiveTranscriptTest, NoClosedLineAndNotFollowingMeansNoCurrentLine) {
    service->sentences.set(numberedSentences(3, false));
    build();
    EXPECT_EQ(transcript->follow().readLine(), std::nullopt);
    // Without a read line no line is marked, the last one included.
    for (const auto* line : transcript->lines()) EXPECT_FALSE(line->current());
}

TEST_F(LiveTranscriptTest, LinesThatCameBeforeTheFirstShowAreNoChangeAfterIt) {
    build({400, 500});
    service->sentences.set(numberedSentences(40));
    transcript->show();
    QApplication::processEvents();
    // A draft adds no sentence. If the forty lines had not been counted as seen at the first show,
    // this next change would take them for new and start a scroll.
    service->draft.set("and");
    EXPECT_EQ(view.scroller->timer(), nullptr);
}

// Forty finished lines in a transcript 500 high.
class LiveScrolling : public LiveTranscriptTest {
protected:
    // The sentences are there before the page is shown, and the events are processed so that the
    // layout and the first scroll are over when a test body begins.
    void SetUp() override {
        service->sentences.set(numberedSentences(40));
        build({400, 500}).show();
        QApplication::processEvents();
    }
    // endY is the last row of the content, so one more is its height down to the end. With endY at
    // 1999, an offset of 1500 and a viewport 500 high, 2000 - 1500 = 500 and the end is at the
    // bottom. No known end counts as false.
    bool endAtBottom() const { return view.scroller->endY && *view.scroller->endY + 1 - bar().value() == visible(); }
    bool centred(std::int64_t id) const {
        const auto* line = transcript->line(id);
        const auto top = view.scroller->visibleTop(id);
        return top && std::abs(*top + line->height() / 2.0 - visible() / 2) <= 1;
    }
};

TEST_F(LiveScrolling, FirstShownTheEndIsAtTheBottomAtOnce) {
    EXPECT_TRUE(endAtBottom());
    // No timer means the first scroll was a jump and not a movement that is still running.
    EXPECT_EQ(view.scroller->timer(), nullptr);
}

TEST_F(LiveScrolling, ANewReadLineIsCentredInFourTenthsOfASecond) {
    set({{"interpreterTtsEnabled", true}});
    speak(10);
    EXPECT_EQ(transcript->follow().readLine(), 10);
    // The scroll has been started but not ticked, so the line is not yet in place.
    ASSERT_NE(view.scroller->timer(), nullptr);
    EXPECT_FALSE(centred(10));
    time.advance(200ms);
    view.scroller->tick();
    EXPECT_FALSE(centred(10)) << "half-way";
    // The second 200 ms complete the 400. The tick that reaches the target also lets the timer go.
    time.advance(200ms);
    view.scroller->tick();
    EXPECT_TRUE(centred(10));
    EXPECT_EQ(view.scroller->timer(), nullptr);
}

TEST_F(LiveScrolling, ANewSentenceScrollsToTheEnd) {
    // Away from the end first; otherwise the end would be at the bottom whether or not anything
    // scrolled.
    bar().setValue(0);
    service->sentences.set(numberedSentences(41, true));
    ASSERT_NE(view.scroller->timer(), nullptr);
    finishScroll();
    EXPECT_TRUE(endAtBottom());
}

TEST_F(LiveScrolling, AutoScrollOffMovesNothingAfterTheFirstScroll) {
    set({{"interpreterAutoScroll", false}, {"interpreterTtsEnabled", true}});
    // Both the added sentences and the spoken line would move this offset with auto-scroll on.
    // Events are processed before the check, so a delayed scroll would show too.
    bar().setValue(100);
    service->sentences.set(numberedSentences(45));
    speak(10);
    QApplication::processEvents();
    EXPECT_EQ(bar().value(), 100);
    EXPECT_EQ(view.scroller->timer(), nullptr);
}

// The voice is behind: the gap between two spoken sentences keeps the read line on the last one spoken.
TEST_F(LiveScrolling, TheReadLineHoldsBetweenTwoSpokenSentences) {
    set({{"interpreterTtsEnabled", true}});
    speak(10);
    finishScroll();
    ASSERT_TRUE(centred(10));
    const int offset = bar().value();
    // Set before the speaking sentence is cleared, so there is no moment with neither a spoken
    // sentence nor a queue, at which the voice would count as caught up.
    service->speech().setBusy(true);  // more is queued: the voice is still behind
    speak(std::nullopt);
    ASSERT_TRUE(service->speech().behind());
    EXPECT_EQ(view.spokenLastId, 10);
    EXPECT_EQ(transcript->follow().readLine(), 10);
    EXPECT_TRUE(transcript->line(10)->current());
    EXPECT_EQ(view.scroller->timer(), nullptr);
    EXPECT_EQ(bar().value(), offset);
}

// What was scrolled to last stays in place when the visible height changes, as when a warning above comes or goes.
TEST_F(LiveScrolling, TheEndOrTheCentredLineStaysInPlaceWhenTheHeightChanges) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> read;  // the line centred, else the end
    };
    // The end comes first because the second case turns speech on, which stays on. Both run on one
    // transcript, so the second starts at the height of 300 the first one left.
    for (const Case c : {Case{"the end", std::nullopt}, Case{"a centred line", 10}}) {
        SCOPED_TRACE(c.name);
        if (c.read) {
            set({{"interpreterTtsEnabled", true}});
            speak(*c.read);
            finishScroll();
        }
        // Asked anew at each height, since both answers depend on the viewport's present height.
        const auto inPlace = [&] { return c.read ? centred(*c.read) : endAtBottom(); };
        ASSERT_TRUE(inPlace());
        // Shrinks, grows and shrinks again, so a place that is kept in one direction alone fails.
        for (const int height : {380, 460, 300}) {
            transcript->resize(400, height);
            QApplication::processEvents();
            EXPECT_TRUE(inPlace()) << height;
        }
    }
}

TEST_F(LiveScrolling, AfterTheUserScrolledOrWithAutoScrollOffAnotherHeightMovesNothing) {
    // The wheel, as a user scrolls back to read.
    const int end = bar().value();
    // An angle of 120 is one notch away from the user, which scrolls back and makes the offset
    // smaller. It goes to the viewport, where a scroll area receives its wheel events.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(transcript->scrollArea().viewport(), &wheel);
    const int read = bar().value();
    ASSERT_LT(read, end);
    transcript->resize(400, 380);
    QApplication::processEvents();
    EXPECT_EQ(bar().value(), read) << "the user's place";
    // The next scroll of its own is held again.
    service->sentences.set(numberedSentences(41));
    finishScroll();
    transcript->resize(400, 300);
    QApplication::processEvents();
    EXPECT_TRUE(endAtBottom());

    set({{"interpreterAutoScroll", false}});
    // The end was held until here. With auto-scroll off, the greater height must leave this offset
    // alone and not pull the end back to the bottom.
    bar().setValue(100);
    transcript->resize(400, 460);
    QApplication::processEvents();
    EXPECT_EQ(bar().value(), 100);
}

// A translation of one sentence of 60,000 characters, and of a megabyte, read aloud with its word lit: the page
// answers all along, the lit word in view on the part of the line shown, the rest of it a click away.
TEST_F(LiveTranscriptTest, ALineOfAnyLengthIsReadAlongWhileThePageAnswers) {
    set({{"interpreterTtsEnabled", true}});
    for (const std::string* text : {&longLines::sixtyThousand(), &longLines::megabyte()}) {
        SCOPED_TRACE(text->size());
        build();
        transcript->show();
        QApplication::processEvents();
        // The three steps handed over set the sentence and start its reading, find the spoken
        // view, which is null while there is no such line, and advance the clock. What comes back
        // is the longest time the page kept a step waiting.
        const auto longest = longLines::readAlong(
            [&] {
                service->sentences.set({sentence(1, *text, *text)});
                service->speech().setSpeakingSentence(longLines::speaking(1, time.date()));
            },
            [&] { return transcript->line(1) ? transcript->line(1)->row().spoken() : nullptr; },
            [&] { time.advance(longLines::step); });
        EXPECT_LT(longest, answeringBound) << longest.count() << " ms";
        // The line as it shows: the lit word on the mark's ground, the link in the accent colour at the end.
        const QImage picture = transcript->line(1)->grab().toImage();
        // Looks through the picture until one pixel is within 3 of the colour, so it proves that
        // the colour is there, not where.
        const auto shows = [&](const DynColor& c) {
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (nearRgb(picture.pixelColor(x, y), colour(c), 3)) return true;
            return false;
        };
        EXPECT_TRUE(shows(SkinColors::current().mark));
        EXPECT_TRUE(shows(SkinColors::current().accent));
        picture.save(
            QString::fromStdString((looksDir() / ("live-line-" + std::to_string(text->size()) + ".png")).string()));
        // Dropped before the next round, since build() would otherwise make the second transcript
        // while the first still follows the same service and view state.
        transcript.reset();
    }
}

}  // namespace
}  // namespace tolvex::test
