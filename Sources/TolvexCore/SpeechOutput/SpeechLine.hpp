#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// JSON lines that carry speech as base64 in one member (the speech server's requests and replies): written with the
// samples encoded straight into the line, and read without making the base64 a JSON string first. Both give what
// nlohmann::json would, only without its copies of megabytes of text.
namespace tolvex::SpeechLine {

// `fields` (an object) with `key` set to SpeechPCM::encode(samples), as its compact dump (invalid UTF-8 replaced)
// would write it, without the line break.
std::string write(const nlohmann::json& fields, std::string_view key, std::span<const float> samples);

struct Parsed {
    nlohmann::json object;  // the line's value, discarded when it is not JSON; `key` may hold "" instead of its text
    std::optional<std::vector<float>> samples;  // SpeechPCM::decode of `key` when it is a string that decodes
};

// The line as JSON, with its member `key` decoded as speech of at most `maxSamples` samples.
Parsed read(std::string_view line, std::string_view key, std::size_t maxSamples);

}  // namespace tolvex::SpeechLine
