#pragma once

#include <cstdint>
#include <optional>

#include "Concurrency/Clock.hpp"
#include "Teleprompter/TeleprompterFocus.hpp"

namespace tolvex {

// Which line the teleprompter holds in focus. While the voice is followed the focus is the spoken line; otherwise
// the pacing walks the shown line towards the last finished one, holding each at least as long as it takes to read
// it, jumping to two lines before the target when four or more behind, and snapping to the target when the shown
// line is past it, gone, or none yet. Lives as long as the panel's content. Main thread only.
class TeleprompterPacing {
public:
    // What the speech queue says now.
    struct Voice {
        bool on = false;      // the translation is spoken
        bool behind = false;  // the queue is working or speaking
        std::optional<std::int64_t> speaking;
        bool follows() const { return on && behind; }
    };

    explicit TeleprompterPacing(Clock::Instant created) : shownSince_(created) {}

    // The focus line for display.
    std::optional<int> focus(const TeleprompterFocus::Lines& lines, const Voice& voice) const;
    // One pacing step at `now`; true when the shown line changed.
    bool pace(const TeleprompterFocus::Lines& lines, const Voice& voice, Clock::Instant now);
    // The voice began the sentence `id`.
    void spoke(std::int64_t id) { spokenLast_ = id; }

    std::optional<int> shown() const { return shown_; }
    std::optional<std::int64_t> spokenLast() const { return spokenLast_; }

private:
    std::optional<int> target(const TeleprompterFocus::Lines& lines, const Voice& voice) const;

    std::optional<std::int64_t> spokenLast_;
    std::optional<int> shown_;
    Clock::Instant shownSince_;
    bool voiceWasOn_ = false;
};

}  // namespace tolvex
