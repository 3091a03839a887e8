#pragma once

#include <deque>
#include <mutex>
#include <optional>

#include "Concurrency/Clock.hpp"

namespace tolvex::CloudSpeech {

// The load that cloud speech requests put on the service, shared by every recognition of the process: the pause
// the service asked for with HTTP 429, and the start times of requests and hedged second requests over the last
// minute, which ration the hedges. Every operation holds the lock for its whole length and calls nothing else, so
// any thread may use it and two requests can never both take the last hedge slot.
class Load {
public:
    static constexpr double maxPause = 10;  // the longest pause taken after a refusal, in seconds
    static constexpr double defaultPause = 2;
    static constexpr double minPause = 0.5;

    // The process-wide record, made on first use. Tests make their own.
    static Load& shared();

    // A refusal at `now`: no request is to start before now + the given pause (2 s when none, kept within 0.5 ...
    // 10 s). A pause already running is never shortened.
    void refused(std::optional<double> retryAfter, Clock::Instant now);
    // The seconds left of the pause; 0 when none runs.
    double wait(Clock::Instant now) const;
    // Notes a request started at `now`, and forgets every entry older than 60 s.
    void noteAsked(Clock::Instant now);
    // Whether a hedged request may start at `now`: no pause runs and fewer hedges were started over the last
    // 60 s than one per ten requests (at least one). A yes is noted as a hedge.
    bool mayHedge(Clock::Instant now);

private:
    void forgetOld(Clock::Instant now);  // requires mutex_

    mutable std::mutex mutex_;
    Clock::Instant quietUntil_ = Clock::Instant::min();  // guarded by mutex_
    std::deque<Clock::Instant> asked_;                   // guarded by mutex_
    std::deque<Clock::Instant> hedges_;                  // guarded by mutex_
};

}  // namespace tolvex::CloudSpeech
