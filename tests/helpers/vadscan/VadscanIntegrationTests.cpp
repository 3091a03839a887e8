/*
 * Runs the vadscan program as a child process and checks its JSON line, its standard error and its
 * exit status. A test puts raw float32 samples or a sparse file of zeros into its own temporary
 * folder, run feeds that file to the program's standard input and returns what came out, and
 * segments parses the result. Speech comes from SpokenAudio, whose audible span is the measure for
 * the times found. The fixture needs the Silero model on disk, even for the cases that name a
 * missing one.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"

// POSIX leaves the declaration of environ to the program; run passes it on to the child.
extern char** environ;

namespace tolvex::test {
namespace {

const std::filesystem::path vadscan = helperDir() / "vadscan";
const std::filesystem::path model = modelsDir() / "ggml-silero-vad.bin";
constexpr const char* usageLine =
    "usage: vadscan <silero model> [--pad-ms N] [--silence-ms N] [--frames]  (16-kHz mono float32 on stdin)\n";

struct Result {
    int status;
    std::string output;
    std::string error;
};

// vadscan run to its end with `input` (a file) as its standard input.
Result run(const std::vector<std::string>& arguments, const std::filesystem::path& input) {
    // Output and errors go to files rather than pipes, so the child cannot block on a full pipe
    // while this process waits for it. Both are read into the result before dir goes out of scope.
    TempDir dir;
    const auto out = dir / "out", err = dir / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words{vadscan.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // posix_spawn takes pointers to writable characters. They point into words, which must stay
    // unchanged until the call is done.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int failure = posix_spawn(&pid, vadscan.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) throw std::system_error(failure, std::generic_category(), vadscan.string());
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus its number, as shells report it, so SIGSEGV (11) gives
    // 139 and is not mistaken for the exit code 1 of a reported failure.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readFile(out), readFile(err)};
}

std::filesystem::path writeSamples(const std::filesystem::path& file, const std::vector<float>& samples,
                                   const std::string& extra = "") {
    std::ofstream stream(file, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(samples.data()),
                 static_cast<std::streamsize>(samples.size() * sizeof(float)));
    stream << extra;
    return file;
}

// A file of zero bytes (silence) of the given size, without writing it out.
std::filesystem::path sparseFile(const std::filesystem::path& file, std::uintmax_t bytes) {
    // The unnamed stream creates the file and closes it at once, since resize_file needs an
    // existing one. The bytes added by growing it read as zeros, which are samples of 0.0f.
    std::ofstream{file};
    std::filesystem::resize_file(file, bytes);
    return file;
}

// Every number in the text is written with exactly three decimals.
bool numbersHaveThreeDecimals(const std::string& text) {
    size_t i = 0;
    while ((i = text.find_first_of("0123456789", i)) != std::string::npos) {
        const size_t end = text.find_first_not_of("0123456789.", i);
        const auto number = text.substr(i, end - i);
        const auto point = number.find('.');
        // The point and three digits make 4 characters: in 12.345 the size is 6 and the point is
        // at 2. A bare integer fails, and a text without numbers passes.
        if (point == std::string::npos || number.size() - point != 4) return false;
        i = end;
    }
    return true;
}

struct Segment {
    double start, end, p;
};

std::vector<Segment> segments(const Result& result) {
    // ASSERT cannot be used in a function that returns a value, so a failed run goes on to the
    // parser, which throws when the output is empty.
    EXPECT_EQ(result.status, 0) << result.error;
    std::vector<Segment> found;
    const auto json = nlohmann::json::parse(result.output);
    for (const auto& s : json.at("segments")) {
        found.push_back({s.at(0).get<double>(), s.at(1).get<double>(), s.at(2).get<double>()});
    }
    return found;
}

class VadscanTests : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(model)) << model << " is missing: run scripts/setup"; }
    TempDir dir;
};

struct Clip {
    const char* text;
    double silence;  // seconds of silence before and after the speech
};

class VadscanSpeech : public VadscanTests, public testing::WithParamInterface<Clip> {};

TEST_P(VadscanSpeech, FindsTheVoicedExtentWithAndWithoutPadding) {
    const auto& clip = GetParam();
    const auto audio = SpokenAudio::make(dir.path(), clip.text, clip.silence);
    const auto input = writeSamples(dir / "speech.f32", audio.samples);
    const auto [voiceStart, voiceEnd] = audio.audibleSpan();
    const double length = audio.samples.size() / 16000.0;

    const auto tight = segments(run({model, "--pad-ms", "0"}, input));
    ASSERT_FALSE(tight.empty()) << "no speech found";
    EXPECT_NEAR(tight.front().start, voiceStart, 0.1);
    EXPECT_NEAR(tight.back().end, voiceEnd, 0.1);
    for (const auto& segment : tight) {
        EXPECT_LT(segment.start, segment.end);
        EXPECT_GT(segment.p, 0.2);
        EXPECT_LE(segment.p, 1.0);
    }

    const auto padded = segments(run({model}, input));
    ASSERT_FALSE(padded.empty());
    // Without the option the padding is 0.3 s on each side, held within the recording: speech
    // found at 1.5 s starts at 1.2, but speech found at 0.2 s would start at 0.
    EXPECT_NEAR(padded.front().start, std::max(0.0, tight.front().start - 0.3), 0.02);
    EXPECT_NEAR(padded.back().end, std::min(length, tight.back().end + 0.3), 0.02);
}

INSTANTIATE_TEST_SUITE_P(Clips, VadscanSpeech,
                         testing::Values(Clip{"hello world this is a test", 1.5},
                                         Clip{"the quick brown fox jumps over the lazy dog", 0.8}));

TEST_F(VadscanTests, PrintsOneCompactLineWithThreeDecimals) {
    const auto audio = SpokenAudio::make(dir.path(), "good morning", 1.0);
    const auto input = writeSamples(dir / "speech.f32", audio.samples);

    const auto result = run({model, "--frames"}, input);

    ASSERT_EQ(result.status, 0) << result.error;
    EXPECT_TRUE(result.error.empty());
    ASSERT_FALSE(result.output.empty());
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1);
    EXPECT_EQ(result.output.find(' '), std::string::npos);
    EXPECT_TRUE(numbersHaveThreeDecimals(result.output)) << result.output;
    const auto json = nlohmann::json::parse(result.output);
    EXPECT_EQ(json.at("segments").size(), 1u);
    char length[32];
    std::snprintf(length, sizeof length, "%.3f", audio.samples.size() / 16000.0);
    EXPECT_NE(result.output.find(std::string("\"length\":") + length + "}"), std::string::npos);
    // Rounding up counts the last incomplete window: 48000 samples are 93.75 windows and give 94
    // frames.
    EXPECT_EQ(json.at("frames").size(), (audio.samples.size() + 511) / 512);  // one per started window of 512
}

TEST_F(VadscanTests, CutsSegmentsToTheRecording) {
    // A second of padding reaches past both ends of speech with hardly any silence around it.
    const auto audio = SpokenAudio::make(dir.path(), "one two three four", 0.05);
    const auto input = writeSamples(dir / "speech.f32", audio.samples);

    const auto found = segments(run({model, "--pad-ms", "1000"}, input));

    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().start, 0.0);
    // Half a millisecond is the most that rounding to three decimals can shift the end.
    EXPECT_NEAR(found.back().end, audio.samples.size() / 16000.0, 0.0005);
}

TEST_F(VadscanTests, DropsATrailingPartialSample) {
    const auto audio = SpokenAudio::make(dir.path(), "hello there", 1.0);
    const auto whole = run({model, "--frames"}, writeSamples(dir / "whole.f32", audio.samples));
    // Three bytes are less than one 4-byte float, so they must change nothing in the segments, the
    // frames or the length.
    const auto ragged = run({model, "--frames"}, writeSamples(dir / "ragged.f32", audio.samples, "\x01\x02\x03"));

    ASSERT_EQ(whole.status, 0) << whole.error;
    EXPECT_EQ(ragged.status, 0) << ragged.error;
    EXPECT_EQ(ragged.output, whole.output);
}

TEST_F(VadscanTests, SilenceHasNoSegmentsButStillItsFrames) {
    const auto input = writeSamples(dir / "silence.f32", std::vector<float>(3 * 16000, 0.0f));

    EXPECT_EQ(run({model}, input).output, "{\"segments\":[]}\n");
    const auto result = run({model, "--frames"}, input);
    ASSERT_EQ(result.status, 0) << result.error;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(result.output.rfind("{\"segments\":[],\"frames\":[0.", 0), 0u) << result.output;
    EXPECT_TRUE(result.output.ends_with("],\"length\":3.000}\n")) << result.output;
}

TEST_F(VadscanTests, EmptyInputGivesNoSegmentsWithoutLoadingTheModel) {
    const auto empty = sparseFile(dir / "empty.f32", 0);
    // Three bytes hold no whole sample, so this input counts as empty too.
    const auto tooShort = sparseFile(dir / "short.f32", 3);
    // A model path that does not exist still gives success, which shows that the input is looked
    // at before the model is loaded.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {model}, {model, "--frames"}, {"/no/such/model.bin"}, {"/no/such/model.bin", "--frames"}}) {
        for (const auto& input : {empty, tooShort}) {
            const auto result = run(arguments, input);
            EXPECT_EQ(result.status, 0) << arguments.back();
            EXPECT_EQ(result.output, "{\"segments\":[]}\n") << arguments.back();
            EXPECT_EQ(result.error, "");
        }
    }
}

struct Failure {
    const char* what;
    std::vector<std::string> arguments;
    std::uintmax_t inputBytes;
    const char* message;  // null: the usage line
};

class VadscanFailure : public VadscanTests, public testing::WithParamInterface<Failure> {};

TEST_P(VadscanFailure, WritesTheMessageAndExitsWithOne) {
    const auto& c = GetParam();
    const auto result = run(c.arguments, sparseFile(dir / "input.f32", c.inputBytes));
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.error, c.message ? c.message : usageLine) << c.what;
    EXPECT_EQ(result.output, "") << c.what;
}

const std::string missing = "/no/such/model.bin";
// An hour is 3600 * 16000 = 57'600'000 samples of 4 bytes, 230'400'000 bytes in all.
constexpr std::uintmax_t hour = 57'600'000ull * 4;
constexpr const char* modelMessage = "vadscan: the model could not be loaded\n";

// The cases with bad arguments get an empty input, which would end with 0 if the arguments were
// accepted. The model cases need at least one whole sample to get as far as loading, so their
// message also proves that the values before it, such as the limits 10000 and 60000, were
// accepted. The last case names a missing model too, yet reports the length, so the length is
// checked first.
INSTANTIATE_TEST_SUITE_P(
    Cases, VadscanFailure,
    testing::Values(
        Failure{"no model", {}, 0, nullptr}, Failure{"unknown option", {missing, "--fast"}, 0, nullptr},
        Failure{"pad without value", {missing, "--pad-ms"}, 0, nullptr},
        Failure{"silence without value", {missing, "--frames", "--silence-ms"}, 0, nullptr},
        Failure{"pad too large", {missing, "--pad-ms", "10001"}, 0, nullptr},
        Failure{"negative silence", {missing, "--silence-ms", "-1"}, 0, nullptr},
        Failure{"silence too large", {missing, "--silence-ms", "60001"}, 0, nullptr},
        Failure{"last value wins", {missing, "--pad-ms", "0", "--pad-ms", "10001"}, 0, nullptr},
        Failure{"model missing", {missing}, 4, modelMessage},
        Failure{"largest values", {missing, "--pad-ms", "10000", "--silence-ms", "60000"}, 8, modelMessage},
        Failure{"not a number reads as 0", {missing, "--pad-ms", "abc", "--frames"}, 8, modelMessage},
        Failure{"exactly an hour", {missing}, hour, modelMessage},
        Failure{"an hour and a sample", {missing}, hour + 4, "vadscan: the recording is longer than an hour\n"}));

}  // namespace
}  // namespace tolvex::test
