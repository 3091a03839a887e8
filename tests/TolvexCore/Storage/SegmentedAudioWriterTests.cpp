#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <system_error>
#include <vector>

#include "Storage/SegmentedAudioWriter.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

class SegmentedAudioWriterTest : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path first = dir / "1000.m4a";

    static std::vector<float> tone(std::size_t count) {
        std::vector<float> samples(count);
        for (std::size_t i = 0; i < count; ++i) samples[i] = 0.25f * static_cast<float>((i % 40) < 20 ? 1 : -1);
        return samples;
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(dir.path())) names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SegmentedAudioWriterTest, OpensTheFirstPartOwnerOnly) {
    SegmentedAudioWriter writer(first, 16'000, 32'000);
    EXPECT_TRUE(writer.isOpen());
    EXPECT_EQ(writer.url(), first);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(test::fileMode(first), 0600u);
}

TEST_F(SegmentedAudioWriterTest, RollsOverToNumberedPartsWhenAPartIsFull) {
    SegmentedAudioWriter writer(first, 16'000, 32'000, 0.1);  // 1,600 samples a part
    writer.write(tone(1'599));
    EXPECT_EQ(writer.url(), first);
    writer.write(tone(1));  // exactly full: part 2 opens at once
    EXPECT_EQ(writer.url(), dir / "1000-2.m4a");
    EXPECT_TRUE(fs::exists(dir / "1000-2.m4a"));
    writer.write(tone(3'201));  // fills part 2 and 3, one sample into part 4
    EXPECT_EQ(writer.url(), dir / "1000-4.m4a");
    writer.write({});
    EXPECT_EQ(writer.url(), dir / "1000-4.m4a");
    writer.close();
    EXPECT_EQ(files(), (std::vector<std::string>{"1000-2.m4a", "1000-3.m4a", "1000-4.m4a", "1000.m4a"}));
    for (const auto& name : files()) EXPECT_EQ(test::fileMode(dir / name), 0600u) << name;
}

TEST_F(SegmentedAudioWriterTest, ASegmentBelowOneSampleGivesOneSampleParts) {
    SegmentedAudioWriter writer(first, 24'000, 48'000, 1e-9);
    writer.write(tone(3));
    EXPECT_EQ(writer.url(), dir / "1000-4.m4a");
}

TEST_F(SegmentedAudioWriterTest, AfterCloseWritesAreIgnored) {
    SegmentedAudioWriter writer(first, 16'000, 32'000, 0.1);
    writer.write(tone(2'000));
    writer.close();
    writer.close();
    EXPECT_FALSE(writer.isOpen());
    const auto size = fs::file_size(dir / "1000-2.m4a");
    EXPECT_NO_THROW(writer.write(tone(5'000)));
    EXPECT_EQ(writer.url(), dir / "1000-2.m4a");
    EXPECT_EQ(fs::file_size(dir / "1000-2.m4a"), size);
    EXPECT_FALSE(fs::exists(dir / "1000-3.m4a"));
}

TEST_F(SegmentedAudioWriterTest, RefusesSampleRatesAacDoesNotTake) {
    for (double rate : {0.0, -16'000.0, 16'000.5, 12'345.0, 1e12}) {
        try {
            SegmentedAudioWriter writer(first, rate, 32'000);
            ADD_FAILURE() << rate;
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::not_supported) << rate;
        }
    }
    EXPECT_FALSE(fs::exists(first));
}

TEST_F(SegmentedAudioWriterTest, AFileThatCannotBeCreatedThrows) {
    EXPECT_THROW(SegmentedAudioWriter(dir / "missing" / "1000.m4a", 16'000, 32'000), std::system_error);
}

TEST_F(SegmentedAudioWriterTest, AFailedNextPartClosesTheWriter) {
    SegmentedAudioWriter writer(first, 16'000, 32'000, 0.1);
    fs::create_directory(dir / "1000-2.m4a");  // a folder where part 2 must go
    EXPECT_THROW(writer.write(tone(1'700)), std::system_error);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.url(), dir / "1000-2.m4a");
    EXPECT_NO_THROW(writer.write(tone(10)));
}

// Files of this process may not grow past `bytes` while it lives; writes beyond fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(SegmentedAudioWriterTest, AFailedWriteClosesTheWriter) {
    SegmentedAudioWriter writer(first, 16'000, 32'000);
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_THROW(writer.write(tone(60 * 16'000)), std::system_error);
    }
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.url(), first);
    EXPECT_NO_THROW(writer.write(tone(10)));
}

TEST_F(SegmentedAudioWriterTest, CloseAllClosesEveryLiveWriter) {
    SegmentedAudioWriter::closeAll();  // none open: nothing happens
    auto gone = std::make_unique<SegmentedAudioWriter>(dir / "1.m4a", 16'000, 32'000);
    SegmentedAudioWriter a(dir / "2.m4a", 16'000, 32'000);
    SegmentedAudioWriter b(dir / "3.m4a", 24'000, 48'000);
    gone.reset();
    b.close();
    SegmentedAudioWriter::closeAll();
    EXPECT_FALSE(a.isOpen());
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(a.url(), dir / "2.m4a");
}

}  // namespace
}  // namespace tolvex
