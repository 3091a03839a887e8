#include "outsound/Command.hpp"

#include <nlohmann/json.hpp>

#include "Text/Base64.hpp"
#include "outsound/PayloadCut.hpp"

namespace tolvex::outsound {

namespace {

DuckCommand duckCommand(const nlohmann::json& object) {
    DuckCommand command;
    const auto enabled = object.find("enabled");
    command.enabled = enabled != object.end() && enabled->is_boolean() && enabled->get<bool>();
    const auto volume = object.find("volume");
    if (volume != object.end() && volume->is_number()) command.volume = volume->get<float>();
    return command;
}

PlayCommand playCommand(const nlohmann::json& object, const std::optional<PayloadCut>& cut) {
    const auto pcm = object.find("pcm");
    if (pcm == object.end() || !pcm->is_string()) return PlayCommand{text::decodeBase64({})};
    const auto& text = pcm->get_ref<const std::string&>();
    return PlayCommand{text::decodeBase64(cut && PayloadCut::isStandIn(text) ? cut->payload : text)};
}

}  // namespace

std::optional<Command> parseCommand(std::string_view line) {
    const auto cut = PayloadCut::of(line);
    const auto object = nlohmann::json::parse(cut ? std::string_view(cut->rest) : line, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto type = object.find("type");
    if (type == object.end() || !type->is_string()) return std::nullopt;
    const auto& name = type->get_ref<const std::string&>();
    if (name == "duck") return duckCommand(object);
    if (name == "play_pcm") return playCommand(object, cut);
    if (name == "stop_speak") return StopCommand{};
    return std::nullopt;
}

}  // namespace tolvex::outsound
