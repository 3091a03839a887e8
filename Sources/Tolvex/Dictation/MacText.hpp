#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace tolvex {

// The replaceable system calls of the text system.
struct MacTextSystem {
    // Whether the app may read other applications' text (accessibility). Stand-in: yes, so no prompt shows.
    std::function<bool()> isTrusted = [] { return true; };
};

// Reading and copying text of other applications. Stand-in: every answer is empty.
class MacText {
public:
    struct InputContext {
        std::string text;
        std::string selected;
        bool whole = false;  // the text is the field's whole value
    };

    static MacTextSystem system;

    // Blocking; with `waitForModifiers` first waits until the hotkey's modifiers are released.
    static std::string captureSelectedText(bool waitForModifiers, std::stop_token stop = {});
    static std::optional<std::string> clipboardText();
    static std::optional<std::string> copySelection(std::stop_token stop = {});
    static InputContext readActiveInputContext(std::stop_token stop = {});
    static std::string selectedTextViaAccessibility();
    static bool selectionIsWebText();
};

}  // namespace tolvex
