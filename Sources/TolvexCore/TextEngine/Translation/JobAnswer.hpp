#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

struct TranslationRequest;

// What the grammar and translation jobs make of a model's answer before they hand it on. Pure functions; any thread
// may call them.
namespace JobAnswer {

// A finished answer shows a loop with fewer copies than a growing one, whose stream is stopped on a guess.
inline constexpr int loopCopies = 5;

// The answer without the wrappers a model puts around it (reasoning, a preface line ending in a colon, fences,
// labels, quotation marks) and with a run that repeats one unit at its end cut to one copy, unless the source
// itself ends in such a run. An answer with nothing to take away comes back as it is, white space and all.
std::string cleaned(std::string_view answer, std::string_view source);

// Whether a translation only gives its source back: the two are the same text once white space is evened out,
// and the source is surely in a language among `codes` other than the target.
bool isUntranslated(std::string_view answer, const TranslationRequest& request, const std::vector<std::string>& codes);

}  // namespace JobAnswer

}  // namespace tolvex
