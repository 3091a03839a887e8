#include "SpeechOutput/SupertonicText.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "Text/CJK.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"

namespace tolvex::SupertonicText {

namespace {

// White space after ".", "!" or "?", except after a common abbreviation or an initial.
const text::Regex& sentenceBreak() {
    static const text::Regex pattern(
        R"((?<!Mr\.)(?<!Mrs\.)(?<!Ms\.)(?<!Dr\.)(?<!Prof\.)(?<!Sr\.)(?<!Jr\.)(?<!etc\.)(?<!vs\.)(?<!Inc\.))"
        R"((?<!Ltd\.)(?<!St\.)(?<!\b[A-Z]\.)(?<=[.!?])\s+)");
    return pattern;
}

// Applied in this order by prepare().
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> replacements{{
    {"\u2013", "-"},
    {"\u2014", "-"},
    {"_", " "},
    {"\u201C", "\""},
    {"\u201D", "\""},
    {"\u2018", "'"},
    {"\u2019", "'"},
    {"`", "'"},
    {"[", " "},
    {"]", " "},
    {"|", " "},
    {"/", " "},
    {"#", " "},
    {"\u2192", " "},
    {"\u2190", " "},
    {"@", " at "},
    {"e.g.,", "for example, "},
    {"i.e.,", "that is, "},
}};

// Emoji, dingbats, flags and other pictographs.
constexpr std::array<std::pair<char32_t, char32_t>, 8> droppedScalars{{
    {0x2600, 0x26FF},
    {0x2700, 0x27BF},
    {0x1F1E6, 0x1F1FF},
    {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF},
    {0x1F700, 0x1F7FF},
    {0x1F800, 0x1F9FF},
    {0x1FA00, 0x1FAFF},
}};

// A chunk that ends in one of these needs no full stop.
constexpr std::u32string_view closingMarks = U".!?;:,'\")]}\u3002\u300D\u300F\u3011\u3009\u300B\u203A\u00BB";

void replaceEvery(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// NFKD without the dropped scalars.
std::string decomposed(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const icu::UnicodeString normal = U_SUCCESS(status) ? nfkd->normalize(source, status) : source;
    icu::UnicodeString kept;
    for (int32_t at = 0; at < normal.length(); at = normal.moveIndex32(at, 1)) {
        const auto scalar = static_cast<char32_t>(normal.char32At(at));
        const bool dropped = std::any_of(droppedScalars.begin(), droppedScalars.end(), [&](const auto& range) {
            return scalar >= range.first && scalar <= range.second;
        });
        if (!dropped) kept.append(static_cast<UChar32>(scalar));
    }
    std::string out;
    kept.toUTF8String(out);
    return out;
}

// The sentences of one paragraph, in order, none empty.
std::vector<std::string> sentences(std::string_view paragraph) {
    static const text::Regex cjkEnd(R"(([。！？][」』）)]*)\s*(?=\S))");
    const auto marked = cjkEnd.replaceAll(paragraph, "$1\x01");
    std::vector<std::string> found;
    for (const auto& piece : sentenceBreak().split(marked)) {
        for (std::size_t start = 0; start <= piece.size();) {
            const auto end = std::min(piece.find('\x01', start), piece.size());
            if (end > start) found.push_back(piece.substr(start, end - start));
            start = end + 1;
        }
    }
    return found;
}

float rms(const float* frame, std::size_t length) {
    double sum = 0;
    for (std::size_t k = 0; k < length; ++k) sum += static_cast<double>(frame[k]) * frame[k];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(length)));
}

// A single-precision dot product over eight running sums, which the compiler turns into vector instructions.
float dot(const float* a, const float* b, std::size_t length) {
    std::array<float, 8> sums{};
    std::size_t k = 0;
    for (; k + 8 <= length; k += 8)
        for (std::size_t lane = 0; lane < 8; ++lane) sums[lane] += a[k + lane] * b[k + lane];
    float total = 0;
    for (float sum : sums) total += sum;
    for (; k < length; ++k) total += a[k] * b[k];
    return total;
}

}  // namespace

std::vector<std::string> chunks(std::string_view text, std::string_view lang) {
    const std::size_t limit = lang == "ko" || lang == "ja" ? 120 : 300;
    static const text::Regex paragraphBreak(R"(\n\s*\n+)");
    std::vector<std::string> found;
    for (const auto& raw : paragraphBreak.split(text::trimmed(text))) {
        const auto paragraph = text::trimmed(raw);
        if (paragraph.empty()) continue;
        std::string current;
        for (const auto& sentence : sentences(paragraph)) {
            if (text::graphemeCount(current) + 1 + text::graphemeCount(sentence) > limit) {
                if (!current.empty()) found.push_back(std::move(current));
                current = sentence;
            } else {
                current = CJK::join({current, sentence});
            }
        }
        if (!current.empty()) found.push_back(std::move(current));
    }
    return found;
}

std::string prepare(std::string_view chunk, std::string_view lang) {
    auto text = decomposed(chunk);
    for (const auto& [from, to] : replacements) replaceEvery(text, from, to);
    replaceEvery(text, "\u00A9", "");
    replaceEvery(text, "\\", "");
    static const text::Regex spaceBeforeMark(R"( ([,.!?;:']))");
    text = spaceBeforeMark.replaceAll(text, "$1");
    for (std::string_view pair : {"\"\"", "''"})
        while (text.find(pair) != std::string::npos) replaceEvery(text, pair, pair.substr(1));
    static const text::Regex whiteSpace(R"(\s+)");
    text = std::string(text::trimmedSpacesAndTabs(whiteSpace.replaceAll(text, " ")));
    if (text.empty() || closingMarks.find(text::codePointBefore(text, text.size()).value) == std::u32string_view::npos)
        text += ".";
    return "<" + std::string(lang) + ">" + text + "</" + std::string(lang) + ">";
}

std::vector<float> trimSilence(std::vector<float> samples, int rate, double lead, double tail) {
    const std::size_t n = samples.size();
    const std::size_t frame = rate < 100 ? 1 : static_cast<std::size_t>(rate / 100);
    if (n < 4 * frame) return samples;

    std::vector<float> levels(n / frame);
    for (std::size_t k = 0; k < levels.size(); ++k) levels[k] = rms(samples.data() + k * frame, frame);
    const float loudest = *std::max_element(levels.begin(), levels.end());
    if (!(loudest > 0)) return samples;
    const float threshold = loudest * 0.0056f;
    const auto loud = [&](float level) { return level > threshold; };
    const auto first = static_cast<std::size_t>(std::find_if(levels.begin(), levels.end(), loud) - levels.begin());
    const auto pastLast = static_cast<std::size_t>(levels.rend() - std::find_if(levels.rbegin(), levels.rend(), loud));

    const auto leadSamples = static_cast<std::int64_t>(lead * rate);
    const auto tailSamples = static_cast<std::int64_t>(tail * rate);
    const auto start = std::max<std::int64_t>(0, static_cast<std::int64_t>(first * frame) - leadSamples);
    const auto end =
        std::min<std::int64_t>(static_cast<std::int64_t>(n), static_cast<std::int64_t>(pastLast * frame) + tailSamples);
    if (start >= end) return samples;

    // Cut in place: the input is ours, and speech of several minutes need not be copied.
    samples.erase(samples.begin() + end, samples.end());
    samples.erase(samples.begin(), samples.begin() + start);
    const std::size_t length = samples.size();
    const std::size_t fade =
        rate >= 200 ? std::min<std::size_t>(static_cast<std::size_t>(rate / 200), length / 2) : (length >= 2 ? 1 : 0);
    for (std::size_t k = 0; k < fade; ++k) {
        const float gain = static_cast<float>(k) / static_cast<float>(fade);
        samples[k] *= gain;
        samples[length - 1 - k] *= gain;
    }
    return samples;
}

std::vector<float> timeStretch(std::vector<float> samples, double rate, int sampleRate) {
    const double speed = rate <= 0.5 ? 0.5 : (rate > 2.5 ? 2.5 : rate);
    const bool lowRate = static_cast<std::int64_t>(sampleRate) * 1200 < 768'000;
    const std::int64_t frame = lowRate ? 16 : static_cast<std::int64_t>(sampleRate) * 1200 / 48'000;
    const std::int64_t radius = lowRate ? 8 : sampleRate / 80;
    const auto n = static_cast<std::int64_t>(samples.size());
    if (std::abs(speed - 1) < 0.02 || 2 * frame >= n) return samples;

    const std::int64_t hop = frame / 2;
    const std::int64_t overlap = frame - hop;
    const double analysisHop = speed * static_cast<double>(hop);
    const float* x = samples.data();
    std::vector<float> y(static_cast<std::size_t>(std::floor(static_cast<double>(n) / speed) + 4 * frame), 0.0f);
    std::copy(x, x + frame, y.begin());

    double position = 0;
    std::int64_t at = hop;
    std::int64_t last = 0;
    while (at + frame <= static_cast<std::int64_t>(y.size())) {
        position += analysisHop;
        auto source = static_cast<std::int64_t>(std::llround(position));
        if (source + frame >= n) break;
        const std::int64_t lo = std::max<std::int64_t>(0, source - radius);
        const std::int64_t hi = std::min(n - frame, source + radius);
        if (hi >= lo) {
            float best = dot(y.data() + at, x + lo, static_cast<std::size_t>(overlap));
            source = lo;
            for (std::int64_t candidate = lo + 2; candidate <= hi; candidate += 2) {
                const float score = dot(y.data() + at, x + candidate, static_cast<std::size_t>(overlap));
                if (score > best) best = score, source = candidate;
            }
        }
        for (std::int64_t k = 0; k < overlap; ++k) {
            const float weight = static_cast<float>(k) / static_cast<float>(overlap);
            y[at + k] = weight * x[source + k] + (1 - weight) * y[at + k];
        }
        std::copy(x + source + overlap, x + source + frame, y.begin() + at + overlap);
        last = at;
        at += hop;
    }
    y.resize(static_cast<std::size_t>(last + frame));
    return y;
}

}  // namespace tolvex::SupertonicText
