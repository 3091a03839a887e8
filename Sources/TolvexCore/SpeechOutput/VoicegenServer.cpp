#include "SpeechOutput/VoicegenServer.hpp"

#include <utility>

namespace tolvex {

VoicegenServer::VoicegenServer(std::filesystem::path modelDir, std::filesystem::path cacheDir, bool markOnly,
                               LocalCapacity& capacity)
    : modelDir_(std::move(modelDir)), cacheDir_(std::move(cacheDir)), markOnly_(markOnly), capacity_(capacity) {}

void VoicegenServer::setIdleMinutes(int minutes) { idleMinutes_ = minutes; }

}  // namespace tolvex
