/*
 * Speaks text through the cloud speech endpoint and turns the PCM replies into marked samples. A
 * text goes out in pieces that fit one request each; the replies are decoded, resampled, trimmed
 * and stretched, then joined with pauses. Several short texts can instead share one request, whose
 * audio is split again at the quiet stretches that best match the lengths of the texts; without a
 * good enough split the answer is none. Where a try stands in a longer chain of tries travels in
 * the task context, from which the request headers are numbered.
 */
#include "SpeechOutput/CloudVoice.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Errors.hpp"
#include "Localization/ModelError.hpp"
#include "Net/AuthHeaders.hpp"
#include "Net/HTTP.hpp"
#include "Net/UrlParts.hpp"
#include "SpeechOutput/SpeechPCM.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "SpeechOutput/SupertonicText.hpp"
#include "Text/CJK.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/LossyUtf8.hpp"
#include "Text/Trim.hpp"

namespace tolvex::CloudVoice {

namespace {

constexpr std::string_view voicePrefix = "supertonic:";

// The whole text as a decimal number; none for anything else.
std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts no leading space or plus sign, but it does read "nan" and "inf". NaN is
    // dropped here; an infinity gets through and is left to the caller's range check.
    if (error != std::errc() || end != text.data() + text.size() || std::isnan(value)) return std::nullopt;
    return value;
}

// The two-letter language of a language code, when its first two characters are letters.
std::optional<std::string> language(std::string_view code) {
    const auto prefix = text::graphemePrefix(text::lowercased(code), 2);
    const auto bounds = text::graphemeBoundaries(prefix);
    // Two characters have three boundaries, both ends included, so a shorter code stops here.
    // "en-US" gives "en"; "e" and "e1" give none.
    if (bounds.size() != 3) return std::nullopt;
    for (std::size_t i = 0; i < 2; ++i)
        if (!text::isLetter(text::codePointAt(prefix, bounds[i]).value)) return std::nullopt;
    return prefix;
}

// A language that cannot be recognised is left out of the body. The replace handler turns invalid
// UTF-8 into U+FFFD, where the default handler would throw.
std::string requestBody(std::string_view text, std::string_view lang, std::string_view voice) {
    nlohmann::json body{{"input", text}, {"voice", preset(voice)}};
    if (auto code = language(lang)) body["language"] = *code;
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// How long to wait before retrying a busy answer.
Clock::Duration retryWait(const HttpResponse& response) {
    // A reply that names no wait counts as 2 seconds. The lower bound keeps a wait of 0 from
    // causing an immediate retry.
    const double wait = std::clamp(response.retryAfter().value_or(2.0), 0.5, maxRetryWait);
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(wait));
}

// Attempt n of a call under the bound chain.
RequestTry attemptTag(int n) {
    const auto bound = chain();
    // With 2 tries before and 1 after, the first try here is number 3 of 3 + busyTries. The total
    // assumes that every busy try is used, so it stays the same from one attempt to the next.
    return RequestTry(bound.before + n, bound.before + busyTries + bound.after);
}

bool isPCM(const std::optional<std::string>& contentType) {
    if (!contentType) return false;
    const auto type = text::lowercased(*contentType);
    // Only the start is compared, because parameters such as the rate may follow the type.
    return type.starts_with("audio/pcm") || type.starts_with("audio/l16");
}

// Longer than ten minutes at 48 kHz.
bool tooLong(const std::vector<float>& samples) { return samples.size() > SpeechPCM::maxSamples; }

// The pieces of a text, each sent as a request of its own: the text itself when short enough, else its sentence
// chunks, a chunk that is still too long cut into slices of maxChars characters.
std::vector<std::string> pieces(std::string_view text, std::string_view lang) {
    if (text::graphemeCount(text) <= maxChars) return {std::string(text)};
    std::vector<std::string> found;
    for (const auto& chunk : SupertonicText::chunks(text, lang)) {
        // Boundaries are byte offsets of whole characters with both ends included, so a slice
        // cannot split a character, and the last slice may be shorter than maxChars.
        const auto bounds = text::graphemeBoundaries(chunk);
        const std::size_t count = bounds.size() - 1;
        for (std::size_t start = 0; start < count; start += maxChars) {
            const std::size_t end = std::min(start + maxChars, count);
            found.push_back(chunk.substr(bounds[start], bounds[end] - bounds[start]));
        }
    }
    return found;
}

// --- Cut search ---

struct QuietRun {
    // Counted in frames from the start of the audio, not from the first loud frame, so that cuts
    // can turn a middle straight into a sample offset.
    std::int64_t start = 0;
    std::int64_t length = 0;  // frames
    std::int64_t middle() const { return start + length / 2; }
};

// Piece lengths scored against the weights in exact integers, so that equal costs compare equal whatever the order
// of summation. With S = span × weight sum, a piece of text i over f frames deviates from its share by
// (f × weight sum − weight i × span) ÷ S; the cost (the sum of squared deviations less 0.004 × min(run, 60) ÷ 60 per
// chosen run) is kept multiplied by 15000 × S².
class CutScore {
public:
    using Wide = __int128;

    CutScore(const std::vector<int>& weights, std::int64_t weightSum, std::int64_t span)
        : weights_(weights), weightSum_(weightSum), span_(span), scale_(Wide(span) * weightSum) {}

    // Whether every sum of the search fits 128 bits: S below 2^55, which any spoken answer is far below.
    bool fits() const { return scale_ < (Wide(1) << 55); }

    // The cost of text i over `frames` frames; none when it deviates by more than 0.25.
    std::optional<Wide> piece(std::size_t i, std::int64_t frames) const {
        // Weights 3 and 1 over a span of 100 frames give S = 400. A first piece of 70 frames
        // deviates by 70 × 4 − 3 × 100 = −20, or 0.05 of S, and costs 15000 × 400 = 6,000,000.
        // Cutting in a run of 20 frames takes off 400² × 20 = 3,200,000, since 15000 × 0.004 ÷ 60
        // is exactly 1.
        const Wide deviation = Wide(frames) * weightSum_ - Wide(weights_[i]) * span_;
        if (4 * (deviation < 0 ? -deviation : deviation) > scale_) return std::nullopt;
        // Within the limit a cost is at most 937.5 × S², under 2^120 when fits() holds. The 40
        // runs that cuts allows make at most 41 pieces, whose sum stays below 2^126.
        return 15000 * deviation * deviation;
    }

    // What cutting in `run` takes off the cost.
    Wide bonus(const QuietRun& run) const { return scale_ * scale_ * std::min<std::int64_t>(run.length, 60); }

private:
    // Held by reference: the weights must outlive the score.
    const std::vector<int>& weights_;
    std::int64_t weightSum_;
    std::int64_t span_;
    Wide scale_;
};

// The quiet runs of at least 12 frames between the loud frames `first` and `last`.
std::vector<QuietRun> quietRuns(const std::vector<double>& energies, double threshold, std::size_t first,
                                std::size_t last) {
    std::vector<QuietRun> runs;
    QuietRun current;
    for (std::size_t frame = first; frame <= last; ++frame) {
        if (energies[frame] < threshold) {
            if (current.length == 0) current.start = static_cast<std::int64_t>(frame);
            ++current.length;
        } else {
            if (current.length >= 12) runs.push_back(current);
            current = {};
        }
    }
    // No run is open here: `last` is a loud frame, so the loop has already closed the run before
    // it.
    return runs;
}

// The best choice of one cut in each run of `runs` for n − 1 cuts, by dynamic programming over (cut, run): the
// least total cost, and among the choices of that cost the lexicographically earliest. None when no choice keeps
// every piece within its deviation limit.
std::optional<std::vector<std::size_t>> bestRuns(const std::vector<QuietRun>& runs, const CutScore& score,
                                                 std::size_t cutCount, std::int64_t first, std::int64_t last) {
    using Wide = CutScore::Wide;
    // after[c][r]: with cut c in run r, the least cost of the texts after it, the bonuses of cut c and the later
    // cuts taken off; none when the later texts cannot all keep within their limits.
    std::vector<std::vector<std::optional<Wide>>> after(cutCount, std::vector<std::optional<Wide>>(runs.size()));
    struct Next {
        Wide cost;
        std::size_t run;
    };
    // The best run for cut c after run `previous` (any when none), text c starting at frame `from`; earliest on ties.
    auto bestNext = [&](std::size_t c, std::int64_t from, std::optional<std::size_t> previous) -> std::optional<Next> {
        std::optional<Next> best;
        // Starting after the previous run keeps the cuts in order and gives each a run of its own.
        for (std::size_t r = previous ? *previous + 1 : 0; r < runs.size(); ++r) {
            const auto piece = score.piece(c, runs[r].middle() - from);
            if (!piece || !after[c][r]) continue;
            const Wide cost = *piece + *after[c][r];
            // The strict comparison keeps the earlier run on equal costs, which is what makes the
            // final choice the lexicographically earliest.
            if (!best || cost < best->cost) best = Next{cost, r};
        }
        return best;
    };
    // Filled from the last cut backwards, because the entry for cut c is built from the finished
    // row c + 1.
    for (std::size_t c = cutCount; c-- > 0;) {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            std::optional<Wide> rest;
            // The last cut is followed by a single text, which runs up to the last loud frame.
            if (c + 1 == cutCount)
                rest = score.piece(cutCount, last - runs[r].middle());
            else if (const auto next = bestNext(c + 1, runs[r].middle(), r))
                rest = next->cost;
            if (rest) after[c][r] = *rest - score.bonus(runs[r]);
        }
    }
    std::vector<std::size_t> chosen;
    std::int64_t from = first;
    for (std::size_t c = 0; c < cutCount; ++c) {
        const auto next = bestNext(c, from, chosen.empty() ? std::nullopt : std::optional(chosen.back()));
        // Only the first cut can fail: an entry in `after` exists only when the cuts after it can
        // be placed too.
        if (!next) return std::nullopt;
        chosen.push_back(next->run);
        from = runs[next->run].middle();
    }
    return chosen;
}

}  // namespace

// The id is accepted with or without its prefix. An unknown name falls back to the first preset,
// so the list must not be empty.
std::string preset(std::string_view voiceId) {
    const auto name = voiceId.starts_with(voicePrefix) ? voiceId.substr(voicePrefix.size()) : voiceId;
    const auto found =
        std::find_if(presets.begin(), presets.end(), [&](const auto& entry) { return entry.first == name; });
    return std::string(found != presets.end() ? found->second : presets.front().second);
}

std::string displayName(std::string_view voiceId) { return text::capitalized(preset(voiceId)); }

Chain::Chain(int before, int after) : before(std::max(before, 0)), after(std::max(after, 0)) {}

Chain::Scope::Scope(Chain chain)
    : scope_([&] {
          // The current context is copied and only its two chain counts are changed, so its other
          // fields carry over to calls made under the scope.
          auto context = TaskContext::current();
          context.voiceChainBefore = chain.before;
          context.voiceChainAfter = chain.after;
          return context;
      }()) {}

Chain chain() {
    const auto context = TaskContext::current();
    return Chain(context.voiceChainBefore, context.voiceChainAfter);
}

// The message is taken now, so that what() can return it without throwing. The parameter has been
// moved from by then, hence this->underlying; it must hold an exception, as rethrowing a null
// pointer is undefined.
GroupRefused::GroupRefused(int tries, std::exception_ptr underlying) : tries(tries), underlying(std::move(underlying)) {
    try {
        std::rethrow_exception(this->underlying);
    } catch (const std::exception& error) {
        description_ = error.what();
    } catch (...) {
        description_ = "unknown error";
    }
}

const char* GroupRefused::what() const noexcept { return description_.c_str(); }

// The first usable rate wins. In "audio/l16; rate=24000; channels=1" the first part has no "=" and
// is skipped, and the second gives 24000. A rate that is unreadable or outside 8000 to 192000 is
// passed over, leaving defaultRate if no other part has one.
double rate(const std::optional<std::string>& contentType) {
    const std::string_view type = contentType ? std::string_view(*contentType) : std::string_view();
    for (std::size_t start = 0; start <= type.size();) {
        const auto end = std::min(type.find(';', start), type.size());
        const auto part = type.substr(start, end - start);
        // Advanced before any `continue` below, or a skipped part would be read forever. After the
        // last part it lies past the end and stops the loop.
        start = end + 1;
        // Split once, at the first "=" that ends a non-empty side; empty sides are dropped.
        const auto nameStart = part.find_first_not_of('=');
        if (nameStart == std::string_view::npos) continue;
        const auto equals = part.find('=', nameStart);
        if (equals == std::string_view::npos || equals + 1 == part.size()) continue;
        const auto name = text::lowercased(text::trimmedSpacesAndTabs(part.substr(nameStart, equals - nameStart)));
        const auto value = number(text::trimmedSpacesAndTabs(part.substr(equals + 1)));
        if (name == "rate" && value && *value >= 8000 && *value <= 192000) return *value;
    }
    return defaultRate;
}

// Reads signed 16-bit samples, low byte first, and drops an odd last byte. The bytes 00 80 give
// −1.0 and FF 7F give 32767 ÷ 32768, just under 1.
std::vector<float> samples(std::string_view pcm16) {
    std::vector<float> decoded(pcm16.size() / 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(pcm16.data());
    float* out = decoded.data();
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const auto bits = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        out[i] = static_cast<float>(static_cast<std::int16_t>(bits)) / 32768.0f;
    }
    return decoded;
}

// Resampling comes first because the trimming and stretching work at SpeechWav::rate. A tempo
// within 0.01 of 1 leaves the samples unstretched.
std::vector<float> prepare(std::vector<float> samples, double rate, double tempo) {
    auto prepared =
        SupertonicText::trimSilence(SpeechWav::resample(std::move(samples), rate), SpeechWav::rate, 0.05, 0.1);
    if (std::abs(tempo - 1) > 0.01 && !prepared.empty())
        prepared = SupertonicText::timeStretch(std::move(prepared), tempo, SpeechWav::rate);
    return prepared;
}

std::string tryHeader(int n) { return attemptTag(n).header(); }

Audio fetch(std::string_view text, std::string_view lang, std::string_view voice, double timeout, Tries* tries,
            std::stop_token stop, Clock& clock) {
    // The pass and the address are checked before the first attempt, so a failure here leaves
    // `tries` untouched. speakMany relies on that to tell it from a refused request.
    const auto pass = CloudAccess::pass();
    if (pass.empty()) throw ModelError(CloudAccess::noPassMessage());
    const auto url = CloudAccess::url() + "/audio/speech";
    if (!UrlParts::isWebAddress(url)) throw ModelError::keyed("err.invalidUrl");

    HttpRequest request{url, "POST", {}, requestBody(text, lang, voice), std::chrono::duration<double>(timeout)};
    for (int attempt = 1;; ++attempt) {
        // Built anew for each attempt, since the try number in the tags changes.
        request.headers = authHeaders(pass, url);
        std::ranges::move(CloudAccess::tags(ModelFeature::interpreter, attemptTag(attempt)),
                          std::back_inserter(request.headers));
        // Counted before the request goes out, so that one that throws is included.
        if (tries) tries->count = attempt;
        const auto reply = HTTP::shared().data(request, stop);
        const int status = reply.response.status;
        // Only a busy answer is retried. On the last attempt a 429 falls through and is reported
        // as an error status like the others.
        if (status == 429 && attempt < busyTries) {
            clock.sleepFor(retryWait(reply.response), stop);
            continue;
        }
        if (status < 200 || status > 299)
            throw ModelError::keyed("err.cloudStatus", {{"status", std::to_string(status)},
                                                        {"message", errorMessage(lossyUtf8(reply.body))}});
        const auto contentType = reply.response.header("Content-Type");
        if (!isPCM(contentType)) throw ModelError::keyed("err.voiceFailed");
        return {samples(reply.body), rate(contentType)};
    }
}

std::vector<float> speak(std::string_view text, std::string_view lang, std::string_view voice, double tempo,
                         double pause, SpeechMarker& marker, double timeout, std::stop_token stop, Clock& clock) {
    // A pause that is negative, infinite or NaN means no gap; converting such a value to an
    // unsigned count would be undefined.
    const auto gap = std::isfinite(pause) && pause > 0 ? static_cast<std::size_t>(pause * SpeechWav::rate) : 0;
    std::vector<float> spoken;
    bool first = true;
    for (const auto& piece : pieces(text, lang)) {
        if (text::isBlank(piece)) continue;
        auto audio = [&] {
            if (first) return fetch(piece, lang, voice, timeout, nullptr, stop, clock);
            // The caller's chain counts apply to the first piece sent only; later pieces are
            // requests of their own and are numbered afresh.
            Chain::Scope fresh(Chain{});
            return fetch(piece, lang, voice, timeout, nullptr, stop, clock);
        }();
        first = false;
        auto prepared = prepare(std::move(audio.samples), audio.rate, tempo);
        // A piece that was nothing but silence adds no gap either, so pauses stand only between
        // audible pieces.
        if (prepared.empty()) continue;
        if (spoken.empty()) {
            spoken = std::move(prepared);
        } else {
            spoken.resize(spoken.size() + gap, 0.0f);
            spoken.insert(spoken.end(), prepared.begin(), prepared.end());
        }
    }
    // Checked on the joined audio, so pieces that are short enough alone can still add up to an
    // empty answer.
    if (spoken.empty() || tooLong(spoken)) return {};
    return marker.mark(std::move(spoken), stop);
}

std::optional<std::vector<std::vector<float>>> speakMany(const std::vector<std::string>& texts, std::string_view lang,
                                                         std::string_view voice, double tempo, SpeechMarker& marker,
                                                         double timeout, std::stop_token stop, Clock& clock) {
    std::vector<std::string> trimmed;
    for (const auto& text : texts) trimmed.push_back(text::trimmed(text));
    // A blank text would have no audio to cut out, so one of them rules out the whole group.
    if (trimmed.size() < 2 || std::ranges::any_of(trimmed, [](const std::string& text) { return text.empty(); }))
        return std::nullopt;
    const auto joined = CJK::join(trimmed);
    // The group must fit one request, because the cuts are searched in a single reply.
    if (text::graphemeCount(joined) > maxChars) return std::nullopt;

    Tries tries;
    const auto audio = [&] {
        // Announces one more try after this group's own.
        Chain::Scope group(Chain(0, 1));
        try {
            return fetch(joined, lang, voice, timeout, &tries, stop, clock);
        } catch (const CancellationError&) {
            // Cancellation passes through unwrapped, so it is not mistaken for a refused group.
            throw;
        } catch (...) {
            // With no try counted nothing was sent, and the error goes on as it is.
            if (tries.count == 0) throw;
            throw GroupRefused(tries.count, std::current_exception());
        }
    }();

    std::vector<int> weights;
    for (const auto& text : trimmed) weights.push_back(static_cast<int>(text::graphemeCount(text)));
    const auto offsets = cuts(audio.samples, audio.rate, weights);
    if (!offsets) return std::nullopt;

    // Three texts have two offsets a and b, giving the bounds 0, a, b and the sample count, and so
    // three adjoining slices.
    std::vector<std::size_t> bounds{0};
    bounds.insert(bounds.end(), offsets->begin(), offsets->end());
    bounds.push_back(audio.samples.size());
    std::vector<std::vector<float>> spoken;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        auto slice = prepare({audio.samples.begin() + static_cast<std::ptrdiff_t>(bounds[i]),
                              audio.samples.begin() + static_cast<std::ptrdiff_t>(bounds[i + 1])},
                             audio.rate, tempo);
        // One unusable slice drops the whole group, so a returned list has exactly one entry per
        // text, in order.
        if (slice.empty() || tooLong(slice)) return std::nullopt;
        spoken.push_back(marker.mark(std::move(slice), stop));
    }
    return spoken;
}

std::optional<std::vector<std::size_t>> cuts(const std::vector<float>& samples, double rate,
                                             const std::vector<int>& weights) {
    std::int64_t weightSum = 0;
    for (const int weight : weights) weightSum += weight;
    // Written as !(rate > 0) so that NaN is refused as well.
    if (weights.size() < 2 || weightSum < 1 || samples.empty() || !(rate > 0)) return std::nullopt;

    const double frameLength = std::max(1.0, std::floor(rate / 100));  // 10 ms
    // Compared as doubles before the conversion below, so an infinite or huge rate ends here
    // instead of overflowing the integer. At 24000 Hz a frame is 240 samples, and fewer than 9840
    // samples are refused.
    if (frameLength * 41 > static_cast<double>(samples.size())) return std::nullopt;
    const auto length = static_cast<std::size_t>(frameLength);
    std::vector<double> energies(samples.size() / length);
    for (std::size_t frame = 0; frame < energies.size(); ++frame) {
        double sum = 0;
        for (std::size_t k = frame * length; k < (frame + 1) * length; ++k) sum += samples[k] * samples[k];
        energies[frame] = std::sqrt(sum / frameLength);
    }
    auto sorted = energies;
    std::sort(sorted.begin(), sorted.end());
    // The loudness at the upper quartile sets the scale, so a few peaks do not raise it: a
    // quartile of 0.2 gives a threshold of 0.024. In pure silence the threshold is 0, no frame is
    // below it, and the lack of quiet runs ends the search.
    const double threshold = 0.12 * sorted[3 * sorted.size() / 4];

    const auto loud = [&](double energy) { return energy >= threshold; };
    const auto firstLoud = std::find_if(energies.begin(), energies.end(), loud);
    if (firstLoud == energies.end()) return std::nullopt;
    const auto first = static_cast<std::size_t>(firstLoud - energies.begin());
    // The distance from the reverse position to rend() is the index plus one: with 5 frames and
    // frame 3 the last loud one, 5 − 1 − 1 = 3.
    const auto last =
        static_cast<std::size_t>(energies.rend() - std::find_if(energies.rbegin(), energies.rend(), loud)) - 1;
    if (first >= last) return std::nullopt;

    const auto runs = quietRuns(energies, threshold, first, last);
    const std::size_t cutCount = weights.size() - 1;
    if (runs.size() < cutCount || runs.size() > 40) return std::nullopt;

    // The span runs between the outer loud frames, the same stretch the pieces are measured over,
    // so quiet at either end does not distort the shares.
    const CutScore score(weights, weightSum, static_cast<std::int64_t>(last - first));
    if (!score.fits()) return std::nullopt;
    const auto chosen =
        bestRuns(runs, score, cutCount, static_cast<std::int64_t>(first), static_cast<std::int64_t>(last));
    if (!chosen) return std::nullopt;
    std::vector<std::size_t> offsets;
    // Frames become samples: at 240 samples a frame, middle frame 130 cuts at sample 31200.
    for (const auto run : *chosen) offsets.push_back(static_cast<std::size_t>(runs[run].middle()) * length);
    return offsets;
}

std::ostream& operator<<(std::ostream& out, const Chain& chain) {
    return FieldPrinter(out)("before", chain.before)("after", chain.after).done();
}

}  // namespace tolvex::CloudVoice
