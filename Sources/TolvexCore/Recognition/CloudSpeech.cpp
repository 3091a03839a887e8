/*
 * Prepares recordings for cloud speech recognition and reads what comes back. Detector output
 * parsed by segments() tells cut() which stretches to keep, parts() divides long audio, and body()
 * or languageBody() wraps samples as JSON. On the way back, answerDetail() drops segments that
 * look invented over silence and averages the confidence of the rest, while languageAnswer() reads
 * a language decision. The parsers answer with an empty optional on malformed input instead of
 * throwing. Apart from warm(), which sends one request to open a connection, the functions leave
 * sending, waiting and retrying to the caller and supply only the timings and the retry rule.
 */
#include "Recognition/CloudSpeech.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string_view>

#include "Concurrency/Errors.hpp"
#include "Localization/ModelError.hpp"
#include "Net/AuthHeaders.hpp"
#include "Net/HTTP.hpp"
#include "Net/NetworkErrors.hpp"
#include "Net/UrlParts.hpp"
#include "Recognition/DictationTerms.hpp"
#include "Recognition/DictationText.hpp"
#include "Recognition/FLAC.hpp"
#include "Recognition/Hallucinations.hpp"
#include "Recognition/WhisperServer.hpp"
#include "Text/Base64.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Trim.hpp"

namespace tolvex::CloudSpeech {

namespace {

using json = nlohmann::json;

constexpr double maxSegmentEnd = 1'000'000;
constexpr double warmTimeout = 5;
constexpr double partSearchSeconds = 6.0;

// Short replies that recognisers put on silence or music, in the languages the interpreter hears most.
const text::Regex& filler() {
    // Compiled once, on first use. The anchors make the whole text match, with only trailing
    // spaces and punctuation allowed: "okay..." is filler, "okay then" is not.
    static const text::Regex pattern = JSCompat::regex(
        "^(thank you( so much| very much)?|thanks|bye(-bye)?|goodbye|right|okay|ok|yeah|yes|so|oh|hmm+|uh+|um+|you|"
        "спасибо( большое)?|пока|верно|да|так|угу|ага|хорошо|ну|дякую|бувай|так|dziękuję|cześć|tak|danke|tschüss|"
        "merci|gracias|grazie|obrigad[oa])[\\s.!?…,]*$",
        true);
    return pattern;
}

// The lines of a text split at every kind of line break, empty lines left out.
std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Drops empty pieces, so a carriage return followed by a line feed does not produce an extra
    // line, and neither does a final line break.
    const auto close = [&](std::size_t end) {
        if (end > start) lines.push_back(text.substr(start, end - start));
    };
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        if (!text::isNewline(point.value)) return;
        close(point.offset);
        start = point.offset + point.length;
    });
    close(text.size());
    return lines;
}

// Accepts [start, end] or [start, end, probability] with times in seconds. A missing or
// non-numeric probability counts as 1.0, so such a segment passes any threshold up to 1, whereas a
// bad time rejects the entry.
std::optional<Segment> segmentOf(const json& entry) {
    if (!entry.is_array() || entry.size() < 2 || entry.size() > 3) return std::nullopt;
    if (!entry[0].is_number() || !entry[1].is_number()) return std::nullopt;
    const double start = entry[0].get<double>();
    const double end = entry[1].get<double>();
    if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || start >= end || end > maxSegmentEnd)
        return std::nullopt;
    double probability = entry.size() == 3 && entry[2].is_number() ? entry[2].get<double>() : 1.0;
    if (!std::isfinite(probability)) probability = 1.0;
    return Segment{start, end, probability};
}

// A sample index for a time, rounded and kept within the recording.
std::size_t indexAt(double seconds, int rate, std::size_t count) {
    // The clamp lets a segment run slightly past the recording: at 16000 samples a second, 1.00004
    // s rounds to 16001, which becomes 16000 when only 16000 samples exist. cut() relies on this
    // to keep its iterators in range.
    const double index = std::round(seconds * rate);
    return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(count)));
}

json audioOf(const std::vector<float>& samples) {
    // Falls back to WAV when the FLAC encoder gives no result, so the request has audio either
    // way; the format field has to match the bytes sent.
    if (const auto flac = FLAC::encode(samples, Dictation::sampleRate)) {
        const std::string_view bytes(reinterpret_cast<const char*>(flac->data()), flac->size());
        return {{"data", text::encodeBase64(bytes)}, {"format", "flac"}};
    }
    return {{"data", text::encodeBase64(Dictation::encodeWav(samples, Dictation::sampleRate))}, {"format", "wav"}};
}

// A missing key and a value of the wrong type both give none, so callers need no separate type
// check. The argument must be a JSON object.
std::optional<double> numberAt(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

std::optional<std::string> textAt(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// A segment the service marks as probable silence whose text is blank, a filler or a known made-up phrase.
bool madeUp(const json& segment) {
    const auto noSpeech = numberAt(segment, "noSpeech");
    const auto logprob = numberAt(segment, "logprob");
    // Both scores must be present and strictly past their thresholds. A segment with noSpeech 0.9
    // and logprob -0.5 is kept whatever it says, because the recogniser was fairly sure of the
    // words.
    if (!noSpeech || !logprob || !(*noSpeech > 0.6 && *logprob < -1.0)) return false;
    const auto text = textAt(segment, "text");
    return text && madeUpOnMusic(*text);
}

}  // namespace

// Grows with the length of the audio: 30 s of sound allows 30 * 0.4 + 10 = 22 s.
double timeout(std::size_t samples, int rate) { return static_cast<double>(samples) / rate * 0.4 + 10; }

double hedgeDelay(std::size_t samples, int rate) { return static_cast<double>(samples) / rate * 0.12 + 4.5; }

double hedgeDelay(std::size_t samples, ModelFeature feature, int rate) {
    if (feature == ModelFeature::dictation) return static_cast<double>(samples) / rate * 0.06 + 2.2;
    return hedgeDelay(samples, rate);
}

// Zero for dictation means that cut() drops nothing for a low score there, so quiet speech is not
// lost.
double minSpeechProbabilityOf(ModelFeature feature) {
    return feature == ModelFeature::dictation ? 0 : minSpeechProbability;
}

// Does nothing without a pass or with an address that is not a web address. Blocks for the
// request, and the answer is discarded.
void warm(std::stop_token stop) {
    const auto pass = CloudAccess::pass();
    if (pass.empty()) return;
    const auto url = CloudAccess::url() + "/models";
    if (!UrlParts::isWebAddress(url)) return;
    const HttpRequest request{.url = url,
                              .method = "GET",
                              .headers = authHeaders(pass, url),
                              .body = {},
                              .timeout = std::chrono::duration<double>(warmTimeout)};
    try {
        HTTP::shared().data(request, std::move(stop));
    } catch (const std::exception&) {
        // Only the open connection matters.
    }
}

// Only dictation sets padding and silence lengths; for other features the detector is left to its
// own settings.
std::vector<std::string> vadArgs(const std::string& model, ModelFeature feature) {
    if (feature != ModelFeature::dictation) return {model};
    return {model, "--pad-ms", std::to_string(Dictation::vadPadMs), "--silence-ms",
            std::to_string(Dictation::vadSilenceMs)};
}

// Reads only the last non-empty line, so log lines printed before the result do no harm. One bad
// entry rejects the whole list, since skipping it would silently lose speech. An empty list is a
// valid result, distinct from none: it means that no speech was found.
std::optional<std::vector<Segment>> segments(std::string_view output) {
    const auto lines = nonEmptyLines(output);
    if (lines.empty()) return std::nullopt;
    const auto parsed = json::parse(lines.back(), nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    const auto list = parsed.find("segments");
    if (list == parsed.end() || !list->is_array()) return std::nullopt;
    std::vector<Segment> result;
    for (const auto& entry : *list) {
        const auto segment = segmentOf(entry);
        if (!segment) return std::nullopt;
        result.push_back(*segment);
    }
    return result;
}

std::optional<std::vector<float>> cut(Dictation::Samples samples, const std::vector<Segment>& segments, int rate,
                                      double minProbability) {
    // Sorted by start because the loop below only moves forward through the recording.
    auto ordered = segments;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Segment& a, const Segment& b) { return a.start < b.start; });
    const std::size_t gap = static_cast<std::size_t>(gapSeconds * rate);
    std::vector<float> voiced;
    std::size_t last = 0;
    for (const auto& segment : ordered) {
        if (segment.probability < minProbability) continue;
        // Starting no earlier than the end of the last copied stretch keeps overlapping segments
        // from repeating audio. At 16000 samples a second, segments 1 to 3 s and 2 to 4 s copy
        // samples 16000 to 48000 and then 48000 to 64000. A segment lying wholly inside an earlier
        // one is skipped.
        const auto from = std::max(last, indexAt(segment.start, rate, samples.size()));
        const auto to = indexAt(segment.end, rate, samples.size());
        if (from >= to) continue;
        // Silence goes only between stretches, so the result neither begins nor ends with an added
        // gap.
        if (!voiced.empty()) voiced.insert(voiced.end(), gap, 0.0f);
        voiced.insert(voiced.end(), samples.begin() + static_cast<std::ptrdiff_t>(from),
                      samples.begin() + static_cast<std::ptrdiff_t>(to));
        last = to;
    }
    // Less than a tenth of a second, 1600 samples at a rate of 16000, counts as no speech. The
    // inserted gaps count towards this length.
    if (voiced.size() < static_cast<std::size_t>(rate / 10)) return std::nullopt;
    return voiced;
}

// The parts follow one another without overlap or loss, so joining them gives back the input. An
// empty recording still gives one empty part.
std::vector<std::vector<float>> parts(Dictation::Samples samples, int rate) {
    const auto limit = static_cast<std::size_t>(rate * maxSeconds);
    const auto oneSecond = static_cast<std::size_t>(rate);
    std::vector<std::vector<float>> result;
    auto rest = samples;
    while (rest.size() > limit) {
        const auto window = rest.first(limit);
        // Taking at least one second guarantees that the loop advances even if the quiet point
        // lies at the very start of the window. The last part may be shorter than that.
        const auto length = std::max(Dictation::quietCut(window, partSearchSeconds, rate), oneSecond);
        result.emplace_back(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(length));
        rest = rest.subspan(length);
    }
    // Audio no longer than the limit is one part, whole.
    if (!rest.empty() || result.empty()) result.emplace_back(rest.begin(), rest.end());
    return result;
}

// An absent, empty or "auto" language is left out of the request, as is an empty term list.
json body(const std::vector<float>& samples, const std::optional<std::string>& language) {
    json result{{"input_audio", audioOf(samples)}};
    if (language && !language->empty() && *language != "auto") result["language"] = *language;
    if (auto terms = DictationTerms::forWhisper(); !terms.empty()) result["terms"] = std::move(terms);
    return result;
}

// The allow_other key is sent only when it is true.
json languageBody(const std::vector<float>& samples, const std::vector<std::string>& languages, bool allowOther) {
    json result{{"input_audio", audioOf(samples)}, {"languages", languages}};
    if (allowOther) result["allow_other"] = true;
    return result;
}

// Only the text is required. An unknown language code is discarded without failing the answer.
std::optional<AnswerDetail> answerDetail(std::string_view bytes) {
    const auto parsed = json::parse(bytes, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    auto text = textAt(parsed, "text");
    if (!text) return std::nullopt;
    AnswerDetail detail;
    if (auto language = textAt(parsed, "language"); language && WhisperLanguages::names().contains(*language))
        detail.language = std::move(language);

    const auto list = parsed.find("segments");
    // Filtering needs a non-empty list made up entirely of objects. Otherwise the service's text
    // is used as it stands and avgLogprob stays unset.
    const bool filtered = list != parsed.end() && list->is_array() && !list->empty() &&
                          std::all_of(list->begin(), list->end(), [](const json& entry) { return entry.is_object(); });
    if (filtered) {
        std::vector<json> kept;
        for (const auto& segment : *list) {
            if (madeUp(segment))
                detail.dropped.emplace_back(text::trimmedSpacesAndTabs(segment["text"].get_ref<const std::string&>()));
            else
                kept.push_back(segment);
        }
        // The text is rebuilt only when something was dropped, which preserves the service's own
        // joining in the usual case. With " Hello" kept and "Thank you." dropped, it becomes "
        // Hello" before cleaning. If every segment is dropped, the text is empty and there is no
        // mean.
        if (!detail.dropped.empty()) {
            text->clear();
            for (const auto& segment : kept) *text += textAt(segment, "text").value_or("");
        }
        detail.avgLogprob = meanLogprob(kept);
    }
    detail.text = Dictation::cleanTranscript(*text);
    return detail;
}

std::optional<std::pair<std::string, std::optional<std::string>>> answer(std::string_view bytes) {
    auto detail = answerDetail(bytes);
    if (!detail) return std::nullopt;
    return std::pair{std::move(detail->text), std::move(detail->language)};
}

// The language is trimmed and lowercased, and must not be blank after that. A probability that is
// not a number from 0 to 1 is skipped alone, leaving the others in place; the values are not
// scaled to add up to 1.
std::optional<CloudLanguageDecision> languageAnswer(std::string_view bytes) {
    // In the order written, so that of two codes that differ only in case the later one counts.
    const auto parsed = nlohmann::ordered_json::parse(bytes, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    const auto language = parsed.find("language");
    if (language == parsed.end() || !language->is_string()) return std::nullopt;
    CloudLanguageDecision decision{text::lowercased(text::trimmed(language->get_ref<const std::string&>())), {}};
    if (decision.language.empty()) return std::nullopt;
    const auto probabilities = parsed.find("probabilities");
    if (probabilities != parsed.end() && probabilities->is_object()) {
        for (const auto& [code, value] : probabilities->items()) {
            if (!value.is_number()) continue;
            const double probability = value.get<double>();
            if (std::isfinite(probability) && probability >= 0 && probability <= 1)
                decision.probabilities[text::lowercased(code)] = probability;
        }
    }
    return decision;
}

// Keeps two running means, one plain and one weighted by visible length. Blank text adds to the
// plain mean only, and a missing or non-finite logprob adds to neither.
void LogprobMean::add(std::optional<double> logprob, std::string_view text) {
    if (!logprob || !std::isfinite(*logprob)) return;
    ++count_;
    sum_ += *logprob;
    if (const auto characters = static_cast<double>(text::graphemeCount(text::trimmed(text))); characters >= 1) {
        weight_ += characters;
        weightedSum_ += *logprob * characters;
    }
}

std::optional<double> LogprobMean::value() const {
    if (count_ == 0) return std::nullopt;
    // Longer segments weigh more: -0.2 over 30 characters and -1.0 over 10 give (-6 - 10) / 40 =
    // -0.4, where the plain mean would be -0.6. The plain mean serves when no text had any
    // characters, which also avoids dividing by zero.
    return weight_ >= 1 ? weightedSum_ / weight_ : sum_ / count_;
}

// A segment without text still counts, but as blank; one without a logprob is ignored.
std::optional<double> meanLogprob(const std::vector<json>& segments) {
    LogprobMean mean;
    for (const auto& segment : segments) mean.add(numberAt(segment, "logprob"), textAt(segment, "text").value_or(""));
    return mean.value();
}

// Looks at the words alone, so a genuine "yes" is reported too. madeUp() therefore consults it
// only after the scores point to silence.
bool madeUpOnMusic(std::string_view text) {
    const auto trimmed = text::trimmed(text);
    return trimmed.empty() || filler().search(trimmed) || isLikelyHallucination(trimmed);
}

// Only a timeout, a lost connection or a model error that calls itself transient is worth another
// attempt. Any other exception type gives false, so an unfamiliar failure is not repeated.
bool retries(const std::exception& error) {
    if (const auto* failure = dynamic_cast<const TransferFailure*>(&error))
        return failure->urlError() == UrlError::timedOut || failure->urlError() == UrlError::networkConnectionLost;
    if (const auto* modelError = dynamic_cast<const ModelError*>(&error)) return modelError->transient();
    return false;
}

std::ostream& operator<<(std::ostream& out, const Segment& segment) {
    return FieldPrinter(out)("start", segment.start)("end", segment.end)("probability", segment.probability).done();
}

}  // namespace tolvex::CloudSpeech

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const CloudTranscription& cloudTranscription) {
    return FieldPrinter(out)("text", cloudTranscription.text)("language", cloudTranscription.language)(
               "avgLogprob", cloudTranscription.avgLogprob)
        .done();
}

std::ostream& operator<<(std::ostream& out, const CloudLanguageDecision& cloudLanguageDecision) {
    return FieldPrinter(out)("language", cloudLanguageDecision.language)("probabilities",
                                                                         cloudLanguageDecision.probabilities)
        .done();
}

}  // namespace tolvex
