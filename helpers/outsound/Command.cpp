#include "outsound/Command.hpp"

#include <nlohmann/json.hpp>

#include <array>

namespace tolvex::outsound {

namespace {

constexpr std::array<int, 256> base64Values() {
    std::array<int, 256> values{};
    values.fill(-1);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return values;
}

DuckCommand duckCommand(const nlohmann::json& object) {
    DuckCommand command;
    const auto enabled = object.find("enabled");
    command.enabled = enabled != object.end() && enabled->is_boolean() && enabled->get<bool>();
    const auto volume = object.find("volume");
    if (volume != object.end() && volume->is_number()) command.volume = volume->get<float>();
    return command;
}

PlayCommand playCommand(const nlohmann::json& object) {
    const auto pcm = object.find("pcm");
    const std::string text = pcm != object.end() && pcm->is_string() ? pcm->get<std::string>() : std::string();
    return PlayCommand{decodeBase64(text)};
}

}  // namespace

std::optional<Command> parseCommand(std::string_view line) {
    const auto object = nlohmann::json::parse(line, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto type = object.find("type");
    if (type == object.end() || !type->is_string()) return std::nullopt;
    const auto& name = type->get_ref<const std::string&>();
    if (name == "duck") return duckCommand(object);
    if (name == "play_pcm") return playCommand(object);
    if (name == "stop_speak") return StopCommand{};
    return std::nullopt;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    static constexpr auto values = base64Values();
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    const std::string_view body = text.substr(0, text.size() - padding);
    std::string bytes;
    bytes.reserve(body.size() / 4 * 3 + 2);
    unsigned bits = 0;
    int bitCount = 0;
    for (const char c : body) {
        const int value = values[static_cast<unsigned char>(c)];
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    return bytes;
}

}  // namespace tolvex::outsound
