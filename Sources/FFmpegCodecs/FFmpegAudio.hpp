#pragma once

#include <filesystem>
#include <span>
#include <vector>

// The module's decoder and resampler, FFmpegCodecs::decode and resample.
namespace tolvex {

bool decodeAudio(const std::filesystem::path& path, std::vector<float>& samples, double& rate);
bool resampleAudio(std::span<const float> samples, int from, int to, std::vector<float>& output);

}  // namespace tolvex
