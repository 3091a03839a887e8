#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SupertonicEngine/Engine.hpp"
#include "SupertonicEngine/Watermark.hpp"

namespace tolvex::voicegen {

// The longest request line read: a mark request with the most samples allowed, in base64, and room to spare.
inline constexpr std::size_t longestRequestLine = 153'604'096;

// Answers the server's requests one line at a time: speak requests with the engine (none in mark-only mode), mark
// requests with the marker. A failed request leaves nothing behind.
class RequestHandler {
public:
    RequestHandler(Engine* engine, Watermark& marker) : engine_(engine), marker_(marker) {}

    // The reply line to one line, without its line break; none for a line that is not a JSON object. A line
    // nested deeper than any request is refused unread, since copying or writing such a value would recurse once
    // per level.
    std::optional<std::string> handle(std::string_view line);

    // The reply line to a line longer than `longestRequestLine`, which is not read.
    static std::string tooLong();

private:
    // A reply's fields and the speech that goes with them.
    struct Audio {
        nlohmann::json fields;
        std::vector<float> samples;
    };

    Audio mark(const std::optional<std::vector<float>>& samples);
    Audio speak(const nlohmann::json& request);

    Engine* engine_;
    Watermark& marker_;
};

}  // namespace tolvex::voicegen
