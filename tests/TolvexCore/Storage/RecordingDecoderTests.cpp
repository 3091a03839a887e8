/*
 * Checks the decoder's side of the talk with the audio_decoder program without ever running it:
 * parsing its info lines and binary answers, cutting a file into stretches and building argument
 * lists. Answers are made by hand as a JSON header line followed by raw floats, and out-of-range
 * ones must yield nullopt. For the command lines a fake launcher notes the arguments and then
 * names a program that does not exist, so the calls fail after the part under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Localization/ModelError.hpp"
#include "Storage/RecordingDecoder.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using RecordingDecoder::Info;

// Builds the body of a decode answer, four bytes for each sample. The bits are copied as they are,
// so NaN and infinity reach the parser unchanged.
std::string bytesOf(const std::vector<float>& samples) {
    std::string bytes(samples.size() * 4, '\0');
    std::memcpy(bytes.data(), samples.data(), bytes.size());  // the test machine is little-endian
    return bytes;
}

TEST(RecordingDecoder, InfoLinesAreCheckedAgainstTheBounds) {
    struct Case {
        const char* line;
        std::optional<Info> info;
    };
    // Rates from 1000 to 48000 pass, and frames from 1 up to the longest duration times the rate:
    // 1,382,400,000 / 16,000 is 86,400 seconds, and one frame more fails. Fractions are cut, so
    // 12.9 becomes 12, and extra keys are ignored. Strings and booleans do not count as numbers.
    for (const auto& [line, info] :
         {Case{R"({"frames":2880000,"rate":16000})", Info{2'880'000, 16'000}},
          Case{R"({"rate":48000,"frames":12.9,"other":true})", Info{12, 48'000}},
          Case{R"({"frames":1382400000,"rate":16000})", Info{1'382'400'000, 16'000}},
          Case{R"({"frames":1382400001,"rate":16000})", std::nullopt},
          Case{R"({"frames":0,"rate":16000})", std::nullopt}, Case{R"({"frames":100,"rate":999})", std::nullopt},
          Case{R"({"frames":100,"rate":1000})", Info{100, 1'000}}, Case{R"({"frames":100,"rate":48001})", std::nullopt},
          Case{R"({"frames":100,"rate":"16000"})", std::nullopt}, Case{R"({"frames":true,"rate":16000})", std::nullopt},
          Case{R"({"frames":100})", std::nullopt}, Case{R"([100,16000])", std::nullopt}, Case{"", std::nullopt},
          Case{"not json", std::nullopt}}) {
        EXPECT_EQ(RecordingDecoder::info(line, RecordingDecoder::maxSeconds), info) << line;
    }
    // The limit is the caller's: 360 s at 16,000 Hz allows 5,760,000 frames, and this is one more.
    EXPECT_EQ(RecordingDecoder::info(R"({"frames":5760001,"rate":16000})", 360), std::nullopt);
}

TEST(RecordingDecoder, DecodeAnswersNeedAValidHeaderAndSaneSamples) {
    const std::string header = "{\"frames\":3,\"rate\":16000}\n";
    // Samples of exactly -16 and 16 still pass; 17 below does not.
    const auto good = RecordingDecoder::decoded(header + bytesOf({0.5f, -16.0f, 16.0f}));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->samples, (std::vector<float>{0.5f, -16.0f, 16.0f}));
    EXPECT_EQ(good->rate, 16'000);
    EXPECT_TRUE(RecordingDecoder::decoded(header + bytesOf({0.25f})));  // fewer than the header says

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Ten bytes are two and a half floats. The last header is one frame over 360 s at 48,000 Hz,
    // so it fails although its single sample is fine.
    for (const std::string& bad : {bytesOf({0.5f}),                 // no header line
                                   header + std::string(10, '\0'),  // not whole floats
                                   header + bytesOf({0, 0, 0, 0}),  // more than the header's frames
                                   header,                          // no samples
                                   header + bytesOf({17.0f}), header + bytesOf({nan}), header + bytesOf({-infinity}),
                                   "{\"frames\":3,\"rate\":999}\n" + bytesOf({0.1f}),
                                   "{\"frames\":17280001,\"rate\":48000}\n" + bytesOf({0.1f})}) {
        EXPECT_EQ(RecordingDecoder::decoded(bad), std::nullopt);
    }
}

TEST(RecordingDecoder, StretchesCoverTheFileInThreeMinutePieces) {
    using RecordingDecoder::Stretch;
    const fs::path file = "/s/1000.m4a";
    // Three minutes at 16,000 Hz are 2,880,000 frames, so 6,400,000 give two full pieces and a
    // rest of 640,000. Each piece starts where the one before it ends.
    EXPECT_EQ(
        RecordingDecoder::stretches(file, {6'400'000, 16'000}),
        (std::vector<Stretch>{
            {file, 0, 2'880'000, 16'000}, {file, 2'880'000, 2'880'000, 16'000}, {file, 5'760'000, 640'000, 16'000}}));
    EXPECT_EQ(RecordingDecoder::stretches(file, {2'880'000, 16'000}).size(), 1u);
    EXPECT_TRUE(RecordingDecoder::stretches(file, {0, 16'000}).empty());
    // At this rate three minutes come to 0.18 of a frame. A piece therefore holds at least one
    // frame, as a length of zero would never get through the file.
    EXPECT_EQ(RecordingDecoder::stretches(file, {3, 0.001}),
              (std::vector<Stretch>{{file, 0, 1, 0.001}, {file, 1, 1, 0.001}, {file, 2, 1, 0.001}}));
    EXPECT_DOUBLE_EQ((Stretch{file, 0, 8'000, 16'000}).seconds(), 0.5);
}

// A launcher that records what would run and then cannot start it, so no process is made.
struct RecordingLauncher {
    std::vector<std::vector<std::string>> calls;
    int binaryLookups = 0;

    // The callbacks hold a pointer to this object, so it must outlive the launcher and stay where
    // it is.
    RecordingDecoder::Launcher launcher() {
        return {.binary = [this]() -> std::optional<fs::path> {
                    ++binaryLookups;
                    return "/opt/audio_decoder";
                },
                .disclaim =
                    [this](const fs::path&, const std::vector<std::string>& arguments) {
                        // Noted before the start is tried, so the arguments are kept even though
                        // the call then fails.
                        calls.push_back(arguments);
                        return Subprocess::Command{"/nonexistent/audio_decoder", arguments};
                    },
                .environment = [] { return RecordingDecoder::Launcher::Environment{}; }};
    }
};

TEST(RecordingDecoder, BuildsTheCommandLines) {
    RecordingLauncher recorded;
    const auto launcher = recorded.launcher();
    // A negative start is raised to 0 and a length of 0 to 1, as the first recorded call shows.
    EXPECT_EQ(RecordingDecoder::decode("/a.m4a", -5, 0, launcher), std::nullopt);
    RecordingDecoder::decode("/a.m4a", 100, 50, launcher);
    // Start 0 without a length means the whole file, so both numbers are left out. With a later
    // start a length has to be sent, and 17,280,000 is used, which is 360 s at 48,000 Hz.
    RecordingDecoder::decode("/a.m4a", 0, std::nullopt, launcher);
    RecordingDecoder::decode("/a.m4a", 2'880'000, std::nullopt, launcher);
    // A failed run still gives one entry per file, so results can be matched to paths by index.
    EXPECT_EQ(RecordingDecoder::infos({"/1.m4a", "/2.m4a"}, launcher), (std::vector<std::optional<Info>>(2)));
    using Args = std::vector<std::string>;
    EXPECT_EQ(recorded.calls, (std::vector<Args>{{"--decode", "/a.m4a", "0", "1"},
                                                 {"--decode", "/a.m4a", "100", "50"},
                                                 {"--decode", "/a.m4a"},
                                                 {"--decode", "/a.m4a", "2880000", "17280000"},
                                                 {"--info", "/1.m4a", "/2.m4a"}}));

    EXPECT_TRUE(RecordingDecoder::infos({}, launcher).empty());
    // Four decodes and one info call.
    EXPECT_EQ(recorded.binaryLookups, 5);  // the empty list ran nothing
}

TEST(RecordingDecoder, AMissingProgramIsAKeyedErrorAndGivesNothing) {
    // The lookup finds no program, and run() reports that as an error with a key and a name for
    // the message.
    const RecordingDecoder::Launcher missing{.binary = [] { return std::optional<fs::path>(); }};
    try {
        missing.run({"--info", "/x.m4a"}, 1'000, Subprocess::Seconds(1));
        FAIL() << "expected the helper to be missing";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.helperMissing");
        EXPECT_EQ(error.params().at("name"), "audio_decoder");
        EXPECT_FALSE(error.transient());
    }
    // Unlike run(), these two turn the error into empty results, so their callers need no handler.
    EXPECT_EQ(RecordingDecoder::infos({"/x.m4a"}, missing), (std::vector<std::optional<Info>>(1)));
    EXPECT_EQ(RecordingDecoder::decode("/x.m4a", 0, 10, missing), std::nullopt);
}

}  // namespace
}  // namespace tolvex
