#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

namespace tolvex::test {

// Qt's animations on a clock the test moves: while one lives, no animation advances by itself, and advanceBy() moves
// every running one on by exactly the time given, so a test of motion waits for nothing.
class ManualAnimationClock : public QAnimationDriver {
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }
    ManualAnimationClock(const ManualAnimationClock&) = delete;
    ManualAnimationClock& operator=(const ManualAnimationClock&) = delete;

    qint64 elapsed() const override { return now_; }

    void advanceBy(int milliseconds) {
        // Qt takes a started animation into its timers in two queued steps, and its first tick there is its start:
        // all of that comes before the clock moves.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        advance();
        now_ += milliseconds;
        advance();
    }

private:
    qint64 now_ = 0;
};

}  // namespace tolvex::test
