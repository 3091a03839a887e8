#pragma once

#include <functional>
#include <optional>
#include <string>

#include "InlineAssist/AssistField.hpp"
#include "InlineAssist/AssistSurface.hpp"
#include "InlineAssist/AssistWorkers.hpp"
#include "TextEngine/GhostSuggestion.hpp"

namespace tolvex {

class ModelsState;
class SettingsState;

// The ghost completion: a suggestion at the caret of the focused field, asked of the model after typing (or found
// as a local typo fix), typed into the field by fieldwatch when the user accepts it with Tab. Its work runs in the
// ghost slot. Main thread only.
class GhostCompletion {
public:
    using Send = std::function<void(const std::string& command)>;

    // `onScreenChanged` is told after the ghost came or went.
    GhostCompletion(const SettingsState& settings, const ModelsState& models, AssistField& field,
                    AssistWorkers& workers, const AssistSurface& surface, Send send,
                    std::function<void()> onScreenChanged);

    bool shown() const { return ghost_.has_value(); }
    // Whether completions are wanted and the assistant's model can give them.
    bool wanted() const;
    // A new context of the field: a ghost whose text or caret moved goes.
    void follow(const WatcherContext& context);
    // Asks for a completion at the context's caret; it shows if the field has not moved meanwhile.
    void ask(const WatcherContext& context);
    void show(const GhostSuggestion& suggestion, const WatcherContext& context);
    void hide();
    // Has fieldwatch type the ghost (Tab); without one, only what may still show is hidden.
    void accept();

private:
    struct Ghost {
        GhostSuggestion suggestion;
        std::string text;
        long cursor = 0;
    };

    const SettingsState& settings_;
    const ModelsState& models_;
    AssistField& field_;
    AssistWorkers& workers_;
    const AssistSurface& surface_;
    Send send_;
    std::function<void()> onScreenChanged_;
    std::optional<Ghost> ghost_;
};

}  // namespace tolvex
