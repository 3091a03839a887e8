#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/TaskContext.hpp"

namespace tolvex {

// What a dictation clean-up request tells the Tolvex cloud about itself, sent beside the chat messages. A caller
// binds it (Scope) around the request; the cloud chat client reads current().
struct ServicePrompt {
    std::string prompt{};              // the kind of request, "dictation" for the clean-up
    std::vector<std::string> terms{};  // the user's dictation terms
    std::string wishes{};              // the user's cleaned dictation wishes
    bool marks = false;                // the clean-up prompt ends with the instruction to add punctuation
    int tail = 0;                      // that instruction's length in UTF-16 code units

    // "prompt" always; "terms" and "wishes" when not empty; "marks" (true) and "tail" only when marks is set.
    nlohmann::json json() const;

    // The value bound to the calling thread's work; none unless a caller bound one.
    static std::optional<ServicePrompt> current();

    // Binds a service prompt to the calling thread's work, and to the tasks it spawns, for the scope's lifetime.
    class Scope;

    friend bool operator==(const ServicePrompt&, const ServicePrompt&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const ServicePrompt& servicePrompt);

class ServicePrompt::Scope {
public:
    explicit Scope(ServicePrompt prompt);

private:
    TaskContext::Scope scope_;
};

}  // namespace tolvex
