/*
 * Checks the fixed facts of the speech model without fetching anything: the file catalogue and its
 * pinned revisions, the watermark's bits, the languages, the step setting and the download
 * addresses. The tests are independent of each other, and several run through a table of inputs
 * and expected answers. The catalogue checks matter most to downloads, which need sizes, digests
 * and commits that are well formed and agree with the totals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <limits>
#include <numeric>
#include <set>

#include "ModelFiles/ModelMirror.hpp"
#include "Settings/SettingsStore.hpp"
#include "SpeechOutput/Supertonic.hpp"

namespace tolvex {
namespace {

bool isLowerHex(const std::string& text, std::size_t length) {
    return text.size() == length &&
           std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

TEST(SupertonicCatalogue, FilesAddUpAndArePinned) {
    const auto& files = Supertonic::files();
    ASSERT_EQ(files.size(), 18u);
    // The start value is a 64-bit integer because accumulate() keeps its type for the running sum.
    const auto sum = std::accumulate(files.begin(), files.end(), std::int64_t{0},
                                     [](std::int64_t total, const SupertonicFile& file) { return total + file.bytes; });
    EXPECT_EQ(sum, Supertonic::totalBytes);

    std::set<std::string> names;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_TRUE(isLowerHex(file.sha256, 64));
        EXPECT_TRUE(ModelMirror::isCommit(file.revision));
        EXPECT_FALSE(file.remote);
        EXPECT_FALSE(file.compiledMarker);
        EXPECT_TRUE(names.insert(file.name).second) << "listed twice";
    }
    EXPECT_TRUE(ModelMirror::isCommit(AudioSeal::revision));

    // Every voice file comes from the voice repository; the generator, last, from the watermark's.
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        EXPECT_EQ(files[i].repo, Supertonic::repo) << files[i].name;
        EXPECT_EQ(files[i].revision, Supertonic::revision) << files[i].name;
    }
    EXPECT_EQ(files.back().name, AudioSeal::generatorPath);
    EXPECT_EQ(files.back().repo, AudioSeal::repo);
    EXPECT_EQ(files.back().revision, AudioSeal::revision);
    EXPECT_EQ(files.back().bytes, 58'953'817);

    for (const auto& voice : Supertonic::voices)
        EXPECT_EQ(names.count("voice_styles/" + std::string(voice) + ".json"), 1u) << voice;
}

TEST(SupertonicCatalogue, WatermarkMessageIsItsBytesMostSignificantBitFirst) {
    std::string expected;
    for (const auto byte : AudioSeal::messageBytes) expected += std::bitset<8>(byte).to_string();
    std::string bits;
    // A value other than 0 or 1 becomes '?', which the expected string cannot contain, so it fails
    // the comparison. A byte of 5 would have to give 00000101.
    for (const int bit : AudioSeal::message()) bits += bit == 1 ? '1' : bit == 0 ? '0' : '?';
    EXPECT_EQ(bits, expected);
}

// Case does not matter and a region is ignored, but one letter is too few, and a missing code is
// not supported.
TEST(SupertonicCatalogue, SupportsLanguagesByTheirFirstTwoLetters) {
    const struct {
        std::optional<std::string> code;
        bool supported;
    } cases[] = {
        {"en", true}, {"en-US", true}, {"EN", true}, {"pt-BR", true}, {"uk", true},
        {"vi", true}, {"zh", false},   {"e", false}, {"", false},     {std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Supertonic::supports(c.code), c.supported) << c.code.value_or("(none)");
    EXPECT_EQ(Supertonic::languages().size(), 31u);
}

// Missing, zero, negative and NaN values mean the default of 8, which is why -3 gives 8 and not
// the lower limit. The rest are rounded, halves upwards, and held to 2..12: 2.5 gives 3, 1 gives
// 2, and infinity gives 12.
TEST(SupertonicCatalogue, StepsFromTheSetting) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        std::optional<double> value;
        int steps;
    } cases[] = {
        {std::nullopt, 8}, {0, 8},     {-3, 8},  {nan, 8}, {1, 2}, {2, 2},         {2.5, 3},
        {3.49, 3},         {11.6, 12}, {12, 12}, {40, 12}, {7, 7}, {infinity, 12},
    };
    for (const auto& c : cases) {
        SettingsMap settings;
        if (c.value) settings["interpreterTtsSteps"] = *c.value;
        EXPECT_EQ(SettingsStore::integer(settings, SettingsKeys::interpreterTtsSteps), c.steps)
            << (c.value ? std::to_string(*c.value) : "(none)");
    }
}

TEST(SupertonicCatalogue, RemoteAddresses) {
    const auto& files = Supertonic::files();
    // Gives a copy, so a row can be altered without touching the catalogue. The name must be in
    // the catalogue, since the result of find() is dereferenced directly.
    const auto row = [&](std::string_view name) { return *std::ranges::find(files, name, &SupertonicFile::name); };
    const std::string pinned = "Supertone/supertonic-3/resolve/3cadd1ee6394adea1bd021217a0e650ede09a323/";

    SupertonicFile renamed = row("onnx/tts.json");
    // When set, remote takes the place of name in the address.
    renamed.remote = "config/tts.json";
    SupertonicFile broken = row("LICENSE");
    // A space is not valid in an address, so no address comes back at all.
    broken.name = "two words";

    const struct {
        SupertonicFile file;
        std::optional<std::string> address;
    } cases[] = {
        {row("onnx/tts.json"), "https://huggingface.co/" + pinned + "onnx/tts.json"},
        {row("voice_styles/M5.json"), "https://huggingface.co/" + pinned + "voice_styles/M5.json"},
        {row(AudioSeal::generatorPath), "https://huggingface.co/kelvash/audioseal-onnx/resolve/" +
                                            std::string(AudioSeal::revision) + "/audioseal_generator_16bits.onnx"},
        {renamed, "https://huggingface.co/" + pinned + "config/tts.json"},
        {broken, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Supertonic::remoteURL(c.file), c.address) << c.file.name;

    // With another base, here one that ends in a slash, the rest of the address stays the same as
    // on the public host.
    EXPECT_EQ(Supertonic::remoteURL(row("LICENSE"), "http://127.0.0.1:8123/"),
              "http://127.0.0.1:8123/" + pinned + "LICENSE");
}

}  // namespace
}  // namespace tolvex
