#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

// Whether the app may read and paste into other applications, watched while a main window is open: the check runs
// on a worker every two seconds, so a slow accessibility bus never stalls the window, and its answer is applied on
// the main thread. Trust that the watch is the first to see is confirmed for 4.5 seconds. Main thread only.
class TrustWatch : public QObject {
    Q_OBJECT

public:
    static constexpr auto interval = std::chrono::seconds(2);
    static constexpr auto confirmation = std::chrono::milliseconds(4500);

    // `isTrusted` may be called from any thread; `requestTrust` asks the desktop for access. The first reading is
    // made here.
    TrustWatch(std::function<bool()> isTrusted, std::function<void()> requestTrust,
               std::shared_ptr<MainQueue> queue = MainQueue::shared(), Clock& clock = Clock::real());
    ~TrustWatch() override;

    bool trusted() const { return trusted_; }
    bool justGranted() const { return justGranted_; }

    // Checks now and then every interval, until the watch is destroyed.
    void start();
    // Asks for access and takes the answer at once, so no confirmation follows.
    void grant();

Q_SIGNALS:
    void changed();

private:
    void seen(bool now);
    void setJustGranted(bool granted);

    std::function<bool()> isTrusted_;
    std::function<void()> requestTrust_;
    std::shared_ptr<MainQueue> queue_;
    Clock& clock_;
    bool trusted_;
    bool justGranted_ = false;
    // Ended with the watch: their waits stop at once, a check in flight is waited for.
    Task<void> watch_;
    Task<void> reset_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace tolvex
