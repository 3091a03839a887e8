#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "outsound/CaptureWriter.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::outsound {
namespace {

using namespace std::chrono_literals;

class CaptureWriterTest : public testing::Test {
protected:
    CaptureWriterTest() : fd_(::open((folder_ / "out.raw").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)) {}
    ~CaptureWriterTest() override { ::close(fd_); }

    std::vector<float> written() const {
        const auto bytes = test::readFile(folder_ / "out.raw");
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    test::TempDir folder_;
    int fd_;
    CaptureMixer mixer_{{.reserve = 2880, .backlog = 19200, .capacity = 524288}};
    const CaptureWriter::Instant start_ = CaptureWriter::Instant{} + 100h;
};

TEST_F(CaptureWriterTest, WritesSixteenThousandSamplesASecondOfTheMixedTone) {
    CaptureWriter writer(mixer_, 48000, fd_, start_);
    mixer_.open(1);
    // A program delivering 10 ms pieces of a 1 kHz tone, the writer ticking every 30 ms, for ten seconds.
    std::size_t delivered = 0;
    for (auto now = start_; now <= start_ + 10s; now += 10ms) {
        std::vector<float> piece(480);
        for (auto& sample : piece) {
            sample = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * delivered++ / 48000));
        }
        mixer_.push(1, piece);
        if ((now - start_) % 30ms == 0ms) writer.tick(now);
    }
    writer.tick(start_ + 10s);
    const auto samples = written();
    EXPECT_NEAR(static_cast<double>(samples.size()), 160000.0, 1.0);

    // After the first reserve, a steady tone of the right frequency and level.
    const std::span steady = std::span(samples).subspan(16000);
    int rising = 0;
    double sum = 0;
    for (std::size_t i = 1; i < steady.size(); ++i) {
        if (steady[i - 1] < 0 && steady[i] >= 0) ++rising;
        sum += double(steady[i]) * steady[i];
    }
    EXPECT_NEAR(rising / (steady.size() / 16000.0), 1000.0, 2.0);
    EXPECT_NEAR(std::sqrt(sum / steady.size()), 0.5 / std::sqrt(2.0), 0.01);
}

TEST_F(CaptureWriterTest, KeepsItsPaceWithNothingToMix) {
    CaptureWriter writer(mixer_, 44100, fd_, start_);
    for (auto now = start_; now <= start_ + 3s; now += 30ms) writer.tick(now);
    const auto samples = written();
    EXPECT_NEAR(static_cast<double>(samples.size()), 48000.0, 2.0);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float sample) { return sample == 0.0f; }));
}

TEST_F(CaptureWriterTest, AfterAStallWritesOnlyTheLastSecond) {
    CaptureWriter writer(mixer_, 48000, fd_, start_);
    writer.tick(start_ + 30ms);
    writer.tick(start_ + 60s);
    EXPECT_NEAR(static_cast<double>(written().size()), 480.0 + 16000.0, 1.0);
    writer.tick(start_ + 60s + 30ms);
    EXPECT_NEAR(static_cast<double>(written().size()), 480.0 + 16000.0 + 480.0, 1.0);
}

}  // namespace
}  // namespace tolvex::outsound
