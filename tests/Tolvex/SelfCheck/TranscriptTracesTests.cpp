/*
 * Checks the traces of the transcript: the lines printed for scroll and row positions, the choice
 * of the scroll area, and the scripted interpreter session. The first part feeds made-up positions
 * to a tick state, which remembers earlier values and returns lines only for changes. The script
 * part calls scriptStep and then movesOnTo with the same step number, on one shared
 * InterpreterObserved and one list of words, so the steps must run in order from 1.
 */
#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "SelfCheck/TranscriptTraces.hpp"

namespace tolvex {
namespace {

using TranscriptTraces::Row;

struct Tick {
    std::optional<double> scrolled;
    std::optional<Row> row;
};

// The lines of ticks 0.1 s apart.
std::vector<std::string> traced(const std::vector<Tick>& ticks) {
    TranscriptTraces::Ticks state;
    std::vector<std::string> lines;
    for (std::size_t index = 0; index < ticks.size(); ++index)
        for (auto& line : state.tick(0.1 * double(index), ticks[index].scrolled, ticks[index].row))
            lines.push_back(std::move(line));
    return lines;
}

TEST(TranscriptTraces, TicksPrintOnlyChangesAboveHalfAPoint) {
    struct Case {
        const char* name;
        std::vector<Tick> ticks;
        std::vector<std::string> lines;
    };
    // Scroll is compared with the last printed value: 0.6 is 0.6 away from 0 and prints, 0.9 is
    // only 0.3 further, 1.2 prints again. A row is compared with the tick before, so steps of 0.3
    // stay silent however far they add up, and 11 after 10.4 prints d=0.6. A new id prints at once
    // with d=0.0, and without a scroll position even a moving row prints nothing.
    for (const auto& [name, ticks, lines] : {
             Case{"still at 0", {{0.0, {}}, {0.0, {}}, {0.0, {}}}, {"[scroll] 0.000 y=0.0 d=0.0"}},
             Case{"scroll creeping 0.3",
                  {{0.0, {}}, {0.3, {}}, {0.6, {}}, {0.9, {}}, {1.2, {}}},
                  {"[scroll] 0.000 y=0.0 d=0.0", "[scroll] 0.200 y=0.6 d=0.6", "[scroll] 0.400 y=1.2 d=0.6"}},
             Case{"first position above 0", {{42.26, {}}}, {"[scroll] 0.000 y=42.3 d=0.0"}},
             Case{"row creeping 0.3",
                  {{0.0, Row{3, 10}}, {0.0, Row{3, 10.3}}, {0.0, Row{3, 10.6}}, {0.0, Row{3, 10.9}}},
                  {"[scroll] 0.000 y=0.0 d=0.0", "[row] 0.000 id=3 top=10.0 d=0.0"}},
             Case{"row moving 0.4, then 0.6 down and up",
                  {{0.0, Row{3, 10}}, {0.0, Row{3, 10.4}}, {0.0, Row{3, 11}}, {0.0, Row{3, 10.4}}},
                  {"[scroll] 0.000 y=0.0 d=0.0", "[row] 0.000 id=3 top=10.0 d=0.0", "[row] 0.200 id=3 top=11.0 d=0.6",
                   "[row] 0.300 id=3 top=10.4 d=-0.6"}},
             Case{"a new spoken id in place",
                  {{0.0, Row{3, 10}}, {0.0, Row{4, 10}}, {0.0, Row{4, 10}}},
                  {"[scroll] 0.000 y=0.0 d=0.0", "[row] 0.000 id=3 top=10.0 d=0.0", "[row] 0.100 id=4 top=10.0 d=0.0"}},
             Case{"no speaking sentence",
                  {{0.0, {}}, {5.0, {}}},
                  {"[scroll] 0.000 y=0.0 d=0.0", "[scroll] 0.100 y=5.0 d=5.0"}},
             Case{"no transcript scroll view", {{{}, Row{3, 10}}, {{}, Row{3, 20}}}, {}},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(traced(ticks), lines);
    }
}

// A scroll area of that height inside `parent`, over a document when asked.
QScrollArea* area(QWidget* parent, int height, bool document = true) {
    auto* made = new QScrollArea(parent);
    made->setFixedSize(300, height);
    if (document) made->setWidget(new QWidget);
    // The parent needs its layout already, as the new area is added to it.
    parent->layout()->addWidget(made);
    return made;
}

TEST(TranscriptTraces, TheTranscriptIsTheFirstScrollAreaTallerThan200WithADocument) {
    QWidget window;
    new QVBoxLayout(&window);
    auto* hidden = area(&window, 400);
    hidden->hide();
    auto* empty = area(&window, 400, false);
    // At exactly 200 this area is not tall enough itself, but its document is still searched:
    // `inner`, 250 high, comes before the area of 500.
    auto* shortOne = area(&window, 200);
    new QVBoxLayout(shortOne->widget());
    auto* inner = area(shortOne->widget(), 250);
    area(&window, 500);
    window.show();
    QApplication::processEvents();
    // This shows that the empty area was passed over for its missing document and not for its
    // height.
    ASSERT_EQ(empty->height(), 400);
    EXPECT_EQ(TranscriptTraces::transcriptArea(&window), inner);
    EXPECT_EQ(TranscriptTraces::transcriptArea(nullptr), nullptr);

    QWidget onlyShort;
    new QVBoxLayout(&onlyShort);
    area(&onlyShort, 200);
    area(&onlyShort, 120);
    onlyShort.show();
    QApplication::processEvents();
    EXPECT_EQ(TranscriptTraces::transcriptArea(&onlyShort), nullptr);
}

InterpretedSentence finished(std::int64_t id) {
    return {.id = id, .translation = "Предложение " + std::to_string(id) + ".", .done = true};
}

TEST(TranscriptTraces, TheScriptFeedsDraftsProvisionalSentencesAndRevisions) {
    ManualClock clock;
    InterpreterObserved shown(clock);
    shown.sentences.set({finished(1), finished(2), finished(3), finished(4), finished(5)});
    std::vector<std::string> words;
    std::vector<std::string> events;
    std::vector<std::int64_t> movedTo;
    for (int n = 1; n <= TranscriptTraces::scriptSteps; ++n) {
        // The step comes first: step 7 finishes sentence 6, and only then is 5 the last but one
        // among the finished, which is the id movesOnTo gives.
        for (const auto& event : TranscriptTraces::scriptStep(n, words, shown)) events.push_back(event);
        if (const auto id = TranscriptTraces::movesOnTo(n, shown)) movedTo.push_back(*id);
        if (n == 4) {
            EXPECT_EQ(shown.draft(), "слово1 слово2 слово3 слово4");
        }
        if (n == 5) {
            ASSERT_EQ(shown.sentences().size(), 6U);
            EXPECT_EQ(shown.sentences().back().id, 6);
            EXPECT_EQ(shown.sentences().back().translation,
                      "Предварительный перевод номер 1, пока говорящий не закончил фразу");
            EXPECT_FALSE(shown.sentences().back().done);
            EXPECT_EQ(shown.draft(), "");
        }
        if (n == 7) {
            ASSERT_EQ(shown.sentences().size(), 6U);
            EXPECT_EQ(shown.sentences().back().translation,
                      "Окончательный перевод номер 1: говорящий закончил фразу, и перевод уточнён, стал длиннее и "
                      "занял две строки.");
            EXPECT_TRUE(shown.sentences().back().done);
            EXPECT_EQ(shown.sentences().back().rev, 1);
            EXPECT_EQ(shown.draft(), "слово6");
        }
        // Word 7 was not in the draft after the revision step; it shows up here together with word
        // 8.
        if (n == 8) {
            EXPECT_EQ(shown.draft(), "слово6 слово7 слово8");
        }
    }
    std::vector<std::string> expected;
    // Step 2 is still a plain draft, as the first provisional sentence comes at step 5 and there
    // is nothing to revise before it.
    for (int n = 1; n <= TranscriptTraces::scriptSteps; ++n)
        expected.push_back(n % 5 == 2 && n >= 6 ? "revised + done" : n % 5 ? "draft" : "provisional sentence");
    EXPECT_EQ(events, expected);
    // Five seeded sentences, and one more from each of the four provisional steps.
    EXPECT_EQ(shown.sentences().size(), 9U);
    EXPECT_EQ(movedTo, (std::vector<std::int64_t>{5, 6, 7}));
}

TEST(TranscriptTraces, TheVoiceStaysWithFewerThanTwoFinishedSentences) {
    ManualClock clock;
    InterpreterObserved shown(clock);
    std::vector<std::string> words;
    // These seven steps leave one finished sentence, added at step 5 and revised at step 7.
    for (int n = 1; n <= 7; ++n) TranscriptTraces::scriptStep(n, words, shown);
    EXPECT_EQ(TranscriptTraces::movesOnTo(7, shown), std::nullopt);
    shown.sentences.set({finished(1), finished(2)});
    EXPECT_EQ(TranscriptTraces::movesOnTo(7, shown), 1);
    EXPECT_EQ(TranscriptTraces::movesOnTo(6, shown), std::nullopt);
}

}  // namespace
}  // namespace tolvex
