// The sessions page over 10,000 saved sessions, offscreen: from making the page to its first rows painted (the read
// of the folder off the main thread included), then scrolling to the end in wheel steps of three lines, each step
// painted at once. Measured: the time to the first rows and the slowest and median step. Goals: first rows within
// 1 s, every step under 16 ms.
//
//   bench_sessions_list [sessions]
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchAppState.hpp"
#include "Concurrency/MainQueue.hpp"
#include "OffscreenApp.hpp"
#include "Pages/SessionListLoad.hpp"
#include "Pages/SessionsListPage.hpp"
#include "State/AppState.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "support/SessionFiles.hpp"
#include "support/TestPaths.hpp"

namespace {

using namespace tolvex;
using Ms = std::chrono::duration<double, std::milli>;

constexpr double firstRowsGoalMs = 1000;
constexpr double frameGoalMs = 16;

}  // namespace

int main(int argc, char** argv) {
    const bench::OffscreenApp application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const test::TempDir dir;
    test::writeSessionFiles(dir / "sessions", count, Clock::real().date(), std::chrono::hours(1));
    AppState state(bench::appEnvironment(dir.path()));

    const auto start = std::chrono::steady_clock::now();
    SessionsListPage page(state);
    page.resize(1100, 768);
    page.show();
    while (page.load().landings() < 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    page.repaint();
    const double firstRows = Ms(std::chrono::steady_clock::now() - start).count();

    QScrollBar* bar = page.findChild<QScrollArea*>()->verticalScrollBar();
    std::vector<double> frames;
    while (bar->value() < bar->maximum()) {
        const auto step = std::chrono::steady_clock::now();
        bar->setValue(bar->value() + 3 * bar->singleStep());
        page.repaint();
        frames.push_back(Ms(std::chrono::steady_clock::now() - step).count());
        QCoreApplication::processEvents();
    }
    std::sort(frames.begin(), frames.end());
    const double worst = frames.empty() ? 0 : frames.back();
    const double median = frames.empty() ? 0 : frames[frames.size() / 2];
    std::printf(
        "sessions list over %d sessions: first rows %.0f ms, %zu scroll steps to the end: median %.2f ms, worst "
        "%.2f ms (goals: first rows < %.0f ms, every step < %.0f ms)\n",
        count, firstRows, frames.size(), median, worst, firstRowsGoalMs, frameGoalMs);
    MainQueue::install(nullptr);
    return firstRows < firstRowsGoalMs && worst < frameGoalMs ? 0 : 1;
}
