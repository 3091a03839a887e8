/*
 * Draws 64 random UUIDs and checks their layout, upper-case digits, version and variant, and that
 * none repeats.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Files/Crypto.hpp"

namespace tolvex {
namespace {

TEST(Crypto, RandomUuidsAreVersionFourInUpperCase) {
    std::set<std::string> seen;
    for (int round = 0; round < 64; ++round) {
        const std::string uuid = crypto::randomUuid();
        ASSERT_EQ(uuid.size(), 36U) << uuid;
        for (std::size_t at = 0; at < uuid.size(); ++at) {
            // Hyphens at these positions split the 36 characters into groups of 8, 4, 4, 4 and 12.
            if (at == 8 || at == 13 || at == 18 || at == 23)
                EXPECT_EQ(uuid[at], '-') << uuid;
            else
                EXPECT_NE(std::string("0123456789ABCDEF").find(uuid[at]), std::string::npos) << uuid;
        }
        EXPECT_EQ(uuid[14], '4') << uuid;                                          // the version
        EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << uuid;  // the variant
        seen.insert(uuid);
    }
    // The set drops duplicates, so one repeated UUID would leave 63.
    EXPECT_EQ(seen.size(), 64U);
}

}  // namespace
}  // namespace tolvex
