/*
 * Converts linear duck factors to and from the sound server's own volume steps.
 */
#include "outsound/DuckLevel.hpp"

#include <algorithm>

namespace tolvex::outsound::DuckLevel {

namespace {

constexpr float noDuckingFrom = 0.995f;

}  // namespace

std::optional<double> factor(bool enabled, float volume) {
    const float level = std::clamp(volume, 0.0f, 1.0f);
    if (!enabled || !(level < noDuckingFrom)) return std::nullopt;
    return std::max<double>(level, lowestFactor);
}

pa_cvolume lowered(const pa_cvolume& original, double factor) {
    pa_cvolume result;
    pa_sw_cvolume_multiply_scalar(&result, &original, pa_sw_volume_from_linear(factor));
    return result;
}

// The factor takes the same round trip through the server's whole-number volume steps as in
// lowered(), so its rounding is undone too.
double compensation(double factor) { return 1.0 / pa_sw_volume_to_linear(pa_sw_volume_from_linear(factor)); }

}  // namespace tolvex::outsound::DuckLevel
