/*
 * Feeds chunks to the splitter and turns finished lines into JSON objects; a line may span several
 * calls, so chunks must arrive in stream order.
 */
#include "Text/JSONLines.hpp"

namespace tolvex {

std::vector<nlohmann::json> JSONLines::append(std::string_view chunk) {
    std::vector<nlohmann::json> objects;
    for (const auto& line : splitter_.split(chunk)) {
        if (line.tooLong) {
            ++dropped_;
        } else if (!line.text.empty() && line.text.front() == '{') {
            // With exceptions off, malformed JSON gives a discarded value, which is_object()
            // rejects.
            auto parsed = nlohmann::json::parse(line.text, nullptr, false);
            if (parsed.is_object()) objects.push_back(std::move(parsed));
        }
    }
    return objects;
}

}  // namespace tolvex
