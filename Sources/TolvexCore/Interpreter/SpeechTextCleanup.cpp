#include "Interpreter/SpeechTextCleanup.hpp"

#include "Interpreter/Patterns.hpp"
#include "Text/JSCompat.hpp"

namespace tolvex::Interpreter {

namespace {

std::string withEachMatchAs(std::string_view text, const text::Regex& pattern, const std::string& replacement) {
    return JSCompat::replace(text, pattern, true, [&](const JSCompat::Match&) { return replacement; });
}

std::string withEachMatchAsGroup1(std::string_view text, const text::Regex& pattern) {
    return JSCompat::replace(text, pattern, true, [](const JSCompat::Match& match) { return match.group(1); });
}

}  // namespace

std::string cleanTextForTts(std::string_view text) {
    if (text.empty()) return {};
    // Each step works on what the one before left, so the order matters: quotes go before the single quotes are
    // judged at word edges, and dashes become commas before doubled commas are merged.
    std::string cleaned = withEachMatchAs(text, Patterns::ttsEscapes(), " ");
    cleaned = withEachMatchAs(cleaned, Patterns::ttsEscapedQuotes(), " ");
    cleaned = withEachMatchAs(cleaned, Patterns::ttsQuotes(), "");
    cleaned = withEachMatchAsGroup1(cleaned, Patterns::ttsSingleQuotes());
    cleaned = withEachMatchAs(cleaned, Patterns::ttsSymbols(), " ");
    cleaned = withEachMatchAs(cleaned, Patterns::ttsDash(), ", ");
    cleaned = withEachMatchAs(cleaned, Patterns::ttsCommas(), ",");
    cleaned = withEachMatchAsGroup1(cleaned, Patterns::ttsSpaceBeforePunct());
    cleaned = withEachMatchAs(cleaned, Patterns::spaces(), " ");
    return JSCompat::trim(cleaned);
}

}  // namespace tolvex::Interpreter
