#pragma once

#include <iosfwd>
#include <memory>
#include <optional>

namespace tolvex {

namespace platform {
class AtspiElement;
}

// An accessibility element of another application. Its reads run on the accessibility thread, and so does its
// release.
using AppElement = std::shared_ptr<const platform::AtspiElement>;

// The focused plain text field of the target application, noted when a dictation starts. An application without
// an accessibility tree (xterm) has its window in front instead.
struct HistoryField {
    AppElement element{};
    std::optional<unsigned long> window{};
    friend bool operator==(const HistoryField& a, const HistoryField& b);
    // A readable form, for test failures: whether an element was found, and its window.
    friend std::ostream& operator<<(std::ostream& out, const HistoryField& field);
};

}  // namespace tolvex
