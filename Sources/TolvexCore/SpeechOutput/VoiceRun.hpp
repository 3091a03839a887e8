#pragma once

#include <memory>
#include <stop_token>

#include "ModelFiles/DiagnosticsRun.hpp"
#include "SpeechOutput/VoicegenServer.hpp"

namespace tolvex {

// The voice unit of a speed check: a voicegen_server of its own on the target's device speaks fixed English
// phrases in the default voice; the figure is seconds per phrase.
class VoiceRun final : public DiagnosticsRun {
public:
    // What every unit asks of the server besides the phrase.
    static constexpr double speed = 1.05;
    static constexpr double pause = 0.3;
    static constexpr int steps = 8;

    // Starts `server` (a speaking client of the voice model, not the app's own) on the device and waits until it is
    // ready. Throws what the start throws, the server stopped first.
    static std::unique_ptr<VoiceRun> open(std::unique_ptr<VoicegenServer> server, EngineDevice device,
                                          std::stop_token stop = {});

    VoiceRun(std::unique_ptr<VoicegenServer> server, EngineDevice device);

    const VoicegenServer& server() const { return *server_; }
    EngineDevice device() const { return device_; }

    double scale() const override { return 1; }
    // Speaks phrase index % 6 in English; the samples are not used.
    void run(int index, std::stop_token stop) override;
    void close() noexcept override;

private:
    std::unique_ptr<VoicegenServer> server_;
    EngineDevice device_;
};

}  // namespace tolvex
