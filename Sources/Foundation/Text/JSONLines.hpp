#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// Cuts a byte stream into lines and parses each line that holds a JSON object; every other line (empty, not
// starting with "{", not JSON, JSON that is not an object) is skipped without notice. No line cap: an
// unterminated line waits for its line feed. Not locked: one caller at a time.
class JSONLines {
public:
    // The objects of the lines that `chunk` completed, in stream order.
    std::vector<nlohmann::json> append(std::string_view chunk);

private:
    std::string buffer_;  // bytes after the last line feed
};

}  // namespace tolvex
