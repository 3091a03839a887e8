#pragma once

#include <sys/types.h>

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "InlineAssist/CaretRect.hpp"
#include "TextEngine/GrammarFragment.hpp"

namespace tolvex {

// One "context" event of fieldwatch: the focused field's text with its caret and selection, where the caret is,
// and who owns the field. Offsets and lengths count UTF-16 code units of `text`.
struct WatcherContext {
    // The field's text, a window cut out of it (`windowed`) or only its selection (`selectionOnly`); empty for a
    // password field.
    std::string text;
    long cursor = 0;     // 0 to the length of `text`: the caret, at the end of the selection
    long selLength = 0;  // 0 to `cursor`: the selection ends at the caret
    CaretRect caret;
    pid_t pid = 0;  // the field's application; 0 when unknown
    // The request of the "INSPECT:" command this context answers; none when fieldwatch sent it on its own.
    std::optional<std::string> request;
    bool selectionOnly = false;
    long base = 0;  // where `text` starts in the field's whole text; 0 unless `windowed`
    bool windowed = false;
    bool secure = false;

    // The context of an event's object; none when it has no "text" string. Numbers may also be JSON Booleans;
    // a number that is missing, of another type, not finite or out of range takes its default or is clamped.
    static std::optional<WatcherContext> from(const nlohmann::json& event);

    // The text before and after the caret; a caret past the end splits at the end.
    std::string before() const;
    std::string after() const;
};

// The one correction the grammar card offers: the checked fragment of a context's text and how to apply the fix.
struct GrammarIssue {
    int id = 0;  // from the service's counter; the card's Accept names it, so an old card applies nothing
    TextFragment fragment;
    std::string corrected;
    bool onDemand = false;
    // Set: the fix is pasted over the selection of that application instead of typed.
    std::optional<pid_t> pasteOverSelection;
    long base = 0;              // the context's `base`, added to the fragment's offsets when the fix is typed
    std::optional<long> caret;  // the caret in the context's text to restore after the fix
    pid_t pid = 0;              // the application whose field the fragment is in
};

}  // namespace tolvex
