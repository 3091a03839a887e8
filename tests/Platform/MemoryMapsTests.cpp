#include <gtest/gtest.h>

#include <unistd.h>

#include "Platform/MemoryMaps.hpp"

namespace tolvex::platform {
namespace {

constexpr std::uint64_t kB = 1024;

// A model file mapped under /m/models/, another file, and anonymous memory, as /proc/<pid>/smaps shows them.
constexpr const char* smaps =
    "7f0000000000-7f0000100000 r--s 00000000 fe:00 1234                       /m/models/ggml model.bin\n"
    "Size:               1024 kB\n"
    "Rss:                 600 kB\n"
    "Shared_Clean:        400 kB\n"
    "Shared_Dirty:          0 kB\n"
    "Private_Clean:       200 kB\n"
    "Private_Dirty:         0 kB\n"
    "Swap:                  0 kB\n"
    "THPeligible:    0\n"
    "VmFlags: rd sh mr mw me ms \n"
    "7f0000100000-7f0000200000 r-xp 00000000 fe:00 99                         /usr/lib/libc.so.6\n"
    "Rss:                 100 kB\n"
    "Shared_Clean:         90 kB\n"
    "Private_Clean:        10 kB\n"
    "Private_Dirty:         0 kB\n"
    "Swap:                  0 kB\n"
    "7f0000200000-7f0000300000 rw-p 00000000 00:00 0 \n"
    "Rss:                 300 kB\n"
    "Shared_Clean:          0 kB\n"
    "Private_Clean:         0 kB\n"
    "Private_Dirty:       300 kB\n"
    "Swap:                 50 kB\n";

TEST(MemoryMapsParse, SumsPrivateMemorySwapAndCleanPagesOfFilesUnderThePrefix) {
    const auto totals = MemoryMaps::parse(smaps, "/m/models/");
    EXPECT_EQ(totals.privateBytes, (200 + 10 + 300) * kB);
    EXPECT_EQ(totals.swapBytes, 50 * kB);
    EXPECT_EQ(totals.prefixClean, 600 * kB);
    EXPECT_EQ(totals.prefixPrivateClean, 200 * kB);
}

TEST(MemoryMapsParse, AnEmptyOrOtherPrefixMatchesNoMapping) {
    for (const char* prefix : {"", "/m/model/x", "/other/"}) {
        const auto totals = MemoryMaps::parse(smaps, prefix);
        EXPECT_EQ(totals.prefixClean, 0u) << prefix;
        EXPECT_EQ(totals.privateBytes, 510 * kB) << prefix;
    }
}

TEST(MemoryMapsRead, ReadsThisProcess) {
    const auto rollup = MemoryMaps::read(getpid(), "");
    ASSERT_TRUE(rollup);
    EXPECT_GT(rollup->privateBytes, 0u);
    EXPECT_FALSE(MemoryMaps::read(0, ""));
}

}  // namespace
}  // namespace tolvex::platform
