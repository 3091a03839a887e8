/*
 * Decides step by step which line is shown: pace() moves the stored index, and focus() reads it
 * without changing anything. Both treat an index beyond the end of a shrunken transcript as unset
 * and fall back to the target.
 */
#include "Teleprompter/TeleprompterPacing.hpp"

#include <chrono>

namespace tolvex {

using TeleprompterFocus::Lines;

std::optional<int> TeleprompterPacing::target(const Lines& lines, const Voice& voice) const {
    return TeleprompterFocus::focusLine(lines, voice.on, voice.behind, voice.speaking, spokenLast_);
}

std::optional<int> TeleprompterPacing::focus(const Lines& lines, const Voice& voice) const {
    if (voice.follows() || !shown_ || *shown_ >= int(lines.size())) return target(lines, voice);
    return shown_;
}

bool TeleprompterPacing::pace(const Lines& lines, const Voice& voice, Clock::Instant now) {
    const auto goal = target(lines, voice);
    const bool follow = voice.follows();
    // The first step after the voice stops being followed goes straight to the goal.
    const bool resumed = voiceWasOn_ && !follow;
    voiceWasOn_ = follow;
    const auto current = shown_ && *shown_ < int(lines.size()) ? shown_ : std::nullopt;
    std::optional<int> next;
    if (follow) {
        next = goal;
    } else if (!goal) {
        next = current;
    } else if (resumed || !current || *current >= *goal) {
        next = goal;
    } else if (*goal - *current < 4) {
        const double elapsed = std::chrono::duration<double>(now - shownSince_).count();
        next = elapsed >= TeleprompterFocus::dwell(lines[*current]) ? *current + 1 : *current;
    } else {
        next = *goal - 2;
    }
    // No change leaves shownSince_ alone, so reading time adds up over the steps.
    if (next == shown_) return false;
    shown_ = next;
    shownSince_ = now;
    return true;
}

}  // namespace tolvex
