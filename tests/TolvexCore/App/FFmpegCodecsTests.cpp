#include <gtest/gtest.h>

#include <fstream>

#include "App/FFmpegCodecs.hpp"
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

// FFmpeg stays out of a process that links the core until something encodes, decodes or resamples.
TEST(FFmpegCodecs, FFmpegIsMappedOnlyOnceTheModuleIsUsed) {
    ASSERT_FALSE(mapped("libavcodec"));
    const FFmpegCodecs* codecs = FFmpegCodecs::shared();
    ASSERT_NE(codecs, nullptr);
    EXPECT_TRUE(mapped("libavcodec"));
    EXPECT_TRUE(codecs->aacSupports(48000));
    EXPECT_EQ(FFmpegCodecs::shared(), codecs);
}

TEST(FFmpegCodecs, AFileThatIsNoModuleGivesNone) {
    test::TempDir folder;
    std::ofstream(folder / "text.so") << "not a library";
    // A library that loads but lacks the module's table, too.
    for (const auto& file : {folder / "missing.so", folder / "text.so", std::filesystem::path("libz.so.1")})
        EXPECT_EQ(FFmpegCodecs::load(file), nullptr) << file;
}

}  // namespace
}  // namespace tolvex
