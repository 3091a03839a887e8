/*
 * Decodes a recorded track's part files in list order into one run of samples, so that tests can
 * check its length and its loudness at known positions.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Storage/RecordingDecoder.hpp"

namespace tolvex::test {

// A track's parts decoded one after another.
inline std::vector<float> decodedParts(const std::vector<std::filesystem::path>& parts) {
    std::vector<float> samples;
    for (const auto& part : parts) {
        const auto info = RecordingDecoder::infos({part}).front();
        // A part without info adds nothing and fails nothing here; a stretch that does not decode
        // fails the test.
        if (!info) continue;
        for (const auto& stretch : RecordingDecoder::stretches(part, *info)) {
            const auto piece = RecordingDecoder::decode(stretch.url, stretch.start, stretch.frames);
            EXPECT_TRUE(piece);
            if (piece) samples.insert(samples.end(), piece->samples.begin(), piece->samples.end());
        }
    }
    return samples;
}

}  // namespace tolvex::test
