#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "App/MacArchitecture.hpp"

namespace tolvex {
namespace {

TEST(MacArchitecture, RawValues) {
    EXPECT_EQ(MacArchitectures::allCases, (std::array{MacArchitecture::arm64, MacArchitecture::x86_64}));
    for (auto architecture : MacArchitectures::allCases) {
        EXPECT_EQ(MacArchitectures::fromRawValue(rawValue(architecture)), architecture);
        EXPECT_EQ(pkgSuffix(architecture), rawValue(architecture));
    }
    EXPECT_EQ(rawValue(MacArchitecture::arm64), "arm64");
    EXPECT_EQ(rawValue(MacArchitecture::x86_64), "x86_64");
    for (const char* other : {"", "ARM64", "x86-64", "X86_64", "aarch64", "arm64 ", "arm64-rosetta"}) {
        EXPECT_FALSE(MacArchitectures::fromRawValue(other)) << other;
    }
}

TEST(MacArchitecture, JsonIsTheRawValue) {
    EXPECT_EQ(nlohmann::json(MacArchitecture::x86_64), "x86_64");
    EXPECT_EQ(nlohmann::json("arm64").get<MacArchitecture>(), MacArchitecture::arm64);
    EXPECT_THROW(nlohmann::json("aarch64").get<MacArchitecture>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json(1).get<MacArchitecture>(), nlohmann::json::exception);
}

TEST(MacArchitecture, HardwareFromTheMachineName) {
    for (const char* arm : {"aarch64", "arm64"}) EXPECT_EQ(MacArchitectures::hardware(arm), MacArchitecture::arm64);
    for (const char* other : {"x86_64", "i686", "", "AARCH64", "armv7l"}) {
        EXPECT_EQ(MacArchitectures::hardware(other), MacArchitecture::x86_64) << other;
    }
}

TEST(MacArchitecture, ThisBuildRunsNatively) {
#if defined(__aarch64__)
    EXPECT_EQ(MacArchitectures::build, MacArchitecture::arm64);
#else
    EXPECT_EQ(MacArchitectures::build, MacArchitecture::x86_64);
#endif
    EXPECT_EQ(MacArchitectures::hardware(), MacArchitectures::build);
    EXPECT_FALSE(MacArchitectures::translated());
    EXPECT_EQ(MacArchitectures::reported(), rawValue(MacArchitectures::build));
}

}  // namespace
}  // namespace tolvex
