#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace tolvex {

// Runs an AudioSeal detector graph over a WAV file (at 16 kHz, padded to whole hops as for marking) and says what
// it found, next to the payload that marking embeds:
//   outputs           the detector's output names, in the graph's order
//   seconds           the audio's length at 16 kHz before padding
//   shape_<output>    each output's shape
//   detected_share    from an output [batch, channels, frames]: the share of frames (at most one per 16 kHz sample)
//   mean_probability  whose probability is above 0.5, and their mean; with two channels the second holds them
//   message           from an output of another rank: 1 for each value above 0.5, else 0,
//   message_raw       and each value to three decimals
//   expected_message  AudioSeal::message
// A later output of one kind overwrites what an earlier one wrote; a NaN or infinite number is written as null,
// which JSON can carry. Throws Failure "cannot read <path>" for a file that is not audio, and the errors of ONNX
// Runtime unchanged.
nlohmann::json detectWatermark(const std::filesystem::path& wavPath, const std::filesystem::path& detectorPath);

}  // namespace tolvex
