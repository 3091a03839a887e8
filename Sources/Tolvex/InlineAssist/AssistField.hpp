#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "Concurrency/Clock.hpp"
#include "InlineAssist/WatcherContext.hpp"

namespace tolvex {

// What the inline assistant's flows know of the focused field together: its last context, the text an on-demand
// answer belongs to, whether the user typed since that context, and the guard of a selection being copied.
struct AssistField {
    // While an application's selection is copied for an on-demand check, the blank field it reports meanwhile.
    struct CopiedCheck {
        pid_t pid = 0;
        Clock::Instant until;
    };

    std::optional<WatcherContext> context;
    std::optional<std::string> onDemandText;
    bool typedSinceContext = false;
    std::optional<CopiedCheck> copiedCheck;

    // Whether `other` is still the field's text and caret.
    bool isCurrent(const WatcherContext& other) const {
        return context && context->text == other.text && context->cursor == other.cursor;
    }
};

}  // namespace tolvex
