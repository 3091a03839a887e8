#include "InlineAssist/AssistSurface.hpp"

#include <QScreen>
#include <QWidget>

#include "InlineAssist/GhostOverlay.hpp"
#include "InlineAssist/GrammarCardOverlay.hpp"

namespace tolvex {

namespace {

ProofreadIndicator::Anchor anchorAt(const CaretRect& caret) {
    const CaretRect qt = caret.inQtCoordinates();
    QScreen* screen = caret.screen();
    return {QPointF(qt.x, qt.y), qt.h, screen ? QRectF(screen->availableGeometry()) : QRectF()};
}

bool shows(QWidget* window) { return window && window->isVisible(); }

}  // namespace

AssistSurface AssistSurface::overlays(GhostOverlay& ghost, GrammarCardOverlay& card, ProofreadIndicator& indicator) {
    return {
        .showGhost = [&ghost](const std::string& display, bool isCorrection,
                              const CaretRect& caret) { ghost.show(display, isCorrection, caret); },
        .hideGhost = [&ghost] { ghost.panel()->hide(); },
        .ghostVisible = [&ghost] { return shows(ghost.panel()); },
        .showCard =
            [&card](const std::string& original, const std::string& corrected, const CaretRect& caret,
                    std::function<void()> apply, std::function<void()> dismiss) {
                card.show(original, corrected, caret.screen(), std::move(apply), std::move(dismiss));
            },
        .hideCard = [&card] { card.panel()->hide(); },
        .cardVisible = [&card] { return shows(card.panel()); },
        .noteFixNotApplied = [&card] { card.noteFixNotApplied(); },
        .showIndicator =
            [&indicator](ProofreadIndicator::State state, const CaretRect& caret, bool completing,
                         std::optional<int> retryIn) { indicator.show(state, anchorAt(caret), completing, retryIn); },
        .hideIndicator = [&indicator] { indicator.hide(); },
        .indicatorVisible = [&indicator] { return indicator.visible(); },
    };
}

}  // namespace tolvex
