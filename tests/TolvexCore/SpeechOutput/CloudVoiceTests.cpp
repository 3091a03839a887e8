/*
 * Checks the parts of CloudVoice that give their answer directly: voice names, try headers, and
 * turning a spoken answer into samples and cutting it. Inputs are built in memory, with audio
 * pieced together from tones and silences, so expected sizes and cut places can be worked out by
 * hand. Most tests compare exact values; the resampled length alone has a tolerance. The try
 * header also depends on the chain bound by the enclosing scopes, so the order of scopes matters
 * in that test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Concurrency/Task.hpp"
#include "Localization/ModelError.hpp"
#include "SpeechOutput/CloudVoice.hpp"
#include "SpeechOutput/SupertonicText.hpp"

namespace tolvex {
namespace {

// The length is truncated to whole samples, and the sine starts at phase zero, so the first sample
// is exactly 0. The amplitude of 0.5 is far from silence, which the trimming and pause tests rely
// on.
std::vector<float> secondsOfTone(int rate, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 220 * static_cast<double>(i) / rate));
    return samples;
}

// Grows the vector in place: the samples already there stay, and the new ones are zeros.
void silence(std::vector<float>& samples, int rate, double seconds) {
    samples.resize(samples.size() + static_cast<std::size_t>(rate * seconds), 0.0f);
}

void append(std::vector<float>& samples, const std::vector<float>& more) {
    samples.insert(samples.end(), more.begin(), more.end());
}

TEST(CloudVoiceNames, MapLocalVoicesToCloudVoices) {
    struct Case {
        std::string id, voice;
    };
    // The prefix "supertonic:" may be left out, as "M5" shows, but another prefix is not removed.
    // Letters must match in case, so "f1" is unknown. Unknown and empty ids fall back to "nadine"
    // instead of failing.
    for (const auto& [id, voice] : std::vector<Case>{{"supertonic:M3", "lucian"},
                                                     {"supertonic:F2", "tabitha"},
                                                     {"M5", "vincent"},
                                                     {"supertonic:X9", "nadine"},
                                                     {"f1", "nadine"},
                                                     {"supertonic:f4", "nadine"},
                                                     {"", "nadine"},
                                                     {"supertonic:", "nadine"},
                                                     {"other:M1", "nadine"}}) {
        EXPECT_EQ(CloudVoice::preset(id), voice) << id;
    }
    // The display name is asked for with the same local id as the preset, and has the same
    // fallback.
    EXPECT_EQ(CloudVoice::displayName("supertonic:F4"), "Meredith");
    EXPECT_EQ(CloudVoice::displayName("supertonic:M1"), "Bram");
    EXPECT_EQ(CloudVoice::displayName("nobody"), "Nadine");
}

TEST(CloudVoiceTries, HeaderFollowsTheBoundChain) {
    EXPECT_EQ(CloudVoice::chain(), CloudVoice::Chain(0, 0));
    // Without a chain there are three tries. A number past the total is held at the total, so try
    // 4 reads "3/3" and not "4/3".
    EXPECT_EQ(CloudVoice::tryHeader(1), "1/3");
    EXPECT_EQ(CloudVoice::tryHeader(3), "3/3");
    EXPECT_EQ(CloudVoice::tryHeader(4), "3/3");
    {
        // The second number of a chain stands for tries still to come: it raises the total from 3
        // to 4 and leaves the current number alone.
        CloudVoice::Chain::Scope group(CloudVoice::Chain(0, 1));
        EXPECT_EQ(CloudVoice::tryHeader(1), "1/4");
        EXPECT_EQ(CloudVoice::tryHeader(2), "2/4");
        EXPECT_EQ(CloudVoice::tryHeader(3), "3/4");
        {
            // The first number stands for tries already made and shifts both sides: 2 + 1 gives 3,
            // and 2 + 3 gives 5. An inner scope replaces the outer chain; adding the two up would
            // give "3/6".
            CloudVoice::Chain::Scope refused(CloudVoice::Chain(2, 0));
            EXPECT_EQ(CloudVoice::tryHeader(1), "3/5");
            // Work spawned inside the scope sees its chain.
            EXPECT_EQ(Task<std::string>::spawn([] { return CloudVoice::tryHeader(2); }).get(), "4/5");
        }
        // Leaving the inner scope brings the outer chain back, not the empty one.
        EXPECT_EQ(CloudVoice::tryHeader(1), "1/4");
    }
    EXPECT_EQ(CloudVoice::tryHeader(1), "1/3");

    // Negative counts are raised to 0 when the chain is built, so a header cannot show a number
    // below 1 or a total below 3 because of them.
    const CloudVoice::Chain negative(-2, -7);
    EXPECT_EQ(negative, CloudVoice::Chain(0, 0));
    CloudVoice::Chain::Scope scope(negative);
    EXPECT_EQ(CloudVoice::tryHeader(1), "1/3");
}

TEST(CloudVoiceAnswers, RateComesFromTheContentType) {
    struct Case {
        std::optional<std::string> type;
        double rate;
    };
    // Rates from 8000 to 192000 are taken, both ends included, and 44100 is the fallback. The name
    // is matched without regard to case and blanks around it are ignored. The first usable rate
    // wins: 48000 stays when 16000 follows, but an unusable rate=1 is passed over for the 16000
    // after it.
    for (const auto& [type, rate] : std::vector<Case>{
             {"audio/L16; rate=24000; channels=1", 24000},
             {"audio/pcm", 44100},
             {"audio/pcm;rate=4000", 44100},
             {"audio/pcm;rate=8000", 8000},
             {"audio/pcm;rate=192000", 192000},
             {"audio/pcm;rate=192001", 44100},
             {"audio/pcm; RATE = 22050 ", 22050},
             {"audio/pcm;\trate=16000.5", 16000.5},
             {"audio/pcm;;;rate=16000", 16000},
             {"audio/pcm;==rate=16000", 16000},
             {"audio/pcm; ==rate=16000", 44100},  // the first side is the space
             {"audio/pcm; rate==16000", 44100},
             {"audio/pcm; rate=", 44100},
             {"audio/pcm; rate=fast", 44100},
             {"audio/pcm; samplerate=16000", 44100},
             {"audio/pcm; rate=48000; rate=16000", 48000},
             {"audio/pcm; rate=1; rate=16000", 16000},
             {"", 44100},
             {std::nullopt, 44100},
         }) {
        EXPECT_EQ(CloudVoice::rate(type), rate) << type.value_or("(none)");
    }
}

TEST(CloudVoiceAnswers, Pcm16BecomesFloats) {
    // The samples are little-endian: 00 80 is -32768, which divided by 32768 gives -1, and FF 7F
    // is 32767. The explicit lengths matter, since a string built from the bare literal would end
    // at its first zero byte.
    EXPECT_EQ(CloudVoice::samples(std::string("\x00\x80\xFF\x7F", 4)), (std::vector<float>{-1.0f, 32767.0f / 32768}));
    // 00 40 is 16384, or 0.5. The fifth byte is half a sample and is dropped.
    EXPECT_EQ(CloudVoice::samples(std::string("\x00\x40\x01\x00\x07", 5)), (std::vector<float>{0.5f, 1.0f / 32768}));
    EXPECT_EQ(CloudVoice::samples(std::string("\x01", 1)), std::vector<float>{});
    EXPECT_EQ(CloudVoice::samples(""), std::vector<float>{});
}

TEST(CloudVoiceAnswers, PrepareResamplesTrimsAndStretches) {
    // Two seconds in all. Without trimming they would become 96000 samples at 48 kHz, far from the
    // 55200 expected below.
    std::vector<float> answer;
    silence(answer, 24000, 0.5);
    append(answer, secondsOfTone(24000, 1));
    silence(answer, 24000, 0.5);

    const auto natural = CloudVoice::prepare(answer, 24000, 1);
    EXPECT_NEAR(static_cast<double>(natural.size()), 48000 * 1.15, 480);  // 0.05 s lead, 1 s, 0.1 s tail
    EXPECT_EQ(natural.front(), 0.0f);
    EXPECT_EQ(natural.back(), 0.0f);
    EXPECT_EQ(CloudVoice::prepare(answer, 24000, 1.01), natural);  // within 0.01 of 1: not stretched
    const auto faster = CloudVoice::prepare(answer, 24000, 1.5);
    // Equality with a stretch of the natural result shows that stretching comes after resampling
    // and trimming, and works at 48000, not at the rate of the answer.
    EXPECT_EQ(faster, SupertonicText::timeStretch(natural, 1.5, 48000));
    EXPECT_TRUE(CloudVoice::prepare({}, 24000, 1.5).empty());
}

TEST(CloudVoiceAnswers, GroupRefusedDescribesTheUnderlyingError) {
    const CloudVoice::GroupRefused refused(2, std::make_exception_ptr(ModelError("The service is busy.")));
    EXPECT_EQ(refused.tries, 2);
    // what() returns a C string, so the text is compared and not the pointer.
    EXPECT_STREQ(refused.what(), "The service is busy.");
    EXPECT_THROW(std::rethrow_exception(refused.underlying), ModelError);
}

// --- Cuts ---

TEST(CloudVoiceCuts, CutInTheMiddleOfTheRightPause) {
    const int rate = 48000;
    std::vector<float> speech;
    // Silence at both ends makes the speech begin at frame 30, so shares have to be counted from
    // there and not from the first sample.
    silence(speech, rate, 0.3);
    append(speech, secondsOfTone(rate, 1));
    silence(speech, rate, 0.2);
    append(speech, secondsOfTone(rate, 1));
    silence(speech, rate, 0.3);
    // Frames of 480 samples: the pause holds frames 130...149, its middle is frame 140.
    EXPECT_EQ(CloudVoice::cuts(speech, rate, {10, 10}), std::vector<std::size_t>{140 * 480});
    // The speech spans frames 30...249: for 3 : 1 the cut lies 0.248 of it away from the share, still allowed; for
    // 4 : 1 it lies 0.298 away.
    EXPECT_EQ(CloudVoice::cuts(speech, rate, {30, 10}), std::vector<std::size_t>{140 * 480});
    EXPECT_EQ(CloudVoice::cuts(speech, rate, {40, 10}), std::nullopt);
    // It is all or nothing: the one cut that could be made is not returned alone.
    EXPECT_EQ(CloudVoice::cuts(speech, rate, {10, 10, 10}), std::nullopt);  // one pause, two cuts needed
}

TEST(CloudVoiceCuts, NothingToCutInWhatCannotBeCut) {
    const int rate = 48000;
    std::vector<float> speech = secondsOfTone(rate, 1);
    silence(speech, rate, 0.2);
    append(speech, secondsOfTone(rate, 1));

    EXPECT_EQ(CloudVoice::cuts(speech, rate, {}), std::nullopt);
    // One part needs no cut, yet the answer is absent and not an empty list.
    EXPECT_EQ(CloudVoice::cuts(speech, rate, {10}), std::nullopt);
    // Weights that add up to zero give no shares to aim for.
    EXPECT_EQ(CloudVoice::cuts(speech, rate, {0, 0}), std::nullopt);
    EXPECT_EQ(CloudVoice::cuts({}, rate, {1, 1}), std::nullopt);
    EXPECT_EQ(CloudVoice::cuts(speech, 0, {1, 1}), std::nullopt);
    EXPECT_EQ(CloudVoice::cuts(speech, -48000, {1, 1}), std::nullopt);
    // 40 whole frames are too few, 41 are enough to look at (here: loud, 12 quiet, loud).
    std::vector<float> shortSpeech = secondsOfTone(rate, 0.14);
    // 14 loud, 12 quiet and 14 loud frames: the pause holds frames 14 to 25, and its middle is
    // frame 20.
    silence(shortSpeech, rate, 0.12);
    append(shortSpeech, secondsOfTone(rate, 0.14));
    ASSERT_EQ(shortSpeech.size(), 40u * 480);
    EXPECT_EQ(CloudVoice::cuts(shortSpeech, rate, {1, 1}), std::nullopt);
    // Adds 479 zeros, one sample short of a frame, so there are still 40 whole frames.
    shortSpeech.resize(41 * 480 - 1);
    EXPECT_EQ(CloudVoice::cuts(shortSpeech, rate, {1, 1}), std::nullopt);
    // The first new sample completes frame 40. The rest is less than a frame and does not count,
    // leaving 41.
    append(shortSpeech, secondsOfTone(rate, 0.01));
    EXPECT_EQ(CloudVoice::cuts(shortSpeech, rate, {1, 1}), std::vector<std::size_t>{20 * 480});
    // A pause shorter than 120 ms is not a place to cut.
    std::vector<float> quick = secondsOfTone(rate, 1);
    // 11 quiet frames, one fewer than the pause that was accepted above.
    silence(quick, rate, 0.11);
    append(quick, secondsOfTone(rate, 1));
    EXPECT_EQ(CloudVoice::cuts(quick, rate, {1, 1}), std::nullopt);
    // Unbroken sound and silence have no pauses.
    EXPECT_EQ(CloudVoice::cuts(secondsOfTone(rate, 2), rate, {1, 1}), std::nullopt);
    EXPECT_EQ(CloudVoice::cuts(std::vector<float>(rate, 0.0f), rate, {1, 1}), std::nullopt);
}

}  // namespace
}  // namespace tolvex
