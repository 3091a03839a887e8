#include "Text/JSONLines.hpp"

namespace tolvex {

std::vector<nlohmann::json> JSONLines::append(std::string_view chunk) {
    std::vector<nlohmann::json> objects;
    // Only the new bytes can hold a line feed that was not seen before.
    std::size_t searchFrom = buffer_.size();
    buffer_ += chunk;
    std::size_t start = 0;
    for (;;) {
        const auto end = buffer_.find('\n', searchFrom);
        if (end == std::string::npos) break;
        const std::string_view line(buffer_.data() + start, end - start);
        if (!line.empty() && line.front() == '{') {
            auto parsed = nlohmann::json::parse(line, nullptr, false);
            if (parsed.is_object()) objects.push_back(std::move(parsed));
        }
        start = searchFrom = end + 1;
    }
    buffer_.erase(0, start);
    return objects;
}

}  // namespace tolvex
