#pragma once

#include <limits>

#include "Settings/SettingsKeys.hpp"
#include "Settings/SettingsNumber.hpp"

namespace tolvex {

// The stored numbers, each once with its reading of a value that does not count and its range (see NumberSetting).
// The readers are SettingsStore::number and ::integer and SettingsDraft's; scripts/settings-readers refuses any
// other reading of these keys.
namespace SettingsKeys {

// The opacities the settings offer; below them the panel and the card would be hard to see.
inline constexpr NumberSetting cardOpacity{"cardOpacity", 1.0, 0.3, 1};
inline constexpr NumberSetting historyDays{"historyDays", 30, 1, 365};
inline constexpr NumberSetting hudOpacity{"hudOpacity", 0.95, 0.3, 1};
inline constexpr NumberSetting interpreterDuckVolume{"interpreterDuckVolume", 0.2, 0, 1};
inline constexpr NumberSetting interpreterFontSize{"interpreterFontSize", 18, 13, 34};
inline constexpr NumberSetting interpreterPauseMs{"interpreterPauseMs", 600, 0, std::numeric_limits<double>::infinity(),
                                                  true};
inline constexpr NumberSetting interpreterTtsGapMs{"interpreterTtsGapMs", 250, 0, 2000};
// 0 (or anything at or below it) is Auto: the interpreter adapts the tempo; the voice's range holds a fixed one.
inline constexpr NumberSetting interpreterTtsRate{"interpreterTtsRate", 0, 0};
inline constexpr NumberSetting interpreterTtsSteps{"interpreterTtsSteps", 8, 2, 12, true};
inline constexpr NumberSetting quickHeight{"quickHeight", 290};  // the quick panel's size; the screen holds it
inline constexpr NumberSetting quickWidth{"quickWidth", 520};
inline constexpr NumberSetting teleprompterFontSize{"teleprompterFontSize", 28, 16, 56};
inline constexpr NumberSetting teleprompterOpacity{"teleprompterOpacity", 0.85, 0, 1};
// When the last update offer was made, in seconds since the epoch; never without one.
inline constexpr NumberSetting updateOfferedAt{"updateOfferedAt", -std::numeric_limits<double>::infinity()};
// Minutes a local model stays loaded while unused.
inline constexpr double idleLeast = double(SettingsNumber::idleMinutes.lower);
inline constexpr double idleMost = double(SettingsNumber::idleMinutes.upper);
inline constexpr NumberSetting localLlmIdleMinutes{"localLlmIdleMinutes", 10, idleLeast, idleMost};
inline constexpr NumberSetting supertonicIdleMinutes{"supertonicIdleMinutes", 10, idleLeast, idleMost};
inline constexpr NumberSetting whisperIdleMinutes{"whisperIdleMinutes", 10, idleLeast, idleMost};

}  // namespace SettingsKeys

}  // namespace tolvex
