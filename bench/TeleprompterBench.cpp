// The teleprompter's panel content over a 300-sentence transcript (the service's cap), offscreen, for 10 s each:
// following the voice on a 10 s sentence, its word lit on the 80 ms timeline; then paced with nothing new, the
// pacing still stepping four times a second. Measured: the process's CPU time (user and system) over each span, as a
// share of one core. Goals: under 3 % following the voice, under 0.1 % paced.
//
//   bench_teleprompter
#include <QApplication>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchAppState.hpp"
#include "Concurrency/MainQueue.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "OffscreenApp.hpp"
#include "State/AppState.hpp"
#include "Teleprompter/TeleprompterView.hpp"
#include "support/StandInRecorder.hpp"
#include "support/TestPaths.hpp"

namespace {

using namespace tolvex;

constexpr double followGoal = 3;
constexpr double pacedGoal = 0.1;
constexpr int sentenceCount = 300;
constexpr double spanMs = 10000;

class HeardService : public InterpreterService {
public:
    using InterpreterService::InterpreterService;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Serves the event loop for `ms` and answers the CPU share of one core it took.
double percentOver(double ms) {
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    QTimer::singleShot(std::chrono::milliseconds(int(ms)), qApp, &QApplication::quit);
    QApplication::exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    return 100 * (cpuSeconds() - cpuBefore) / wall;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::OffscreenApp application(argc, argv);
    const test::TempDir dir;
    AppState state(bench::appEnvironment(dir.path()));
    state.settings().save({{"interpreterTtsEnabled", true}});
    HeardService service(state.ui(), state.settings(), state.models(), state.records(), state.shared(), state.links(),
                         std::make_shared<test::StandInRecorder>());

    std::vector<InterpretedSentence> sentences;
    for (int id = 1; id <= sentenceCount; ++id)
        sentences.push_back({.id = id,
                             .source = "Satz " + std::to_string(id) + ".",
                             .translation = "Sentence " + std::to_string(id) + ", long enough to fill a line.",
                             .done = true});
    service.sentences.set(sentences);
    TeleprompterView view(state.ui(), state.settings(), state.models(), state.links(), state.workspace(), service,
                          service, service.speech(), [] {});
    view.resize(760, 210);
    view.show();
    // The first layout and painting are over before the measuring starts.
    QTimer::singleShot(1000, qApp, &QApplication::quit);
    QApplication::exec();

    service.speech().setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
        .id = sentenceCount / 2, .startedAt = Clock::real().date(), .durationMs = spanMs, .lang = "en"});
    const double following = percentOver(spanMs);
    service.speech().setSpeakingSentence(std::nullopt);
    state.settings().save({{"interpreterTtsEnabled", false}});
    // The switch to pacing and its move settle first.
    QTimer::singleShot(1000, qApp, &QApplication::quit);
    QApplication::exec();
    const double paced = percentOver(spanMs);
    std::printf(
        "teleprompter over %d sentences: following the voice %.2f %% of one core (goal < %.0f %%), paced with "
        "nothing new %.3f %% (goal < %.1f %%)\n",
        sentenceCount, following, followGoal, paced, pacedGoal);
    MainQueue::install(nullptr);
    return following < followGoal && paced < pacedGoal ? 0 : 1;
}
