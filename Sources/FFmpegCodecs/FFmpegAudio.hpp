#pragma once

#include <filesystem>
#include <vector>

// The module's decoder, FFmpegCodecs::decode.
namespace tolvex {

bool decodeAudio(const std::filesystem::path& path, std::vector<float>& samples, double& rate);

}  // namespace tolvex
