/*
 * Samples a book's text and decides its language from the recogniser's guesses, the declared
 * language and the letters found in the sample. The overload for paragraphs builds the sample and
 * passes it to the overload for text. That one brings declared and guessed codes into the same
 * two-letter form, filters the guesses, and then tries the declared language, a clear winner and
 * the short-sample case, in this order. An empty result means undecided.
 */
#include "Books/BookLanguage.hpp"

#include <algorithm>
#include <functional>

#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookLanguage {

namespace {

constexpr std::size_t hypothesesRead = 5;
constexpr double declaredShare = 0.25;
constexpr double winnerShare = 0.72;
constexpr double winnerLead = 0.15;
constexpr std::size_t shortSample = 100;
// A pass goes on while the count is at or below its limit, so 2499 means it stops once 2,500
// characters are reached, or at the end of the book.
constexpr std::size_t firstPassCharacters = 2499;
constexpr std::size_t secondPassCharacters = 3999;
constexpr std::size_t sampleCharacters = 6000;

bool containsAnyOf(std::string_view text, std::u32string_view letters) {
    bool found = false;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        found = found || letters.find(point.value) != std::u32string_view::npos;
    });
    return found;
}

struct Candidate {
    std::string code;
    double conf = 0;
};

// The sample as it grows, with its length in characters: joined at a space, the characters of the parts add up.
class SampleText {
public:
    void append(const std::string& paragraph) {
        if (!text_.empty()) {
            text_ += ' ';
            ++characters_;
        }
        text_ += paragraph;
        // Counted per paragraph as it arrives, so the growing text is not counted anew each time.
        characters_ += text::graphemeCount(paragraph);
    }
    std::size_t characters() const { return characters_; }
    bool empty() const { return text_.empty(); }
    std::string taken() && {
        // Paragraphs are appended whole, so a long one can overshoot the limit; the cut is made
        // here, between graphemes, so no visible character is split. The text may be moved out
        // because this can be called only on an expiring sample.
        return characters_ > sampleCharacters ? text::graphemePrefix(text_, sampleCharacters) : std::move(text_);
    }

private:
    std::string text_;
    std::size_t characters_ = 0;
};

}  // namespace

const std::set<std::string>& supportedCodes() {
    static const std::set<std::string> codes{"en", "ru", "uk", "de", "fr", "es", "it", "pt", "pl", "nl",
                                             "cs", "tr", "ar", "hi", "ja", "ko", "vi", "id", "zh", "he",
                                             "kk", "bg", "be", "sr", "hr", "sk", "ro", "hu", "el", "sv",
                                             "da", "no", "fi", "sl", "th", "fa", "ur", "bn"};
    return codes;
}

std::string normalizeCode(std::string_view identifier) {
    const std::string code = text::trimmed(text::lowercased(identifier));
    if (code.empty() || code == "und" || code == "mul") return {};
    // Leading separators are skipped, so "-en" still gives "en"; a text of separators alone gives
    // nothing.
    const std::size_t first = code.find_first_not_of("-_");
    if (first == std::string::npos) return {};
    const std::size_t end = code.find_first_of("-_", first);
    // The first part is cut to two characters: "zh-hant-tw" gives "zh" and "rus" gives "ru".
    // Whether the result is a supported code is left to the caller.
    return text::graphemePrefix(code.substr(first, end == std::string::npos ? std::string::npos : end - first), 2);
}

std::string sample(const std::vector<BookParagraph>& paragraphs, std::int64_t bodyStart) {
    const std::int64_t count = std::ssize(paragraphs);
    // Must come before the clamp, whose upper bound would otherwise be -1, below its lower one.
    if (count == 0) return {};
    const std::int64_t start = std::clamp<std::int64_t>(bodyStart, 0, count - 1);
    SampleText sampled;
    // Both passes add to the same sample, so the second one's limit covers the text of the first
    // as well.
    const auto appendFrom = [&](std::int64_t from, std::size_t enough) {
        for (std::int64_t at = from; at < count && sampled.characters() <= enough; ++at)
            if (!paragraphs[static_cast<std::size_t>(at)].isHeading)
                sampled.append(paragraphs[static_cast<std::size_t>(at)].text);
    };
    appendFrom(start, firstPassCharacters);
    if (start + 15 < count && sampled.characters() <= secondPassCharacters) {
        // With fewer than 40 paragraphs left the second pass starts 10 further on, else a quarter
        // of the rest: from paragraph 20 of 120 the step is 25, so it starts at 45.
        const std::int64_t step = count - start < 40 ? 10 : (count - start) / 4;
        appendFrom(std::min(start + step, count - 1), secondPassCharacters);
    }
    // Reached when no text but headings was found from the start on. The fallback reads from the
    // beginning of the book, not from the body start.
    if (sampled.empty()) {
        for (std::int64_t at = 0; at < std::min<std::int64_t>(count, 10); ++at)
            sampled.append(paragraphs[static_cast<std::size_t>(at)].text);
    }
    return std::move(sampled).taken();
}

std::string detect(std::string_view sample, std::string_view metadataLanguage, const LanguageRecognizer& recognizer) {
    std::string declared = normalizeCode(metadataLanguage);
    // An unsupported declaration is treated as none, so it cannot be returned below.
    if (!supportedCodes().contains(declared)) declared.clear();
    const bool kazakh = containsAnyOf(sample, U"әғқңөұүһӘҒҚҢӨҰҮҺ");
    // Letters such as "ы" rule Ukrainian out unless letters such as "ї" occur too; a sample with
    // neither kind leaves it open.
    const bool ukrainianAllowed = !containsAnyOf(sample, U"ёыэъЁЫЭЪ") || containsAnyOf(sample, U"єіїґЄІЇҐ");

    std::vector<LanguageHypothesis> hypotheses = recognizer.hypotheses(sample);
    // Cut before the filter, so a guess that is dropped below is not replaced by a sixth.
    if (hypotheses.size() > hypothesesRead) hypotheses.resize(hypothesesRead);
    std::vector<Candidate> candidates;
    for (const LanguageHypothesis& hypothesis : hypotheses) {
        std::string code = normalizeCode(hypothesis.code);
        if (!supportedCodes().contains(code) || (code == "kk" && !kazakh) || (code == "uk" && !ukrainianAllowed))
            continue;
        candidates.push_back({std::move(code), hypothesis.probability});
    }
    // The tests below read the first two entries as best and second best. Equal probabilities keep
    // the recogniser's order.
    std::ranges::stable_sort(candidates, std::ranges::greater{}, &Candidate::conf);

    if (!declared.empty()) {
        const auto backing = std::ranges::find(candidates, declared, &Candidate::code);
        // The declared language needs only modest backing and need not lead: declared "de" at 0.30
        // wins over "nl" at 0.70.
        if (backing != candidates.end() && backing->conf >= declaredShare) return declared;
    }
    // The lead is measured against the next candidate that passed the filter; a lone candidate
    // needs none. 0.70 against 0.10 still fails, as the share is below 0.72.
    if (!candidates.empty() && candidates[0].conf >= winnerShare &&
        (candidates.size() < 2 || candidates[0].conf - candidates[1].conf >= winnerLead))
        return candidates[0].code;
    // A short sample, even an empty one, is weak evidence against the declaration, so that is
    // taken without any backing.
    if (!declared.empty() && text::graphemeCount(sample) < shortSample) return declared;
    return {};
}

std::string detect(const std::vector<BookParagraph>& paragraphs, std::int64_t bodyStart,
                   std::string_view metadataLanguage, const LanguageRecognizer& recognizer) {
    return detect(sample(paragraphs, bodyStart), metadataLanguage, recognizer);
}

}  // namespace tolvex::BookLanguage
