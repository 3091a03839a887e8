#pragma once

#include <functional>
#include <optional>
#include <string>

#include "InlineAssist/CaretRect.hpp"
#include "InlineAssist/ProofreadIndicator.hpp"

namespace tolvex {

class GhostOverlay;
class GrammarCardOverlay;

// How the inline assistant's flows show and hide its three windows; the flows touch them through nothing else.
// Carets are fieldwatch's (X11 root, device pixels).
struct AssistSurface {
    std::function<void(const std::string& display, bool isCorrection, const CaretRect& caret)> showGhost;
    std::function<void()> hideGhost;
    std::function<bool()> ghostVisible;
    std::function<void(const std::string& original, const std::string& corrected, const CaretRect& caret,
                       std::function<void()> apply, std::function<void()> dismiss)>
        showCard;
    std::function<void()> hideCard;
    std::function<bool()> cardVisible;
    // The card on screen says that its fix could not be applied to the field.
    std::function<void()> noteFixNotApplied;
    std::function<void(ProofreadIndicator::State state, const CaretRect& caret, bool completing,
                       std::optional<int> retryIn)>
        showIndicator;
    std::function<void()> hideIndicator;
    std::function<bool()> indicatorVisible;

    // Over the three windows: the card goes to the caret's screen, the pill next to the caret.
    static AssistSurface overlays(GhostOverlay& ghost, GrammarCardOverlay& card, ProofreadIndicator& indicator);
};

}  // namespace tolvex
