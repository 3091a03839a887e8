#pragma once

#include <optional>
#include <string_view>

#include "Settings/SettingsStore.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

// The welcome flow's steps, in their order.
enum class WelcomeStep { mode = 0, languages = 1, models = 2, finish = 3 };

// How the user wants to work: everything on this computer, in the cloud, or both.
enum class WelcomeMode { local, online, hybrid };

inline constexpr WelcomeStep welcomeSteps[] = {WelcomeStep::mode, WelcomeStep::languages, WelcomeStep::models,
                                               WelcomeStep::finish};
inline constexpr WelcomeMode welcomeModes[] = {WelcomeMode::local, WelcomeMode::online, WelcomeMode::hybrid};

std::string_view rawValue(WelcomeMode mode);
// "mode", "languages", "models", "finish".
std::string_view rawValue(WelcomeStep step);
// The mode of exactly its raw value ("local", "online", "hybrid"); none for any other text.
std::optional<WelcomeMode> welcomeModeOf(std::string_view text);

namespace WelcomeModes {

// The settings a mode implies. Local: every provider on this computer. Online: translation, the assistant, dictation
// clean-up and the interpreter in the cloud, and without the local recogniser (neither kept nor installed) dictation
// too. Hybrid: every provider on this computer but dictation's recogniser, which stays as it is.
SettingsMap speechSettings(WelcomeMode mode, bool wantWhisper, bool whisperInstalled);

}  // namespace WelcomeModes

}  // namespace tolvex
