#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tolvex {

// Writes the settings again after a write failed, waiting longer after each failure in a row: a second, then twice
// as long each time, at most a minute, so that a disk that fills up or turns read-only is tried for as long as it
// takes without wearing on it. Main thread only.
class SettingsRetry : public QObject {
    Q_OBJECT

public:
    // Writes the settings as the store holds them; answers whether they were written.
    using Attempt = std::function<bool()>;

    static constexpr std::chrono::milliseconds firstWait{1000};
    static constexpr std::chrono::milliseconds longestWait{60'000};

    explicit SettingsRetry(Attempt attempt, QObject* parent = nullptr);

    // A write failed: the next attempt is due after the wait of this many failures in a row.
    void failed();
    // A write succeeded: no attempt is due and the waits start again from the first.
    void succeeded();
    bool due() const { return timer_.isActive(); }
    // The wait before the next attempt.
    std::chrono::milliseconds wait() const;

private:
    Attempt attempt_;
    QTimer timer_;
    int failures_ = 0;
};

}  // namespace tolvex
