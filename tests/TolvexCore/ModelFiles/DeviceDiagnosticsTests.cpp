/*
 * Checks planning, unit counts and WAV reading for device diagnostics. A plan flattens models into
 * one target per device, and the unit test pins a number for each pair of engine and device. The
 * WAV inputs are built in memory, from little-endian numbers to chunks to a whole RIFF file, so
 * that each case bends a single rule of the format. The last test sends the shipped speech file
 * through the same reader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "ModelFiles/DeviceDiagnostics.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::string_literals;

constexpr auto cpuDevice = EngineDevice::cpu;
constexpr auto gpuDevice = EngineDevice::gpu;

TEST(DeviceDiagnostics, PlanGoesModelByModelAndDeviceByDevice) {
    // A model with an empty device list adds no target, so three models give three targets: two
    // for recognition, none for translation, one for voice.
    auto targets = DeviceDiagnostics::plan({
        {ModelEngine::recognition, "base", "Base", {cpuDevice, gpuDevice}},
        {ModelEngine::translation, "none", "No device", {}},
        {ModelEngine::voice, "v1", "Voice", {cpuDevice}},
    });
    std::vector<std::string> keys;
    for (const auto& target : targets) keys.push_back(target.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"recognition/base/cpu", "recognition/base/gpu", "voice/v1/cpu"}));
    // The key leaves out the title, so one whole target is compared too.
    EXPECT_EQ(targets[2], (DiagnosticsTarget{ModelEngine::voice, "v1", "Voice", cpuDevice}));

    // Inserting a copy of a target must leave the set at three, which holds only if hash and
    // equality agree.
    std::unordered_set<DiagnosticsTarget> distinct(targets.begin(), targets.end());
    distinct.insert(targets[0]);
    EXPECT_EQ(distinct.size(), 3u);
}

TEST(DeviceDiagnostics, Units) {
    struct Case {
        ModelEngine engine;
        int cpuUnits, gpuUnits;
    };
    // On each engine the GPU figure is two above the CPU figure. The model's id and title are the
    // same in every call, so only engine and device decide.
    const Case cases[] = {
        {ModelEngine::translation, 6, 8}, {ModelEngine::recognition, 4, 6}, {ModelEngine::voice, 6, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceDiagnostics::units({c.engine, "m", "M", cpuDevice}), c.cpuUnits);
        EXPECT_EQ(DeviceDiagnostics::units({c.engine, "m", "M", gpuDevice}), c.gpuUnits);
    }
}

// Crafted WAV files.
std::string le16(std::uint16_t value) { return {char(value & 0xFF), char(value >> 8)}; }
// The low half goes first: 1000 is 0x03E8 and becomes E8 03 00 00.
std::string le32(std::uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }

// An odd body gets a zero byte of padding that the size does not count: "abc" declares 3 and takes
// 4 bytes.
std::string chunk(const std::string& id, const std::string& body, std::optional<std::uint32_t> declared = {}) {
    return id + le32(declared.value_or(std::uint32_t(body.size()))) + body + (body.size() % 2 ? "\0"s : "");
}

// The defaults describe mono 16-bit sound at 16 kHz: block align 2 and 32000 bytes per second.
std::string fmt(std::uint16_t channels = 1, std::uint32_t rate = 16000, std::uint16_t bits = 16,
                std::uint16_t tag = 1) {
    auto blockAlign = std::uint16_t(channels * bits / 8);
    return chunk("fmt ",
                 le16(tag) + le16(channels) + le32(rate) + le32(rate * blockAlign) + le16(blockAlign) + le16(bits));
}

// The RIFF size counts "WAVE" and the chunks, but not the eight bytes before them.
std::string riff(const std::string& chunks) {
    return "RIFF" + le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// 0, -1, just below 1, and -0.5.
const std::string someSamples = "\x00\x00\x00\x80\xFF\x7F\x00\xC0"s;
// Each value is the signed 16-bit sample divided by 32768: C000 is -16384, hence -0.5. Dividing by
// a power of two is exact, so the floats can be compared with ==.
const std::vector<float> someValues{0.0f, -1.0f, 32767.0f / 32768.0f, -0.5f};

TEST(DeviceDiagnostics, SamplesOfCraftedFiles) {
    struct Case {
        const char* name;
        std::string wav;
        std::optional<std::vector<float>> samples;
    };
    // Headers written by hand declare a size the body does not have. A data size of 1000 over 8
    // bytes yields the 4 samples present, and 9 bytes yield 4 samples with the odd byte dropped.
    // The "44 bytes" case is 12 for RIFF, 24 for fmt and 8 for the data header, with no sample
    // after it. In "empty data" the zeros that follow the chunk must not be read as sound.
    const Case cases[] = {
        {"plain", riff(fmt() + chunk("data", someSamples)), someValues},
        {"odd LIST chunk first", riff(chunk("LIST", "abc") + fmt() + chunk("data", someSamples)), someValues},
        {"odd chunk between", riff(fmt() + chunk("junk", "x") + chunk("data", someSamples)), someValues},
        {"data longer than the file", riff(fmt() + "data" + le32(1000) + someSamples), someValues},
        {"trailing odd byte", riff(fmt() + "data" + le32(9) + someSamples + "\x12"), someValues},
        {"format tag ignored", riff(fmt(1, 16000, 16, 3) + chunk("data", someSamples)), someValues},
        {"riff size ignored", "RIFF" + le32(7) + "WAVE" + fmt() + chunk("data", someSamples), someValues},
        {"stereo", riff(fmt(2) + chunk("data", someSamples)), std::nullopt},
        {"44.1 kHz", riff(fmt(1, 44100) + chunk("data", someSamples)), std::nullopt},
        {"24-bit", riff(fmt(1, 16000, 24) + chunk("data", someSamples + "\0\0\0\0"s)), std::nullopt},
        {"data before fmt", riff(chunk("data", someSamples) + fmt()), std::nullopt},
        {"no data chunk", riff(fmt() + chunk("LIST", std::string(20, 'x'))), std::nullopt},
        {"chunk running past the end", riff(fmt() + "LIST" + le32(4000) + std::string(20, 'x')), std::nullopt},
        {"empty data", riff(fmt() + chunk("data", "") + std::string(8, '\0')), std::nullopt},
        {"one byte of data", riff(fmt() + chunk("data", "\x01") + std::string(8, '\0')), std::nullopt},
        {"not RIFF", "RIFX" + riff(fmt() + chunk("data", someSamples)).substr(4), std::nullopt},
        {"not WAVE", riff(fmt() + chunk("data", someSamples)).replace(8, 4, "AVI "), std::nullopt},
        {"44 bytes", riff(fmt() + "data" + le32(2)), std::nullopt},
        {"one sample", riff(fmt() + "data" + le32(3) + "\x00\x80\x01"s), std::vector<float>{-1.0f}},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceDiagnostics::samples(c.wav), c.samples) << c.name;
}

TEST(DeviceDiagnostics, TheShippedSpeechSampleIsReadable) {
    EXPECT_EQ(DeviceDiagnostics::samplePath().filename(), "ornel.wav");
    auto samples = DeviceDiagnostics::samples(test::readFile(DeviceDiagnostics::samplePath()));
    ASSERT_TRUE(samples);
    // Sixteen thousand samples make a second, the rate the crafted cases require.
    double seconds = double(samples->size()) / 16000;
    EXPECT_GT(seconds, 2);
    EXPECT_LT(seconds, 10);
    double energy = 0;
    for (float sample : *samples) energy += double(sample) * sample;
    // The root mean square tells speech from a file of zeros, which would pass the length checks.
    EXPECT_GT(std::sqrt(energy / double(samples->size())), 0.01) << "the sample is silent";
}

}  // namespace
}  // namespace tolvex
