#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

class LanguageRecognizer;
struct Language;

// The language a source text is written in, when it is one of `languages`: none for fewer than 12 characters after
// trimming, or when the recogniser reads no language there. Only the first few kilobytes are read.
std::optional<std::string> detectedSource(std::string_view source, const std::vector<Language>& languages,
                                          const LanguageRecognizer& recognizer);

}  // namespace tolvex
