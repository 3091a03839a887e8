#pragma once

#include <filesystem>
#include <memory>

#include "App/FFmpegCodecs.hpp"

// The module's AAC encoder, FFmpegCodecs::aacSupports and openAac.
namespace tolvex {

bool aacSupports(int sampleRate);
std::unique_ptr<FFmpegCodecs::AacEncoder> openAac(const std::filesystem::path& path, int sampleRate, int bitRate);

}  // namespace tolvex
