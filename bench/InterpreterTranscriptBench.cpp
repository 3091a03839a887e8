// The interpreter's transcript reading along with the voice: 300 sentences (the service's cap) on screen
// (offscreen), the voice on a 10 s sentence in the middle, its word lit on the 80 ms timeline. Measured: the
// process's CPU time over those 10 s, as a share of one core. Goal: under 5 %.
//
//   bench_interpreter_transcript
#include <QApplication>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchAppState.hpp"
#include "Concurrency/MainQueue.hpp"
#include "InterpreterKit/SpokenTextView.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/TranscriptView.hpp"
#include "OffscreenApp.hpp"
#include "State/AppState.hpp"
#include "support/StandInRecorder.hpp"
#include "support/TestPaths.hpp"

namespace {

using namespace tolvex;
using namespace std::chrono_literals;

constexpr double goalPercent = 5;
constexpr int sentenceCount = 300;
constexpr double sentenceMs = 10000;

// The service with the transcript a long run leaves.
class HeardService : public InterpreterService {
public:
    using InterpreterService::InterpreterService;
};

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::OffscreenApp application(argc, argv);
    const test::TempDir dir;
    AppState state(bench::appEnvironment(dir.path()));
    state.settings().save({{"interpreterTtsEnabled", true}, {"interpreterShowSource", true}});
    HeardService service(state.ui(), state.settings(), state.models(), state.records(), state.shared(), state.links(),
                         std::make_shared<test::StandInRecorder>());

    std::vector<InterpretedSentence> sentences;
    for (int id = 1; id <= sentenceCount; ++id)
        sentences.push_back({.id = id,
                             .source = "Satz " + std::to_string(id) + ", der eine ganze Zeile des Fensters füllt.",
                             .translation = "Sentence " + std::to_string(id) +
                                            ", which is long enough to fill a whole line of the window.",
                             .done = true});
    service.sentences.set(sentences);
    InterpreterViewState view(Clock::real());
    TranscriptView transcript(state.ui(), state.settings(), service, service, service.speech(), view);
    transcript.resize(700, 800);
    transcript.show();
    // The window's first layout and painting are over before the voice starts.
    QTimer::singleShot(1000, qApp, &QApplication::quit);
    QApplication::exec();

    service.speech().setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
        .id = sentenceCount / 2, .startedAt = Clock::real().date(), .durationMs = sentenceMs, .lang = "en"});
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    QTimer::singleShot(std::chrono::milliseconds(int(sentenceMs)), qApp, &QApplication::quit);
    QApplication::exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double percent = 100 * cpu / wall;
    std::printf("transcript of %d sentences, a word lit every %d ms for %.0f s: %.2f %% of one core (goal < %.0f %%)\n",
                sentenceCount, SpokenTextView::timelineMs, wall, percent, goalPercent);
    MainQueue::install(nullptr);
    return percent < goalPercent ? 0 : 1;
}
