#pragma once

#include <filesystem>

#include "ModelFiles/LocalCapacity.hpp"

namespace tolvex {

// The client of the speech-synthesis server program, one per use: speech, or marking audio with the watermark
// alone. Stand-in: it keeps its folders and idle minutes and starts nothing.
class VoicegenServer {
public:
    VoicegenServer(std::filesystem::path modelDir, std::filesystem::path cacheDir, bool markOnly,
                   LocalCapacity& capacity);
    virtual ~VoicegenServer() = default;
    VoicegenServer(const VoicegenServer&) = delete;
    VoicegenServer& operator=(const VoicegenServer&) = delete;

    const std::filesystem::path& modelDir() const { return modelDir_; }
    const std::filesystem::path& cacheDir() const { return cacheDir_; }
    bool markOnly() const { return markOnly_; }

    // Minutes without use before the server stops; -1 never.
    int idleMinutes() const { return idleMinutes_; }
    virtual void setIdleMinutes(int minutes);

private:
    const std::filesystem::path modelDir_;
    const std::filesystem::path cacheDir_;
    const bool markOnly_;
    LocalCapacity& capacity_;
    int idleMinutes_ = 10;
};

}  // namespace tolvex
