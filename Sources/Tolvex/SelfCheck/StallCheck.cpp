#include "SelfCheck/StallCheck.hpp"

#include <QTimer>

#include <chrono>
#include <cmath>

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
        worst = std::max(worst, std::chrono::duration<double>(now - last).count());
        last = now;
    }
};

}  // namespace

std::string StallCheck::line(double worstGapSeconds) {
    const auto milliseconds = static_cast<long long>(std::trunc(worstGapSeconds * 1000));
    return "[sessions] longest main-thread stall while opening: " + std::to_string(milliseconds) + " ms";
}

void StallCheck::run(MainWindowController& main, const std::string& folder, const DebugSystem& system) {
    const Instant start = std::chrono::steady_clock::now();
    StallMeter meter{start};
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&meter] { meter.tick(); });
    ticks.start(std::chrono::milliseconds(10));
    main.show();
    for (const double at : pictureTimes) {
        system.pause(std::max(0.0, at - secondsSince(start)));
        WindowCapture::save(main.window(), folder, "sessions-" + text::shortestDecimal(at) + ".png");
    }
    system.pause(settleSeconds);
    ticks.stop();
    system.print(line(meter.worst));
    system.terminate();
}

}  // namespace tolvex
