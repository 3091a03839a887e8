#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "Platform/UniqueFd.hpp"
#include "Processes/Subprocess.hpp"
#include "Storage/AacFileWriter.hpp"
#include "support/FreePort.hpp"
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

    static std::string run(const std::vector<std::string>& arguments,
                           Subprocess::Seconds timeout = Subprocess::Seconds(60)) {
        return Subprocess::outputData(test::helperDir() / "audio_decoder", arguments, timeout, std::nullopt,
                                      std::nullopt, 1LL << 30);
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
    const std::vector<std::pair<std::size_t, int>> sizes{{1, 16'000},     {1'000, 16'000},  {1'024, 16'000},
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

    struct Case {
        std::int64_t start;
        std::int64_t count;
        std::size_t expected;
    };
    for (const auto& [start, count, expected] :
         {Case{0, 40'000, 40'000}, Case{1'000, 5'000, 5'000}, Case{1'023, 1, 1}, Case{39'990, 17'280'000, 10},
          Case{12'345, 17'280'000, 27'655}, Case{40'000, 100, 0}, Case{50'000, 1, 0}}) {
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

// A path that is not a local regular file, made in `dir`; `recording` is a real one, `silentPort` a local port
// that accepts connections and never answers.
struct ForeignPath {
    const char* what;
    std::function<std::string(const fs::path& dir, const fs::path& recording, int silentPort)> make;
};

class NotALocalFile : public AudioDecoderTest, public testing::WithParamInterface<ForeignPath> {};

TEST_P(NotALocalFile, NeverHangsInfoGivesItAnEmptyLineAndDecodeFailsWithALine) {
    const auto recording = write("recording.m4a", 1'000);
    const platform::UniqueFd silent(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int port = test::freeLocalPort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(bind(silent.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent.get(), 4), 0);
    const std::string path = GetParam().make(dir.path(), recording, port);
    constexpr Subprocess::Seconds quick{10};

    const auto answer = lines(run({"--info", path, recording.string()}, quick));
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0], "");
    EXPECT_EQ(nlohmann::json::parse(answer[1]), (nlohmann::json{{"frames", 1'000}, {"rate", 16'000}}));

    try {
        run({"--decode", path}, quick);
        ADD_FAILURE() << "decoded";
    } catch (const SubprocessError& error) {
        EXPECT_EQ(error.status(), 1);
        EXPECT_NE(error.output().find("audio_decoder: cannot open " + path + ": "), std::string::npos)
            << error.output();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NotALocalFile,
    testing::Values(
        ForeignPath{"Fifo",
                    [](const fs::path& dir, const fs::path&, int) {
                        const auto fifo = dir / "fifo.m4a";
                        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
                        return fifo.string();
                    }},
        ForeignPath{"Device", [](const fs::path&, const fs::path&, int) { return std::string("/dev/zero"); }},
        ForeignPath{"Url", [](const fs::path&, const fs::path&,
                              int port) { return "http://127.0.0.1:" + std::to_string(port) + "/recording.m4a"; }},
        ForeignPath{"Concat", [](const fs::path&, const fs::path& recording,
                                 int) { return "concat:" + recording.string() + "|" + recording.string(); }},
        ForeignPath{"Playlist",
                    [](const fs::path& dir, const fs::path& recording, int) {
                        const auto list = dir / "list.m3u8";
                        std::ofstream(list) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n"
                                            << recording.string() << "\n#EXT-X-ENDLIST\n";
                        return list.string();
                    }}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tolvex
