#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "InlineAssist/AssistField.hpp"
#include "InlineAssist/AssistSurface.hpp"
#include "InlineAssist/AssistWorkers.hpp"
#include "TextEngine/GhostSuggestion.hpp"

namespace tolvex {

class AssistEngine;
class GhostCompletion;
class GrammarCheck;

// The two hotkeys' checks: a proofreading of the text around the caret or of the selection, a completion at the
// caret, and, for a field that cannot be read, a copy of its selection. What they find shows as the ghost or the
// card. Main thread only.
class OnDemandCheck {
public:
    struct Links {
        const pid_t& ownPid;             // the app's own process, whose fields are not checked
        std::function<void()> clearAll;  // hides everything the flows show
    };

    OnDemandCheck(AssistEngine& assist, Clock& clock, AssistField& field, AssistWorkers& workers,
                  const AssistSurface& surface, GhostCompletion& ghost, GrammarCheck& grammar, Links links);

    // The context answering "INSPECT:proofread" or "INSPECT:complete".
    void answer(const WatcherContext& context);

private:
    void proofread(const WatcherContext& context);
    void complete(const WatcherContext& context);
    void copySelectionFor(const WatcherContext& context, const CaretRect& at);
    void copied(const WatcherContext& context, const CaretRect& at, const std::optional<std::string>& text);
    void proofreadAnswered(const WatcherContext& context, const TextFragment& fragment,
                           ProofreadIndicator::State uncorrected, const std::optional<std::string>& corrected);
    void completed(const WatcherContext& context, std::int64_t failures,
                   const std::optional<GhostSuggestion>& suggestion);
    void copiedCheckAnswered();
    // Where a blank field's indicator goes: at the mouse pointer, in fieldwatch's coordinates.
    static CaretRect atPointer();

    AssistEngine& assist_;
    Clock& clock_;
    AssistField& field_;
    AssistWorkers& workers_;
    const AssistSurface& surface_;
    GhostCompletion& ghost_;
    GrammarCheck& grammar_;
    Links links_;
};

}  // namespace tolvex
