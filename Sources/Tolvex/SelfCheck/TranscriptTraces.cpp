/*
 * Runs two independent activities on the main thread against one start time, so their lines can be
 * matched. start() sets up a repeating timer that finds the transcript, reads its scroll position
 * and the spoken row, and lets Ticks decide what is worth a line. It also starts runStep(), which
 * changes the transcript through scriptStep(), moves the voice through movesOnTo() and then
 * schedules itself again. Dropping the timer stops only the ticks; the script goes on through its
 * pauses, so the transcript and the voice must outlive both.
 */
#include "SelfCheck/TranscriptTraces.hpp"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>
#include <cmath>

#include "InterpreterKit/TranscriptScroller.hpp"
#include "InterpreterService/InterpreterDebugRun.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "SelfCheck/DebugNumbers.hpp"

namespace tolvex::TranscriptTraces {

namespace {

bool scrollsContent(QAbstractScrollArea* area) {
    // A QScrollArea without a widget has nothing to scroll; other kinds of scroll area are judged
    // by height alone.
    const auto* plain = qobject_cast<QScrollArea*>(area);
    return (!plain || plain->widget()) && area->height() > 200;
}

// The script's shared state: the draft's words and the time every line counts from.
struct Script {
    InterpreterObserved& shown;
    InterpreterSpeech& speech;
    Pause pause;
    Print print;
    Clock::Instant start;
    std::vector<std::string> words;
};

double tracedSeconds(const Clock& clock, Clock::Instant start) {
    return std::chrono::duration<double>(clock.now() - start).count();
}

void runStep(const std::shared_ptr<Script>& script, int n) {
    // Each step is scheduled only after the one before has run, so the 24 steps take at least 24 ×
    // 0.4 = 9.6 s.
    if (n > scriptSteps) return;
    script->pause(stepSeconds, [script, n] {
        InterpreterObserved& shown = script->shown;
        const auto log = [&](const std::string& event) {
            script->print("[event] " + DebugNumbers::fixed(tracedSeconds(shown.clock(), script->start), 3) + " " +
                          event);
        };
        // The step's change comes first, so movesOnTo() sees the transcript as this step left it.
        for (const auto& event : scriptStep(n, script->words, shown)) log(event);
        if (const auto id = movesOnTo(n, shown)) {
            log("voice moves on");
            script->speech.setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
                static_cast<int>(*id), shown.clock().date(), movedOnMs, shown.targetLang()});
        }
        runStep(script, n + 1);
    });
}

}  // namespace

std::vector<std::string> Ticks::tick(double seconds, std::optional<double> scrolled, std::optional<Row> row) {
    std::vector<std::string> lines;
    if (!scrolled) return lines;
    const std::string at = DebugNumbers::fixed(seconds, 3);
    // The remembered position changes only when a line is printed, so slow drift adds up: after
    // 100, 100.4 is silent and 100.8 prints d=0.8. The starting -1 makes even a first position of
    // 0 print, with d=0.0.
    if (std::abs(*scrolled - lastScrolled_) > 0.5) {
        const double moved = lastScrolled_ < 0 ? 0 : *scrolled - lastScrolled_;
        lines.push_back("[scroll] " + at + " y=" + DebugNumbers::fixed(*scrolled, 1) +
                        " d=" + DebugNumbers::fixed(moved, 1));
        lastScrolled_ = *scrolled;
    }
    // The last row is kept while none is given, so the same sentence coming back is compared with
    // its old top.
    if (!row) return lines;
    // A new id prints a line with d=0.0, as tops of different rows do not compare. Unlike the
    // scroll position, the top is remembered on each tick with a row, so drift of 0.4 per tick
    // stays silent.
    const double moved = lastId_ == row->id && lastTop_ ? row->top - *lastTop_ : 0;
    if (lastId_ != row->id || std::abs(moved) > 0.5)
        lines.push_back("[row] " + at + " id=" + std::to_string(row->id) + " top=" + DebugNumbers::fixed(row->top, 1) +
                        " d=" + DebugNumbers::fixed(moved, 1));
    lastTop_ = row->top;
    lastId_ = row->id;
    return lines;
}

QAbstractScrollArea* transcriptArea(QWidget* root) {
    if (!root) return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(root); area && scrollsContent(area)) return area;
    for (QObject* child : root->children())
        if (auto* below = qobject_cast<QWidget*>(child); below && !below->isHidden() && !below->isWindow())
            if (QAbstractScrollArea* found = transcriptArea(below)) return found;
    return nullptr;
}

std::vector<std::string> scriptStep(int n, std::vector<std::string>& words, InterpreterObserved& shown) {
    // The word is added on every step, also on a revising one: after step 5 clears the words, step
    // 8 drafts words 6, 7 and 8.
    words.push_back("слово" + std::to_string(n));
    const std::string number = std::to_string(n / 5);
    // Steps 7, 12, 17 and 22 revise, two steps after the provisional sentence of the same number:
    // 5 / 5 and 7 / 5 are both 1. The lower bound keeps step 2 from revising before step 5 has
    // added a sentence.
    if (n % 5 == 2 && n >= 6) {
        InterpreterDebugRun::revise(
            shown,
            "Окончательный перевод номер " + number +
                ": говорящий закончил фразу, и перевод уточнён, стал длиннее и занял две строки.",
            true);
        return {"revised + done"};
    }
    if (n % 5 != 0) {
        std::string draft;
        for (const auto& word : words) draft += (draft.empty() ? "" : " ") + word;
        InterpreterDebugRun::append(shown, std::nullopt, draft, false);
        return {"draft"};
    }
    InterpreterDebugRun::append(shown, "Предварительный перевод номер " + number + ", пока говорящий не закончил фразу",
                                "", false);
    words.clear();
    return {"provisional sentence"};
}

std::optional<std::int64_t> movesOnTo(int n, const InterpreterObserved& shown) {
    if (n % 7 != 0) return std::nullopt;
    std::vector<std::int64_t> finished;
    for (const auto& sentence : shown.sentences())
        if (sentence.done) finished.push_back(sentence.id);
    if (finished.size() < 2) return std::nullopt;
    // With finished sentences 3, 5 and 8 in the transcript's order, this gives 5.
    return finished[finished.size() - 2];
}

std::unique_ptr<QTimer> start(QWidget* window, InterpreterObserved& shown, InterpreterSpeech& speech,
                              const Pause& pause, const Print& print) {
    const Clock::Instant begun = shown.clock().now();
    auto ticks = std::make_unique<QTimer>();
    QObject::connect(
        ticks.get(), &QTimer::timeout,
        [window = QPointer<QWidget>(window), &shown, &speech, print, begun, state = std::make_shared<Ticks>()] {
            // Looked up afresh on each tick, as the view may be replaced while the traces run. A
            // destroyed window reads as null through the QPointer, and the tick prints nothing.
            QAbstractScrollArea* area = transcriptArea(window);
            if (!area) return;
            std::optional<Row> row;
            const auto& speaking = speech.speakingSentence();
            if (const auto scroller = TranscriptScroller::current(); speaking && scroller)
                if (const auto top = scroller->visibleTop(speaking->id)) row = Row{speaking->id, *top};
            for (const auto& line :
                 state->tick(tracedSeconds(shown.clock(), begun), area->verticalScrollBar()->value(), row))
                print(line);
        });
    ticks->start(tickMs);
    runStep(std::make_shared<Script>(Script{shown, speech, pause, print, begun, {}}), 1);
    return ticks;
}

}  // namespace tolvex::TranscriptTraces
