#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "App/CpuArchitecture.hpp"

namespace tolvex {
namespace {

TEST(CpuArchitecture, RawValues) {
    EXPECT_EQ(CpuArchitectures::allCases, (std::array{CpuArchitecture::arm64, CpuArchitecture::x86_64}));
    for (auto architecture : CpuArchitectures::allCases) {
        EXPECT_EQ(CpuArchitectures::fromRawValue(rawValue(architecture)), architecture);
        EXPECT_EQ(packageSuffix(architecture), rawValue(architecture));
    }
    EXPECT_EQ(rawValue(CpuArchitecture::arm64), "arm64");
    EXPECT_EQ(rawValue(CpuArchitecture::x86_64), "x86_64");
    for (const char* other : {"", "ARM64", "x86-64", "X86_64", "aarch64", "arm64 ", "arm64-rosetta"}) {
        EXPECT_FALSE(CpuArchitectures::fromRawValue(other)) << other;
    }
}

TEST(CpuArchitecture, JsonIsTheRawValue) {
    EXPECT_EQ(nlohmann::json(CpuArchitecture::x86_64), "x86_64");
    EXPECT_EQ(nlohmann::json("arm64").get<CpuArchitecture>(), CpuArchitecture::arm64);
    EXPECT_THROW(nlohmann::json("aarch64").get<CpuArchitecture>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json(1).get<CpuArchitecture>(), nlohmann::json::exception);
}

TEST(CpuArchitecture, HardwareFromTheMachineName) {
    for (const char* arm : {"aarch64", "arm64"}) EXPECT_EQ(CpuArchitectures::hardware(arm), CpuArchitecture::arm64);
    for (const char* other : {"x86_64", "i686", "", "AARCH64", "armv7l"}) {
        EXPECT_EQ(CpuArchitectures::hardware(other), CpuArchitecture::x86_64) << other;
    }
}

TEST(CpuArchitecture, ThisBuildRunsNatively) {
#if defined(__aarch64__)
    EXPECT_EQ(CpuArchitectures::build, CpuArchitecture::arm64);
#else
    EXPECT_EQ(CpuArchitectures::build, CpuArchitecture::x86_64);
#endif
    EXPECT_EQ(CpuArchitectures::hardware(), CpuArchitectures::build);
    EXPECT_FALSE(CpuArchitectures::translated());
    EXPECT_EQ(CpuArchitectures::reported(), rawValue(CpuArchitectures::build));
}

}  // namespace
}  // namespace tolvex
