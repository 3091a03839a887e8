/*
 * Exercises SpeechWav from three sides: the bytes data() builds in memory, the trip through
 * write(), read() and durationMs() on disk, and the length and accuracy of resample(). field32()
 * and field16() pick numbers out of a header, while the signal helpers make tones that can be
 * computed directly at the target rate. Several resampling tests compare the output with such a
 * tone sample by sample, so an offset in time fails as surely as a wrong level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <utility>

#include "Files/AtomicFile.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// Header numbers are little-endian, so the loop starts at the highest byte and shifts it up. The
// cast to unsigned char matters where char is signed: 0x80 would otherwise widen to 0xFFFFFF80 and
// overwrite the bits above it.
std::uint32_t field32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int b = 3; b >= 0; --b) value = (value << 8) | static_cast<unsigned char>(bytes[offset + b]);
    return value;
}

std::uint16_t field16(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

std::vector<float> sine(double frequency, int rate, std::size_t count, float amplitude = 0.5f) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
    return samples;
}

// Root mean square over [begin, end), which measures what is left of a tone away from the ends.
// The range must not be empty, or the division is by zero.
double rms(const std::vector<float>& samples, std::size_t begin, std::size_t end) {
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

TEST(SpeechWav, DataIsTheFloatWaveLayoutByteForByte) {
    const auto wav = SpeechWav::data(std::vector<float>{1.0f, -2.5f, 0.0f}, 48000);
    // 44 bytes of header plus 3 samples of 4 bytes make 56; the RIFF size at offset 4 leaves out
    // the first 8 bytes, hence 48.
    ASSERT_EQ(wav.size(), 56u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(field32(wav, 4), 48u);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(field32(wav, 16), 16u);
    EXPECT_EQ(field16(wav, 20), 3u);  // IEEE float
    EXPECT_EQ(field16(wav, 22), 1u);  // mono
    EXPECT_EQ(field32(wav, 24), 48000u);
    EXPECT_EQ(field32(wav, 28), 192000u);
    EXPECT_EQ(field16(wav, 32), 4u);
    EXPECT_EQ(field16(wav, 34), 32u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(field32(wav, 40), 12u);
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    // 1.0f is 0x3F800000 and -2.5f is 0xC0200000, low byte first.
    EXPECT_EQ(wav.substr(44), std::string("\x00\x00\x80\x3F\x00\x00\x20\xC0\x00\x00\x00\x00", 12));

    // A fractional rate is cut, not rounded, and the byte rate follows from the cut value: 22050 ×
    // 4 = 88200, where 22050.9 × 4 would give 88203. No samples still give a complete header.
    const auto fractional = SpeechWav::data({}, 22050.9);
    EXPECT_EQ(fractional.size(), 44u);
    EXPECT_EQ(field32(fractional, 24), 22050u);
    EXPECT_EQ(field32(fractional, 28), 88200u);
    EXPECT_EQ(field32(fractional, 40), 0u);
}

TEST(SpeechWav, WriteMakesA48kHzFileThatReadsBack) {
    test::TempDir folder;
    const auto file = folder.path() / "speech.wav";
    const auto samples = sine(440, 48000, 4800);

    // Empty input is refused and leaves no file behind, unlike data(), which accepts it.
    EXPECT_FALSE(SpeechWav::write({}, file));
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(SpeechWav::write(samples, file));
    EXPECT_EQ(test::readFile(file), SpeechWav::data(samples, 48000));
    EXPECT_DOUBLE_EQ(SpeechWav::durationMs(file), 100);
    EXPECT_DOUBLE_EQ(SpeechWav::durationMs(samples), 100);
    const auto read = SpeechWav::read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rate, 48000);
    EXPECT_EQ(read->samples, samples);

    ASSERT_TRUE(SpeechWav::write(std::vector<float>(24000, 0.25f), file));  // replaces the file
    EXPECT_DOUBLE_EQ(SpeechWav::durationMs(file), 500);

    // write() does not create the parent folder, and durationMs() answers 0 for a file that is
    // absent or too short to hold a header.
    EXPECT_FALSE(SpeechWav::write(samples, folder.path() / "missing" / "speech.wav"));
    EXPECT_EQ(SpeechWav::durationMs(folder.path() / "missing.wav"), 0);
    writeFileAtomically(folder.path() / "short.wav", "RIFF");
    EXPECT_EQ(SpeechWav::durationMs(folder.path() / "short.wav"), 0);
}

TEST(SpeechWav, ReadTakesTheFirstChannelOfIntegerFiles) {
    // 16-bit stereo at 16 kHz: left 16384, -32768, 32767; right always 1000.
    std::string wav = "RIFF";
    auto put32 = [&](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) wav.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
    };
    auto put16 = [&](std::uint16_t v) {
        wav.push_back(static_cast<char>(v & 0xFF));
        wav.push_back(static_cast<char>(v >> 8));
    };
    // RIFF size: 36 header bytes after this field plus 12 bytes of data, three frames of 2 × 2
    // bytes.
    put32(36 + 12);
    wav += "WAVEfmt ";
    put32(16), put16(1), put16(2), put32(16000), put32(64000), put16(4), put16(16);
    wav += "data";
    put32(12);
    // The constant right channel would show up in the result if the reader mixed or interleaved
    // the channels. Integers are divided by 32768: 16384 gives 0.5 and -32768 exactly -1, while
    // 32767 stays just under 1.
    for (const std::int16_t left : {16384, -32768, 32767}) put16(static_cast<std::uint16_t>(left)), put16(1000);

    test::TempDir folder;
    writeFileAtomically(folder.path() / "stereo.wav", wav);
    const auto read = SpeechWav::read(folder.path() / "stereo.wav");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rate, 16000);
    EXPECT_EQ(read->samples, (std::vector<float>{0.5f, -1.0f, 32767.0f / 32768}));

    writeFileAtomically(folder.path() / "text.wav", "this is not audio at all, only words");
    EXPECT_FALSE(SpeechWav::read(folder.path() / "text.wav"));
    EXPECT_FALSE(SpeechWav::read(folder.path() / "missing.wav"));
}

TEST(SpeechWav, ResampleGivesTheExpectedLengths) {
    struct Case {
        double from, to;
        std::size_t count;
    };
    for (const auto& [from, to, count] : std::vector<Case>{{24000, 48000, 24000},
                                                           {44100, 48000, 44100},
                                                           {22050, 48000, 1234},
                                                           {48000, 16000, 48000},
                                                           {16000, 48000, 7}}) {
        const auto out = SpeechWav::resample(sine(300, static_cast<int>(from), count), from, to);
        const double expected = static_cast<double>(count) * to / from;
        EXPECT_NEAR(static_cast<double>(out.size()), expected, 2) << from << " → " << to;
    }
    // Without a third argument the target is 48000, which doubles 100 samples taken at 24000.
    EXPECT_EQ(SpeechWav::resample(std::vector<float>(100, 0.5f), 24000).size(), 200u);
}

TEST(SpeechWav, ResampleReturnsItsInputWhenThereIsNothingToDo) {
    const auto samples = sine(300, 24000, 1000);
    EXPECT_EQ(SpeechWav::resample(samples, 24000, 24000), samples);
    EXPECT_EQ(SpeechWav::resample({}, 24000, 48000), std::vector<float>{});
    // A rate that is zero, negative, not a number or absurdly high hands the input back unchanged.
    for (const double bad : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), 1e12})
        EXPECT_EQ(SpeechWav::resample(samples, bad, 48000), samples) << bad;
}

TEST(SpeechWav, ResampleKeepsTonesCleanAndRemovesWhatCannotBeCarried) {
    // A 1 kHz tone at 24 kHz comes out as the same tone at 48 kHz, in time and within 0.1 % of full scale.
    const auto up = SpeechWav::resample(sine(1000, 24000, 24000), 24000, 48000);
    const auto ideal = sine(1000, 48000, up.size());
    double worst = 0;
    // The first and last 2400 samples, 50 ms, are left out, since the signal has no neighbours
    // beyond its ends. Adding 2400 to i, not subtracting it from the size, keeps the unsigned
    // arithmetic from wrapping on a short output.
    for (std::size_t i = 2400; i + 2400 < up.size(); ++i) worst = std::max(worst, std::abs(double(up[i]) - ideal[i]));
    EXPECT_LT(worst, 1e-3);

    // 10 kHz cannot exist at 16 kHz: nothing of it may fold back into the band.
    const auto down = SpeechWav::resample(sine(10000, 48000, 48000), 48000, 16000);
    EXPECT_LT(rms(down, 1600, down.size() - 1600), 1e-3);
    // 3 kHz passes at full strength.
    const auto kept = SpeechWav::resample(sine(3000, 48000, 48000), 48000, 16000);
    // A sine of amplitude 0.5 has an RMS of 0.5 / √2 ≈ 0.354.
    EXPECT_NEAR(rms(kept, 1600, kept.size() - 1600), 0.5 / std::sqrt(2), 1e-3);
}

// Tones of the lower rate's band at the higher rate: a sentence of speech in miniature, long enough for many of the
// converter's blocks. Between rates a whole factor apart the converter must be exact to what float samples carry.
std::vector<float> bandTones(int rate, int lowerRate, std::size_t count) {
    std::vector<float> samples(count, 0.0F);
    // Shares of half the lower rate: with 16000 the tones lie at 160, 2480 and 7200 Hz. Three
    // amplitudes of 0.3 add up to at most 0.9, inside full scale.
    for (const double share : {0.02, 0.31, 0.9}) {
        const auto tone = sine(share * lowerRate / 2, rate, count, 0.3F);
        for (std::size_t i = 0; i < count; ++i) samples[i] += tone[i];
    }
    return samples;
}

TEST(SpeechWav, ResamplingByAWholeFactorKeepsTheBandExactAndInTime) {
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{
             {48000, 16000}, {16000, 48000}, {32000, 16000}, {16000, 32000}, {48000, 8000}, {8000, 48000}}) {
        const int lower = std::min(from, to);
        const auto out =
            SpeechWav::resample(bandTones(from, lower, static_cast<std::size_t>(from) * 23 / 10), from, to);
        const auto ideal = bandTones(to, lower, out.size());
        double worst = 0;
        for (std::size_t i = static_cast<std::size_t>(to) / 10; i + to / 10 < out.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<double>(out[i]) - ideal[i]));
        EXPECT_LT(worst, 2e-6) << from << " → " << to;
    }
}

TEST(SpeechWav, ResamplingByAWholeFactorLeavesNothingAboveTheLowerRatesHalf) {
    // Just above 8 kHz a tone cannot exist at 16 kHz: none of it may fold back into the band.
    const auto folded = SpeechWav::resample(sine(8150, 48000, 96000), 48000, 16000);
    EXPECT_LT(rms(folded, 1600, folded.size() - 1600), 1e-6);
    // Nor may a 16 kHz tone leave its mirror image above 8 kHz at 48 kHz: the output is the tone alone.
    const auto up = SpeechWav::resample(sine(7300, 16000, 32000), 16000, 48000);
    const auto ideal = sine(7300, 48000, up.size());
    double worst = 0;
    for (std::size_t i = 4800; i + 4800 < up.size(); ++i) worst = std::max(worst, std::abs(double(up[i]) - ideal[i]));
    EXPECT_LT(worst, 2e-6);
}

TEST(SpeechWav, ResamplingByAWholeFactorGivesWhatTheGeneralConverterWould) {
    // Going down the count is rounded half up, going up it is multiplied, whatever the length; a block's worth
    // and one more included.
    for (const std::size_t count : {1, 2, 4, 5, 101, 3248, 3249, 10000}) {
        // (2n + 3) / 6 in whole numbers is n / 3 rounded: 4 gives 11 / 6 = 1, 5 gives 13 / 6 = 2,
        // and 1 gives 0, an empty output. For a factor of two, (n + 1) / 2 takes 5 to 3.
        EXPECT_EQ(SpeechWav::resample(std::vector<float>(count, 0.25F), 48000, 16000).size(), (2 * count + 3) / 6)
            << count;
        EXPECT_EQ(SpeechWav::resample(std::vector<float>(count, 0.25F), 32000, 16000).size(), (count + 1) / 2) << count;
        EXPECT_EQ(SpeechWav::resample(std::vector<float>(count, 0.25F), 16000, 48000).size(), 3 * count) << count;
    }
}

}  // namespace
}  // namespace tolvex
