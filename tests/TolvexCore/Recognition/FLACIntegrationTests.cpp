#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Recognition/FLAC.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using test::TempDir;

// The stream checked by the reference `flac` tool: decoded (with its MD5 check) to raw 16-bit samples, and
// analysed for the sample count of each frame.
struct Decoded {
    std::vector<std::int16_t> samples;
    std::vector<int> frameSizes;
    int sampleRate = 0;
};

void flac(const std::vector<std::string>& arguments) {
    test::ChildProcess child("flac", arguments);
    ASSERT_EQ(child.wait(), 0) << "flac rejected the stream";
}

Decoded decode(const std::vector<std::uint8_t>& stream) {
    TempDir dir;
    const auto file = dir / "speech.flac", raw = dir / "speech.raw", analysis = dir / "speech.ana";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    Decoded decoded;
    flac({"-d", "-s", "-f", "--force-raw-format", "--endian=little", "--sign=signed", "-o", raw, file});
    flac({"-a", "-s", "-f", "-o", analysis, file});
    const auto bytes = test::readFile(raw);
    decoded.samples.resize(bytes.size() / 2);
    std::memcpy(decoded.samples.data(), bytes.data(), decoded.samples.size() * 2);
    std::istringstream lines(test::readFile(analysis));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("frame=")) continue;
        decoded.frameSizes.push_back(std::stoi(line.substr(line.find("blocksize=") + 10)));
        decoded.sampleRate = std::stoi(line.substr(line.find("sample_rate=") + 12));
    }
    return decoded;
}

std::vector<float> tone(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = 0.6f * std::sin(static_cast<float>(i) * 0.07f);
    return samples;
}

struct Framing {
    std::size_t samples;
    std::vector<int> frameSizes;
};

class FLACFraming : public testing::TestWithParam<Framing> {};

TEST_P(FLACFraming, DecodesToExactlyTheSixteenBitSamplesInFramesOf4096) {
    const auto samples = tone(GetParam().samples);
    const auto stream = FLAC::encode(samples, 16000);
    ASSERT_TRUE(stream);

    const auto decoded = decode(*stream);

    std::vector<std::int16_t> expected(samples.size());
    std::transform(samples.begin(), samples.end(), expected.begin(), FLAC::sample16);
    EXPECT_EQ(decoded.samples, expected);
    EXPECT_EQ(decoded.frameSizes, GetParam().frameSizes);
    EXPECT_EQ(decoded.sampleRate, 16000);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, FLACFraming,
    testing::Values(Framing{1, {1}}, Framing{4096, {4096}}, Framing{4097, {4096, 1}},
                    Framing{3 * 16000, {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 2944}}));

TEST(FLACIntegrationTests, ClampsAndRoundsWhatItEncodes) {
    const std::vector<float> samples = {1.0f,          -1.0f,    1.5f,      -1.5f, 2.5f / 32767.0f, -2.5f / 32767.0f,
                                        std::nanf(""), INFINITY, -INFINITY, 0.0f};
    const auto stream = FLAC::encode(samples, 44100);
    ASSERT_TRUE(stream);

    const auto decoded = decode(*stream);

    EXPECT_EQ(decoded.samples,
              (std::vector<std::int16_t>{32767, -32767, 32767, -32768, 3, -3, 32767, 32767, -32768, 0}));
    EXPECT_EQ(decoded.sampleRate, 44100);
}

}  // namespace
}  // namespace tolvex
