#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "SupertonicEngine/Engine.hpp"
#include "SupertonicEngine/Watermark.hpp"

namespace tolvex::voicegen {

// Answers the server's requests one line at a time: speak requests with the engine (none in mark-only mode), mark
// requests with the marker. A failed request leaves nothing behind.
class RequestHandler {
public:
    RequestHandler(Engine* engine, Watermark& marker) : engine_(engine), marker_(marker) {}

    // The reply to one line; none for a line that is not a JSON object.
    std::optional<nlohmann::json> handle(std::string_view line);

private:
    nlohmann::json mark(const std::string& pcm);
    nlohmann::json speak(const nlohmann::json& request);

    Engine* engine_;
    Watermark& marker_;
};

}  // namespace tolvex::voicegen
