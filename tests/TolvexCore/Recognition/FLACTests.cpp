#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Recognition/FLAC.hpp"

namespace tolvex {
namespace {

struct Conversion {
    float sample;
    std::int16_t expected;
};

class FLACSample16 : public testing::TestWithParam<Conversion> {};

TEST_P(FLACSample16, ScalesRoundsAndClamps) {
    EXPECT_EQ(FLAC::sample16(GetParam().sample), GetParam().expected) << GetParam().sample;
}

INSTANTIATE_TEST_SUITE_P(Samples, FLACSample16,
                         testing::Values(Conversion{0.0f, 0}, Conversion{1.0f, 32767}, Conversion{-1.0f, -32767},
                                         Conversion{1.5f, 32767}, Conversion{-1.5f, -32768},
                                         Conversion{2.5f / 32767.0f, 3}, Conversion{-2.5f / 32767.0f, -3},
                                         Conversion{2.4f / 32767.0f, 2}, Conversion{0.5f, 16384},
                                         Conversion{std::numeric_limits<float>::quiet_NaN(), 32767},
                                         Conversion{std::numeric_limits<float>::infinity(), 32767},
                                         Conversion{-std::numeric_limits<float>::infinity(), -32768}));

TEST(FLACTests, GivesNothingForNoSamplesOrARateItCannotCarry) {
    EXPECT_FALSE(FLAC::encode({}, 16000));
    for (const double rate : {0.0, -16000.0, 16000.5, std::nan(""), 1e9}) {
        EXPECT_FALSE(FLAC::encode({0.1f, 0.2f}, rate)) << rate;
    }
}

TEST(FLACTests, StreamBeginsWithTheMarkerStreamInfoAndAFrame) {
    const auto stream = FLAC::encode(std::vector<float>(5000, 0.25f), 16000);

    ASSERT_TRUE(stream);
    ASSERT_GT(stream->size(), 42u);
    EXPECT_EQ(std::string(stream->begin(), stream->begin() + 4), "fLaC");
    EXPECT_EQ((*stream)[4] & 0x7F, 0) << "STREAMINFO block type";
    EXPECT_EQ((*stream)[7], 34) << "STREAMINFO length";
    // Skip the metadata blocks to the first frame.
    std::size_t at = 4;
    bool last = false;
    while (!last) {
        last = ((*stream)[at] & 0x80) != 0;
        at += 4 + (((*stream)[at + 1] << 16) | ((*stream)[at + 2] << 8) | (*stream)[at + 3]);
        ASSERT_LT(at, stream->size());
    }
    EXPECT_EQ((*stream)[at], 0xFF);
    EXPECT_EQ((*stream)[at + 1] & 0xFE, 0xF8) << "the rest of the frame sync code";
}

}  // namespace
}  // namespace tolvex
