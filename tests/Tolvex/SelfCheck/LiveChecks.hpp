#pragma once

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Concurrency/ManualClock.hpp"
#include "SelfCheck/DebugPlatform.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "State/QtMainQueue.hpp"

namespace tolvex::test {

// The self-check record with the platform's real operations on Qt's main queue, the lines it prints and how the
// check ended written down instead of ending the process.
class LiveChecks {
public:
    LiveChecks() : LiveChecks(Clock::real(), nullptr) {}
    // The waits on a manual clock, which waitForEnd() moves on a second at a time while a thread sleeps on it, so a
    // check that waits out delays ends at once.
    explicit LiveChecks(ManualClock& clock) : LiveChecks(clock, &clock) {}
    ~LiveChecks() { MainQueue::install(before_); }

    // Serves the event loop until the check exits or ends the app, at most `limit`; false when it did neither. Rests
    // between the loop's turns, since a check mostly waits.
    bool waitForEnd(std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!ended()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            if (manual_ && manual_->sleeperCount() > 0) manual_->advance(std::chrono::seconds(1));
            QTest::qWait(1);
        }
        return true;
    }

    // The lines printed, each ending in a line feed.
    std::string printed() const {
        const std::scoped_lock held(lock_);
        std::string all;
        for (const auto& line : lines_) all += line + "\n";
        return all;
    }
    std::optional<int> status() const {
        const std::scoped_lock held(lock_);
        return status_;
    }
    bool terminated() const {
        const std::scoped_lock held(lock_);
        return terminated_;
    }

    DebugSystem system;

private:
    LiveChecks(Clock& clock, ManualClock* manual) : before_(installedQueue()), manual_(manual) {
        MainQueue::install(std::make_shared<QtMainQueue>());
        DebugPlatform::install(system, clock);
        system.print = [this](const std::string& line) {
            const std::scoped_lock held(lock_);
            lines_.push_back(line);
        };
        system.exit = [this](int status) {
            const std::scoped_lock held(lock_);
            status_ = status;
        };
        system.terminate = [this] {
            const std::scoped_lock held(lock_);
            terminated_ = true;
        };
    }

    // The queue to put back afterwards; none when none was installed.
    static std::shared_ptr<MainQueue> installedQueue() {
        try {
            return MainQueue::shared();
        } catch (const std::logic_error&) {
            return nullptr;
        }
    }
    bool ended() const { return status().has_value() || terminated(); }

    std::shared_ptr<MainQueue> before_;
    ManualClock* manual_;
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    std::optional<int> status_;
    bool terminated_ = false;
};

}  // namespace tolvex::test
