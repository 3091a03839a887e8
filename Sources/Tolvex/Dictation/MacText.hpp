#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace tolvex {

struct MacTextSystem;

// Reading and copying text of other applications. Stand-in: every answer is empty.
class MacText {
public:
    struct InputContext {
        std::string text;
        std::string selected;
        bool whole = false;  // the text is the field's whole value
    };

    // The focused text field of an application, captured when a dictation starts.
    struct HistoryField {
        std::string element;  // the accessibility element's address
        friend bool operator==(const HistoryField&, const HistoryField&) = default;
    };

    static MacTextSystem system;
    // The application last noted in front; 0 before any.
    static std::int32_t lastTargetPid;

    // Blocking; with `waitForModifiers` first waits until the hotkey's modifiers are released.
    static std::string captureSelectedText(bool waitForModifiers, std::stop_token stop = {});
    static std::optional<std::string> clipboardText();
    static std::optional<std::string> copySelection(std::stop_token stop = {});
    static InputContext readActiveInputContext(std::stop_token stop = {});
    static std::string selectedTextViaAccessibility();
    static bool selectionIsWebText();
};

// The replaceable system calls of the text system.
struct MacTextSystem {
    // Whether the app may read other applications' text (accessibility). Stand-in: yes, so no prompt shows.
    std::function<bool()> isTrusted = [] { return true; };
    // The process id of the application in front. Stand-in: none.
    std::function<std::optional<std::int32_t>()> frontmostPid = [] { return std::nullopt; };
    // Blocking: the focused text field of the application with this process id. Stand-in: none.
    std::function<std::optional<MacText::HistoryField>(std::int32_t pid, std::stop_token stop)> historyField =
        [](std::int32_t, std::stop_token) { return std::nullopt; };
};

}  // namespace tolvex
