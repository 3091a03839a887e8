#include "RequestHandler.hpp"

#include <chrono>
#include <exception>

#include "Settings/SettingsFile.hpp"
#include "SpeakRequest.hpp"
#include "SpeechOutput/SpeechPCM.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "SupertonicEngine/Failure.hpp"
#include "Text/JSONNesting.hpp"

namespace tolvex::voicegen {

namespace {

double elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

nlohmann::json audioReply(const std::vector<float>& samples, double markMs) {
    return {{"ok", true},
            {"seconds", static_cast<double>(samples.size()) / SpeechWav::rate},
            {"mark_ms", static_cast<std::int64_t>(markMs)},
            {"pcm", SpeechPCM::encode(samples)}};
}

// The longest speech made or marked, in seconds.
constexpr double longestSpeech = static_cast<double>(SpeechPCM::maxSamples) / SpeechWav::rate;

nlohmann::json failure(std::string_view text) { return {{"id", 0}, {"ok", false}, {"error", text}}; }

}  // namespace

nlohmann::json RequestHandler::tooLong() { return failure("the request is too long"); }

std::optional<nlohmann::json> RequestHandler::handle(std::string_view line) {
    if (text::nestingOf(line) > SettingsFile::maxNesting) return failure("the request is nested too deeply");
    auto request = nlohmann::json::parse(line, nullptr, false);
    if (!request.is_object()) return std::nullopt;  // also what a parse error gives
    const auto id = request.contains("id") ? request["id"] : nlohmann::json(0);
    nlohmann::json reply;
    try {
        const auto mark = request.find("mark");
        reply = mark != request.end() && mark->is_string() ? this->mark(mark->get_ref<const std::string&>())
                                                           : speak(request);
    } catch (const std::exception& error) {  // a Failure's text is its description
        reply = {{"ok", false}, {"error", error.what()}};
    }
    reply["id"] = id;
    return reply;
}

nlohmann::json RequestHandler::mark(const std::string& pcm) {
    auto samples = SpeechPCM::decode(pcm, SpeechPCM::maxSamples);
    if (!samples || samples->empty()) throw Failure("no speech to mark");
    const auto start = std::chrono::steady_clock::now();
    const auto marked = marker_.mark(*samples, SpeechWav::rate);
    return audioReply(marked, elapsedMs(start));
}

nlohmann::json RequestHandler::speak(const nlohmann::json& request) {
    if (!engine_) throw Failure("only marking: Supertonic is not loaded");
    const auto text = request.find("text");
    if (text == request.end() || !text->is_string()) throw Failure("text is required");
    const auto settings = SpeakRequest::from(request);
    if (!Supertonic::supports(settings.lang)) throw Failure("Supertonic does not speak " + settings.lang);

    const auto start = std::chrono::steady_clock::now();
    const auto& words = text->get_ref<const std::string&>();
    // Refused before any of it is made: a long text's speech would take minutes and gigabytes to build.
    if (engine_->speaksLongerThan(words, settings.lang, settings.voice, settings.speed, settings.pause, longestSpeech))
        throw Failure("the speech is too long");
    const auto samples =
        engine_->speak(words, settings.lang, settings.voice, settings.speed, settings.steps, settings.pause);
    const auto synthMs = elapsedMs(start);
    if (samples.empty()) throw Failure("no speech for this text");
    if (samples.size() > SpeechPCM::maxSamples) throw Failure("the speech is too long");
    auto reply = audioReply(samples, engine_->lastMarkMs());
    reply["synth_ms"] = static_cast<std::int64_t>(synthMs);
    return reply;
}

}  // namespace tolvex::voicegen
