#pragma once

#include <iosfwd>

namespace tolvex::platform {

// A stretch of a field's text: where it starts and how long it is, in the field's own offsets.
struct TextRange {
    long location = 0;
    long length = 0;
    long end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const TextRange& range);

}  // namespace tolvex::platform
