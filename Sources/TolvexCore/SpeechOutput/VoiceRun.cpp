#include "SpeechOutput/VoiceRun.hpp"

#include <string>

#include "SpeechOutput/SpeechVoices.hpp"

namespace tolvex {

std::unique_ptr<VoiceRun> VoiceRun::open(std::unique_ptr<VoicegenServer> server, EngineDevice device,
                                         std::stop_token stop) {
    try {
        server->start(device, stop);
    } catch (...) {
        server->stop();
        throw;
    }
    return std::make_unique<VoiceRun>(std::move(server), device);
}

VoiceRun::VoiceRun(std::unique_ptr<VoicegenServer> server, EngineDevice device)
    : server_(std::move(server)), device_(device) {}

void VoiceRun::run(int index, std::stop_token stop) {
    const auto phrase = DeviceDiagnostics::phrases[static_cast<std::size_t>(index) % DeviceDiagnostics::phrases.size()];
    server_->synthesize(std::string(phrase), "en", SpeechVoices::voice(std::nullopt), speed, pause, steps, device_,
                        stop);
}

void VoiceRun::close() noexcept { server_->stop(); }

}  // namespace tolvex
