#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Text/RawValue.hpp"

namespace tolvex {

// The groups that process usage is reported in: the app itself (and every process not placed elsewhere), the
// recognition servers and the voice-activity scan, the language-model server, the speech server synthesising
// speech, the speech server in watermark-only mode, and the small helpers.
enum class UsagePart { app, whisper, llm, tts, voiceMark, helpers };

// "app", "whisper", "llm", "tts", "voiceMark", "helpers".
std::string_view rawValue(UsagePart part);

namespace UsageParts {

inline constexpr std::array<UsagePart, 6> allCases{UsagePart::app, UsagePart::whisper,   UsagePart::llm,
                                                   UsagePart::tts, UsagePart::voiceMark, UsagePart::helpers};

// Exactly one of the raw values; anything else gives none.
std::optional<UsagePart> fromRawValue(std::string_view raw);

// The part of a process, from its executable path and its argument text (every argument followed by a space).
// A "soloexec" launcher counts as the server it started.
UsagePart of(std::string_view path, std::string_view arguments);

}  // namespace UsageParts

}  // namespace tolvex
