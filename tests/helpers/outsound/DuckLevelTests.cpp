#include <gtest/gtest.h>

#include <optional>

#include "outsound/DuckLevel.hpp"

namespace tolvex::outsound {
namespace {

struct FactorCase {
    bool enabled;
    float volume;
    std::optional<double> factor;
};

void PrintTo(const FactorCase& c, std::ostream* out) { *out << c.enabled << " " << c.volume; }

class DuckFactor : public testing::TestWithParam<FactorCase> {};

TEST_P(DuckFactor, IsOnOnlyWhenEnabledBelowTheNoDuckingLevel) {
    const auto& c = GetParam();
    const auto factor = DuckLevel::factor(c.enabled, c.volume);
    ASSERT_EQ(factor.has_value(), c.factor.has_value()) << c.enabled << " " << c.volume;
    if (factor) {
        EXPECT_NEAR(*factor, *c.factor, 1e-6) << c.volume;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, DuckFactor,
                         testing::Values(FactorCase{true, 0.2f, 0.2}, FactorCase{true, 0.5f, 0.5},
                                         FactorCase{true, 0.994f, 0.994}, FactorCase{true, 0.995f, std::nullopt},
                                         FactorCase{true, 1.5f, std::nullopt}, FactorCase{false, 0.2f, std::nullopt},
                                         FactorCase{true, 0.0f, DuckLevel::lowestFactor},
                                         FactorCase{true, -3.0f, DuckLevel::lowestFactor},
                                         FactorCase{true, 0.005f, DuckLevel::lowestFactor}));

TEST(DuckLevel, LowersEveryChannelByTheFactorAndTheCompensationUndoesIt) {
    pa_cvolume original;
    pa_cvolume_init(&original);
    original.channels = 2;
    original.values[0] = PA_VOLUME_NORM;
    original.values[1] = pa_sw_volume_from_linear(0.5);
    for (const double factor : {0.2, 0.5, DuckLevel::lowestFactor}) {
        const auto lowered = DuckLevel::lowered(original, factor);
        ASSERT_EQ(lowered.channels, 2);
        for (int channel = 0; channel < 2; ++channel) {
            const double before = pa_sw_volume_to_linear(original.values[channel]);
            const double after = pa_sw_volume_to_linear(lowered.values[channel]);
            EXPECT_NEAR(after / before, factor, factor * 1e-3) << factor;
            EXPECT_NEAR(after / before * DuckLevel::compensation(factor), 1.0, 1e-3) << factor;
        }
    }
}

}  // namespace
}  // namespace tolvex::outsound
