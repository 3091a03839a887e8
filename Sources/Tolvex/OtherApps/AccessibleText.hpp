#pragma once

#include <sys/types.h>

#include <optional>
#include <stop_token>
#include <string>

#include "OtherApps/FieldMark.hpp"
#include "OtherApps/HistoryField.hpp"
#include "OtherApps/TextSystemCalls.hpp"

namespace tolvex {

// What other applications' fields tell through the accessibility bus, each read bounded by its time-outs and none
// of our own process. The desktop is reached through TextSystem's replaceable record. Any thread; an empty read says
// why in the debug log.
class AccessibleText {
public:
    using Element = AppElement;

    // The selection of the focused field of the application in front.
    static std::string selectedTextViaAccessibility();
    // Whether the focused element lies in a web page's text.
    static bool selectionIsWebText();
    // The record's focused element, read again once the keys are up when a held key hid it: a hotkey's key grab
    // takes the keyboard focus from the window in front until its key is let go. Blocking; none when stopped.
    static Element focusedOnceKeysAreUp(std::stop_token stop = {});
    // Up to four characters before the caret of the process's focused field while it is in front; else of `noted`,
    // its field that a paste brings back into focus. None when unreadable or secure.
    static std::optional<std::string> textBeforeCaret(pid_t pid, const Element& noted = nullptr);
    static std::optional<HistoryField> historyField(pid_t pid);
    // The record's history field of the process as a dictation starts, read again once the keys are up when a held
    // key hid it. Blocking; none when stopped.
    static std::optional<HistoryField> startingHistoryField(const TextSystemCalls& record, pid_t pid,
                                                            std::stop_token stop);
    // The application's name on the accessibility bus, else its process name; none when neither is known.
    static std::optional<std::string> applicationName(pid_t pid);
    // Whether the element is a password field; one that does not answer in time counts as one.
    static bool isSecure(const Element& element);
    // The element's whole text (`value`) or selected text.
    static std::optional<std::string> value(const Element& element);
    static std::optional<std::string> selectedText(const Element& element);

    // What the live record's members read.
    static Element liveFocusedElement();
    static std::optional<HistoryField> readHistoryField(pid_t pid);
    static std::optional<FieldMark> readFieldMark(pid_t pid);
    // The Paste item bound to Ctrl+V in the application's menus: whether it is enabled; none without one.
    static std::optional<bool> readPasteCommandEnabled(pid_t pid);
};

}  // namespace tolvex
