#pragma once

#include <optional>
#include <string>
#include <vector>

// The "context" objects fieldwatch writes about the focused field, as compact JSON (no line feed).
namespace tolvex::fieldwatch {

// A full report of a field with text.
struct FieldContext {
    std::string text;
    long cursor = 0;           // UTF-16 units within `text`
    std::optional<long> base;  // set when `text` is a window of a longer field
    long selectionLength = 0;
    double caretX = 0;
    double caretY = 0;
    double caretHeight = 0;
    std::string caretSource;  // "char", "insertion", "estimate" or "mouse"
    double fontSize = 0;
    std::optional<std::string> fontFamily;
    int pid = 0;
    std::optional<std::string> request;
    bool selectionOnly = false;
};

std::string contextJson(const FieldContext& context);

// A password field: no text is read.
std::string secureJson(int pid, const std::string& request);

// Nothing has the keyboard focus in the application in front (named, or "?").
std::string noElementJson(const std::string& request, const std::string& applicationName);

// A request found no text anywhere near the focused element; `path` is how it searched.
std::string noTextFoundJson(int pid, const std::string& request, const std::string& applicationName,
                            const std::vector<std::string>& path);

// The focused element has no text.
std::string noTextJson(int pid, const std::optional<std::string>& request);

}  // namespace tolvex::fieldwatch
