#include "LanguageModels/SmartChunker.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>

#include "Text/CJK.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

constexpr int defaultTokens = 1200;

std::size_t units(std::string_view text) { return text::utf16Length(text); }

// Latin sentence marks with the white space after them, CJK sentence marks with their closing brackets and any
// white space, or a blank line.
const text::Regex& sentenceEnd() {
    static const text::Regex pattern(R"(([.!?…]+[\s\r\n]+|[。！？]+[」』）)]*\s*|\n\n+))");
    return pattern;
}

// The last clause break or white space of a piece, after which no further one follows.
const text::Regex& lastBreak() {
    static const text::Regex pattern(R"(([;,:、，]|\s)[^;,:、，\s]*$)");
    return pattern;
}

// The trimmed text cut after its sentence ends; a full stop right after a digit (a numbered list item) is none.
std::vector<std::string> sentences(std::string_view text) {
    std::vector<std::string> found;
    std::size_t start = 0;
    for (const auto& match : sentenceEnd().allMatches(text)) {
        const bool afterDigit = match.begin() > 0 && text[match.begin() - 1] >= '0' && text[match.begin() - 1] <= '9';
        if (afterDigit) continue;
        found.emplace_back(text.substr(start, match.end() - start));
        start = match.end();
    }
    if (start < text.size() && !text::isBlank(text.substr(start))) found.emplace_back(text.substr(start));
    if (found.empty()) found.emplace_back(text);
    return found;
}

// Where a hard cut of `rest` goes, in bytes: after the last clause break or space within the first maxChars
// units, else at the character that straddles maxChars (never inside a character, never at 0).
std::size_t cutPosition(std::string_view rest, std::size_t maxChars) {
    const auto headEnd = text::utf16OffsetToByteOffset(rest, maxChars);
    if (const auto match = lastBreak().firstMatch(rest, 0, headEnd); match && match->begin() > 0)
        return text::codePointAt(rest, match->begin()).length + match->begin();
    const auto boundaries = text::graphemeBoundaries(rest);
    const auto after = std::upper_bound(boundaries.begin(), boundaries.end(), headEnd);
    const std::size_t start = *std::prev(after);
    if (start > 0) return start;
    return after != boundaries.end() ? *after : rest.size();
}

// A sentence longer than maxChars in pieces of at most maxChars units.
std::vector<std::string> hardCut(std::string_view sentence, std::size_t maxChars) {
    std::vector<std::string> pieces;
    std::string_view rest = sentence;
    while (units(rest) > maxChars) {
        const auto cut = cutPosition(rest, maxChars);
        pieces.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut);
    }
    if (!rest.empty()) pieces.emplace_back(rest);
    return pieces;
}

std::size_t leadingSpaceLength(std::string_view text) { return text.size() - text::trimmedStart(text).size(); }

// Line feeds in a separator: "\r\n" is one line break, so counting line feeds counts both forms.
std::size_t lineBreaks(std::string_view separator) {
    return static_cast<std::size_t>(std::ranges::count(separator, '\n'));
}

bool endsWithCJKSentenceEnd(std::string_view text) {
    for (std::string_view end : {"。", "！", "？", "」", "』", "）", ")"})
        if (text.ends_with(end)) return true;
    return false;
}

}  // namespace

SmartChunker::SmartChunker(int maxTokens, double charsPerToken)
    : maxChars(static_cast<int>(std::floor((maxTokens > 0 ? maxTokens : defaultTokens) * charsPerToken))) {}

std::vector<SmartChunker::Part> SmartChunker::parts(std::string_view input) const {
    const auto text = text::trimmed(input);
    if (text.empty()) return {};
    const auto limit = static_cast<std::size_t>(std::max(maxChars, 0));
    if (units(text) <= limit) return {Part{text, ""}};

    std::vector<std::string> chunks;
    std::string current;
    std::size_t currentUnits = 0;
    for (auto& sentence : sentences(text)) {
        const auto sentenceUnits = units(sentence);
        if (currentUnits + sentenceUnits <= limit) {
            current += sentence;
            currentUnits += sentenceUnits;
            continue;
        }
        chunks.push_back(std::move(current));
        if (sentenceUnits <= limit) {
            current = std::move(sentence);
        } else {
            auto pieces = hardCut(sentence, limit);
            current = std::move(pieces.back());
            pieces.pop_back();
            std::ranges::move(pieces, std::back_inserter(chunks));
        }
        currentUnits = units(current);
    }
    chunks.push_back(std::move(current));

    std::vector<Part> parts;
    for (const auto& chunk : chunks) {
        const auto trimmed = text::trimmed(chunk);
        if (trimmed.empty()) {
            if (!parts.empty()) parts.back().separator += chunk;
            continue;
        }
        const auto leading = leadingSpaceLength(chunk);
        if (!parts.empty()) parts.back().separator += chunk.substr(0, leading);
        parts.push_back({trimmed, chunk.substr(leading + trimmed.size())});
    }
    parts.back().separator.clear();
    return parts;
}

std::vector<std::string> SmartChunker::split(std::string_view text) const {
    std::vector<std::string> texts;
    for (auto& part : parts(text)) texts.push_back(std::move(part.text));
    return texts;
}

std::string SmartChunker::join(const std::vector<std::string>& answers, const std::vector<Part>& parts) {
    static const Part beyondParts{"", " "};
    std::string result;
    for (std::size_t index = 0; index < answers.size(); ++index) {
        const auto answer = text::trimmed(answers[index]);
        if (answer.empty()) continue;
        if (result.empty()) {
            result = answer;
            continue;
        }
        const Part& before = index <= parts.size() ? parts[index - 1] : beyondParts;
        const auto breaks = lineBreaks(before.separator);
        bool space = false;
        if (breaks > 0)
            result.append(std::min<std::size_t>(breaks, 2), '\n');
        else if (!before.separator.empty())
            space = true;
        else
            space = endsWithCJKSentenceEnd(before.text);
        const bool bothCJK = CJK::isCJK(text::codePointBefore(result, result.size()).value) &&
                             CJK::isCJK(text::codePointAt(answer, 0).value);
        if (space && !bothCJK) result += ' ';
        result += answer;
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const SmartChunker::Part& part) {
    return FieldPrinter(out)("text", part.text)("separator", part.separator).done();
}

}  // namespace tolvex
