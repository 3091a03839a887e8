#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractScrollArea;
class QWidget;

namespace tolvex {

class InterpreterObserved;
class InterpreterSpeech;

// Live traffic for the processor check: a scripted stream of drafts, provisional sentences and revisions fed to the
// transcript while a tick, every 16 ms, prints how the transcript scrolls and where the spoken sentence's row sits.
// Every line carries the seconds since the traces started. Main thread only.
namespace TranscriptTraces {

inline constexpr int tickMs = 16;
inline constexpr int scriptSteps = 24;
inline constexpr double stepSeconds = 0.4;
inline constexpr double movedOnMs = 3000;

// The spoken sentence's row as a tick sees it: its id and its top relative to the visible area.
struct Row {
    std::int64_t id = 0;
    double top = 0;
};

// What the ticks remember between them; a line only for a change above half a point.
class Ticks {
public:
    // The lines of one tick at `seconds`, given the transcript's scroll position (none: no transcript scroll view,
    // which also ends the tick) and the spoken sentence's row (none: no speaking sentence, scroller or row).
    std::vector<std::string> tick(double seconds, std::optional<double> scrolled, std::optional<Row> row);

private:
    double lastScrolled_ = -1;  // below 0: none printed yet
    std::optional<std::int64_t> lastId_;
    std::optional<double> lastTop_;
};

// The first scroll area, depth first from `root`, that scrolls content and is taller than 200 px; an area that is
// not is searched like any other widget. Hidden widgets and other windows are passed over.
QAbstractScrollArea* transcriptArea(QWidget* root);

// Step `n` (1 to 24) of the event script over the shown transcript, `words` the draft's words since the last
// provisional sentence; gives the events it logs, in order, without "voice moves on".
std::vector<std::string> scriptStep(int n, std::vector<std::string>& words, InterpreterObserved& shown);
// The sentence the voice moves on to after step `n`: on steps 7, 14 and 21, the second-to-last finished one when
// two are finished.
std::optional<std::int64_t> movesOnTo(int n, const InterpreterObserved& shown);

using Then = std::function<void()>;
using Pause = std::function<void(double seconds, Then then)>;
using Print = std::function<void(const std::string& line)>;

// Starts the ticks over `window` and the script over the transcript `shown` holds and the voice `speech` follows (not
// awaited); the caller stops the ticks by dropping the timer.
std::unique_ptr<QTimer> start(QWidget* window, InterpreterObserved& shown, InterpreterSpeech& speech,
                              const Pause& pause, const Print& print);

}  // namespace TranscriptTraces

}  // namespace tolvex
