#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "Processes/Subprocess.hpp"
#include "Storage/AacFileWriter.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

class AudioDecoderTest : public ::testing::Test {
protected:
    test::TempDir dir;

    static std::vector<float> chirp(std::size_t count, int rate) {
        std::vector<float> samples(count);
        double phase = 0;
        for (std::size_t i = 0; i < count; ++i) {
            phase += 2 * M_PI * (200.0 + 3'000.0 * static_cast<double>(i) / static_cast<double>(count)) / rate;
            samples[i] = static_cast<float>(0.5 * std::sin(phase));
        }
        return samples;
    }

    fs::path write(const std::string& name, std::size_t count, int rate = 16'000) {
        const fs::path file = dir / name;
        AacFileWriter writer(file, rate, 32'000);
        const auto samples = chirp(count, rate);
        writer.append(samples);
        writer.finish();
        return file;
    }

    static std::string run(const std::vector<std::string>& arguments) {
        return Subprocess::outputData(test::helperDir() / "audio_decoder", arguments, Subprocess::Seconds(60),
                                      std::nullopt, std::nullopt, 1LL << 30);
    }

    static int exitStatus(const std::vector<std::string>& arguments) {
        try {
            run(arguments);
            return 0;
        } catch (const SubprocessError& error) {
            return error.status();
        }
    }

    struct Decoded {
        nlohmann::json header;
        std::vector<float> samples;
    };

    static Decoded decode(const std::vector<std::string>& arguments) {
        const std::string output = run(arguments);
        const std::size_t newline = output.find('\n');
        EXPECT_NE(newline, std::string::npos);
        Decoded decoded{nlohmann::json::parse(output.substr(0, newline)), {}};
        const std::string body = output.substr(newline + 1);
        EXPECT_EQ(body.size() % 4, 0u);
        decoded.samples.resize(body.size() / 4);
        std::memcpy(decoded.samples.data(), body.data(), body.size());
        return decoded;
    }

    static std::vector<std::string> lines(const std::string& output) {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
            result.push_back(output.substr(start, end - start));
        }
        EXPECT_EQ(start, output.size()) << "every line ends with a line feed";
        return result;
    }
};

TEST_F(AudioDecoderTest, InfoGivesTheExactFrameCountOfEveryFileInOrder) {
    // Lengths around the encoder's 1,024-sample frames and its 1,024 samples of priming.
    const std::vector<std::pair<std::size_t, int>> sizes{{1, 16'000},    {1'000, 16'000}, {1'024, 16'000},
                                                          {1'025, 24'000}, {12'345, 48'000}, {160'000, 16'000}};
    std::vector<std::string> arguments{"--info"};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        arguments.push_back(write(std::to_string(i) + ".m4a", sizes[i].first, sizes[i].second).string());
    }
    std::ofstream(dir / "text.m4a") << "not audio";
    arguments.push_back((dir / "text.m4a").string());
    arguments.push_back((dir / "missing.m4a").string());
    arguments.push_back(arguments[1]);

    const auto answer = lines(run(arguments));
    ASSERT_EQ(answer.size(), sizes.size() + 3);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(nlohmann::json::parse(answer[i]),
                  (nlohmann::json{{"frames", sizes[i].first}, {"rate", sizes[i].second}}))
            << answer[i];
    }
    EXPECT_EQ(answer[sizes.size()], "");
    EXPECT_EQ(answer[sizes.size() + 1], "");
    EXPECT_EQ(answer.back(), answer.front());
}

TEST_F(AudioDecoderTest, DecodeReturnsExactlyWhatInfoCounts) {
    for (std::size_t count : {std::size_t{1}, std::size_t{1'000}, std::size_t{2'048}, std::size_t{33'333}}) {
        const fs::path file = write("whole.m4a", count);
        const Decoded whole = decode({"--decode", file.string()});
        EXPECT_EQ(whole.header, (nlohmann::json{{"frames", count}, {"rate", 16'000}}));
        EXPECT_EQ(whole.samples.size(), count);
        const auto info = nlohmann::json::parse(lines(run({"--info", file.string()})).at(0));
        EXPECT_EQ(info["frames"], whole.samples.size());
    }
}

TEST_F(AudioDecoderTest, RangesAreSlicesOfTheWholeDecoding) {
    const fs::path file = write("range.m4a", 40'000);
    const std::vector<float> whole = decode({"--decode", file.string()}).samples;
    ASSERT_EQ(whole.size(), 40'000u);

    struct Case { std::int64_t start; std::int64_t count; std::size_t expected; };
    for (const auto& [start, count, expected] : {Case{0, 40'000, 40'000}, Case{1'000, 5'000, 5'000},
                                                 Case{1'023, 1, 1}, Case{39'990, 17'280'000, 10},
                                                 Case{12'345, 17'280'000, 27'655}, Case{40'000, 100, 0},
                                                 Case{50'000, 1, 0}}) {
        const Decoded part = decode({"--decode", file.string(), std::to_string(start), std::to_string(count)});
        EXPECT_EQ(part.header, (nlohmann::json{{"frames", expected}, {"rate", 16'000}})) << start;
        ASSERT_EQ(part.samples.size(), expected) << start;
        EXPECT_TRUE(std::equal(part.samples.begin(), part.samples.end(), whole.begin() + start)) << start;
    }
}

TEST_F(AudioDecoderTest, FailuresHaveTheirExitCodes) {
    const fs::path file = write("a.m4a", 100);
    EXPECT_EQ(exitStatus({}), 2);
    EXPECT_EQ(exitStatus({"--info"}), 2);
    EXPECT_EQ(exitStatus({"--decode"}), 2);
    EXPECT_EQ(exitStatus({"--decode", file.string(), "10"}), 2);
    EXPECT_EQ(exitStatus({"--decode", file.string(), "-1", "10"}), 2);
    EXPECT_EQ(exitStatus({"--decode", file.string(), "0", "1e3"}), 2);
    EXPECT_EQ(exitStatus({"--play", file.string()}), 2);
    EXPECT_EQ(exitStatus({"--decode", (dir / "missing.m4a").string()}), 1);
    EXPECT_EQ(exitStatus({"--info", (dir / "missing.m4a").string()}), 0);
}

TEST_F(AudioDecoderTest, AnEmptyRecordingIsReadableButHasNoInfo) {
    const fs::path file = write("empty.m4a", 0);
    EXPECT_EQ(run({"--info", file.string(), file.string()}), "\n\n");
}

}  // namespace
}  // namespace tolvex
