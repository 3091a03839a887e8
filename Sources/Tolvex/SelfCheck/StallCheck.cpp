/*
 * Measures main-thread stalls by their effect on a fast timer: while the thread is busy no tick is
 * delivered, so the gap to the next one grows. run() starts the timer, shows the window and begins
 * takePicture(), which chains the pictures and then the closing line. All of it shares one
 * StallRun, which lives as long as a pending wait holds it.
 */
#include "SelfCheck/StallCheck.hpp"

#include <QTimer>

#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>

#include "MainWindow/MainWindowController.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "SelfCheck/WindowCapture.hpp"
#include "Text/Decimal.hpp"

namespace tolvex {

namespace {

using Instant = std::chrono::steady_clock::time_point;

double secondsSince(Instant start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The longest gap between two ticks, the first measured from the start.
struct StallMeter {
    Instant last;
    double worst = 0;

    void tick() {
        const Instant now = std::chrono::steady_clock::now();
        // The timer's normal 10 ms spacing is part of each gap, so an idle thread still shows
        // about 10 ms, not 0.
        worst = std::max(worst, std::chrono::duration<double>(now - last).count());
        last = now;
    }
};

}  // namespace

std::string StallCheck::line(double worstGapSeconds) {
    const auto milliseconds = static_cast<long long>(std::trunc(worstGapSeconds * 1000));
    return "[sessions] longest main-thread stall while opening: " + std::to_string(milliseconds) + " ms";
}

namespace {

// One stall check from the window's opening to its line, kept alive by the waits that go on with it.
struct StallRun {
    StallRun(MainWindowController& main, std::string folder, DebugSystem system)
        : main(main), folder(std::move(folder)), system(std::move(system)) {}

    MainWindowController& main;
    std::string folder;
    DebugSystem system;
    // Must stay declared before `meter`, which is initialised from it.
    Instant start = std::chrono::steady_clock::now();
    StallMeter meter{start};
    QTimer ticks;
};

void takePicture(const std::shared_ptr<StallRun>& run, std::size_t index) {
    if (index == std::size(StallCheck::pictureTimes)) {
        run->system.pause(StallCheck::settleSeconds, [run] {
            run->ticks.stop();
            run->system.print(StallCheck::line(run->meter.worst));
            run->system.terminate();
        });
        return;
    }
    const double at = StallCheck::pictureTimes[index];
    // Times count from the start, not from the previous picture: if the first is finished at 0.5
    // s, the second waits 1.5 s.
    run->system.pause(std::max(0.0, at - secondsSince(run->start)), [run, index, at] {
        WindowCapture::save(run->main.window(), run->folder, "sessions-" + text::shortestDecimal(at) + ".png");
        takePicture(run, index + 1);
    });
}

}  // namespace

void StallCheck::run(MainWindowController& main, const std::string& folder, const DebugSystem& system) {
    auto run = std::make_shared<StallRun>(main, folder, system);
    run->ticks.setTimerType(Qt::PreciseTimer);
    // Holds a plain pointer because the run owns the timer; a shared one would keep the run alive
    // through its own timer.
    QObject::connect(&run->ticks, &QTimer::timeout, [meter = &run->meter] { meter->tick(); });
    // Started before show(), so the time spent inside show() falls into the first gap.
    run->ticks.start(std::chrono::milliseconds(10));
    main.show();
    takePicture(run, 0);
}

}  // namespace tolvex
