#include <gtest/gtest.h>

#include <fstream>

#include "App/FFmpegCodecs.hpp"
#include "App/FFmpegResampler.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

bool mapped(std::string_view library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos) return true;
    return false;
}

// FFmpeg stays out of a process that links the core until something encodes, decodes or resamples, and resampling
// maps none of its codecs.
TEST(FFmpegCodecs, FFmpegIsMappedOnlyOnceAModuleIsUsed) {
    ASSERT_FALSE(mapped("libswresample"));
    ASSERT_FALSE(mapped("libavcodec"));

    const FFmpegResampler* resampler = FFmpegResampler::shared();
    ASSERT_NE(resampler, nullptr);
    EXPECT_TRUE(mapped("libswresample"));
    EXPECT_FALSE(mapped("libavcodec"));
    std::vector<float> output;
    ASSERT_TRUE(resampler->resample(std::vector<float>(4800, 0.25F), 48000, 16000, output));
    EXPECT_NEAR(static_cast<double>(output.size()), 1600, 2);
    EXPECT_EQ(FFmpegResampler::shared(), resampler);

    const FFmpegCodecs* codecs = FFmpegCodecs::shared();
    ASSERT_NE(codecs, nullptr);
    EXPECT_TRUE(mapped("libavcodec"));
    EXPECT_TRUE(codecs->aacSupports(48000));
    EXPECT_EQ(FFmpegCodecs::shared(), codecs);
}

TEST(FFmpegCodecs, AFileThatIsNoModuleGivesNone) {
    test::TempDir folder;
    std::ofstream(folder / "text.so") << "not a library";
    // A library that loads but lacks the module's table, too; and each module lacks the other's.
    const auto codecs = test::buildDir() / "lib" / "tolvex" / "tolvex-ffmpeg.so";
    const auto resampler = test::buildDir() / "lib" / "tolvex" / "tolvex-resampler.so";
    for (const auto& file : {folder / "missing.so", folder / "text.so", std::filesystem::path("libz.so.1")}) {
        EXPECT_EQ(FFmpegCodecs::load(file), nullptr) << file;
        EXPECT_EQ(FFmpegResampler::load(file), nullptr) << file;
    }
    EXPECT_EQ(FFmpegCodecs::load(resampler), nullptr);
    EXPECT_EQ(FFmpegResampler::load(codecs), nullptr);
}

}  // namespace
}  // namespace tolvex
