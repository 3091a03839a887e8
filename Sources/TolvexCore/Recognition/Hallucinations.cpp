/*
 * Flags recognised phrases that consist of nothing but stock sign-offs, subtitle credits or
 * punctuation, by trimming the phrase and trying a shared list of compiled patterns on it.
 */
#include "Recognition/Hallucinations.hpp"

#include <algorithm>

#include "Text/JSCompat.hpp"

namespace tolvex {

// Each pattern is anchored at both ends, so a lone "you" matches but "you know" doesn't; a new
// pattern without anchors would discard real speech that merely contains it. The third one repeats
// its group, which catches several sign-offs in a row.
const std::vector<text::Regex>& hallucinations() {
    static const std::vector<text::Regex> patterns{
        JSCompat::regex("^(продолжение следует|спасибо за просмотр|подписывайтесь на канал|"
                        "субтитры (сделал|создавал|подготовил).*|редактор субтитров.*)[.!…]*$",
                        true),
        JSCompat::regex("^(thank you( so much)? for watching|thanks for watching|please subscribe|subtitles by.*|you)"
                        "[.!…]*$",
                        true),
        JSCompat::regex("^((we('ll| will) be (right )?back( (in|with|for) the next (video|episode))?|"
                        "(i('ll| will)|we('ll| will))? ?see you( guys| all)? in the next (video|episode)|"
                        "(мы )?(вернёмся|вернемся) (к следующему|в следующем) видео|"
                        "(увидимся|до встречи|до скорой встречи) в следующем видео)[.!…]*\\s*)+$",
                        true),
        JSCompat::regex("^(дякую за перегляд|субтитри.*)[.!…]*$", true),
        JSCompat::regex("^(dziękuję za uwagę|napisy.*)[.!…]*$", true),
        JSCompat::regex("^[.…!?\\s\\-]*$"),
    };
    return patterns;
}

bool isLikelyHallucination(std::string_view text) {
    const auto trimmed = JSCompat::trim(text);
    if (trimmed.empty()) return true;
    const auto& patterns = hallucinations();
    // One match is enough, and the search stops there.
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const text::Regex& pattern) { return pattern.search(trimmed); });
}

}  // namespace tolvex
