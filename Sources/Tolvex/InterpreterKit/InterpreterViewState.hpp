#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "InterpreterKit/TranscriptScroller.hpp"

namespace tolvex {

// What the interpreter's view keeps across redraws of its transcript: the scroller, the transcript's visible
// height as last measured, and the last sentence the voice started, kept after the voice falls silent.
struct InterpreterViewState {
    // `clock` times the scroller's eased scrolls.
    explicit InterpreterViewState(const Clock& clock) : scroller(std::make_shared<TranscriptScroller>(clock)) {}

    // The voice now speaks `speaking`, or nothing: a change to a sentence is kept as the last one spoken.
    void heard(std::optional<std::int64_t> speaking) {
        if (speaking && speaking != speaking_) spokenLastId = speaking;
        speaking_ = speaking;
    }

    std::shared_ptr<TranscriptScroller> scroller;
    double transcriptHeight = 0;
    std::optional<std::int64_t> spokenLastId;

private:
    std::optional<std::int64_t> speaking_;
};

}  // namespace tolvex
