#include "RequestHandler.hpp"

#include <chrono>
#include <exception>

#include "Settings/SettingsFile.hpp"
#include "SpeakRequest.hpp"
#include "SpeechOutput/SpeechLine.hpp"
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

// A reply's fields besides its speech, which goes under "pcm".
nlohmann::json audioFields(std::size_t samples, double markMs) {
    return {{"ok", true},
            {"seconds", static_cast<double>(samples) / SpeechWav::rate},
            {"mark_ms", static_cast<std::int64_t>(markMs)}};
}

// One compact JSON line; text that is not valid UTF-8 (a platform's message) is written with replacement marks.
std::string line(const nlohmann::json& object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The longest speech made or marked, in seconds.
constexpr double longestSpeech = static_cast<double>(SpeechPCM::maxSamples) / SpeechWav::rate;

nlohmann::json failure(std::string_view text) { return {{"id", 0}, {"ok", false}, {"error", text}}; }

}  // namespace

std::string RequestHandler::tooLong() { return line(failure("the request is too long")); }

std::optional<std::string> RequestHandler::handle(std::string_view received) {
    if (text::nestingOf(received) > SettingsFile::maxNesting) return line(failure("the request is nested too deeply"));
    auto [request, pcm] = SpeechLine::read(received, "mark", SpeechPCM::maxSamples);
    if (!request.is_object()) return std::nullopt;  // also what a parse error gives
    const auto id = request.contains("id") ? request["id"] : nlohmann::json(0);
    try {
        const auto mark = request.find("mark");
        auto [fields, samples] = mark != request.end() && mark->is_string() ? this->mark(pcm) : speak(request);
        fields["id"] = id;
        return SpeechLine::write(fields, "pcm", samples);
    } catch (const std::exception& error) {  // a Failure's text is its description
        return line({{"ok", false}, {"error", error.what()}, {"id", id}});
    }
}

RequestHandler::Audio RequestHandler::mark(const std::optional<std::vector<float>>& samples) {
    if (!samples || samples->empty()) throw Failure("no speech to mark");
    const auto start = std::chrono::steady_clock::now();
    auto marked = marker_.mark(*samples, SpeechWav::rate);
    auto fields = audioFields(marked.size(), elapsedMs(start));
    return {std::move(fields), std::move(marked)};
}

RequestHandler::Audio RequestHandler::speak(const nlohmann::json& request) {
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
    auto samples = engine_->speak(words, settings.lang, settings.voice, settings.speed, settings.steps, settings.pause);
    const auto synthMs = elapsedMs(start);
    if (samples.empty()) throw Failure("no speech for this text");
    if (samples.size() > SpeechPCM::maxSamples) throw Failure("the speech is too long");
    auto fields = audioFields(samples.size(), engine_->lastMarkMs());
    fields["synth_ms"] = static_cast<std::int64_t>(synthMs);
    return {std::move(fields), std::move(samples)};
}

}  // namespace tolvex::voicegen
