/*
 * Prepares recorded speech for recognition: 16-bit WAV bytes, judgements of what is quiet, ranges
 * that divide a long recording, and whisper.cpp command lines. endsQuiet(), quietSince() and
 * trimSilence() compare the RMS of frames with a tenth of the loudest one and also with a fixed
 * floor, so the result follows the speaker's level without taking faint noise for speech. pieces()
 * calls quietCut() on one window after another, each starting where the last cut fell.
 * transcribeWithCli() joins the arguments, the WAV bytes and the launcher into one run. Nothing is
 * remembered between calls; the term list in wordsArgs() comes from the calling work's context.
 */
#include "Recognition/Dictation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "Files/Wav.hpp"
#include "Recognition/DictationTerms.hpp"
#include "Recognition/DictationText.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

// Both range checks come before the cast, because converting a float outside the target's range is
// undefined. The two halves scale differently since 16 bits reach one step further below zero:
// -0.5 gives -16384, while 0.5 gives 16383.5, cut to 16383.
std::int16_t pcm16(float x) {
    if (!(x < 1.0f)) return 32767;  // NaN too
    if (x < -1.0f) return -32768;
    return static_cast<std::int16_t>(x < 0 ? x * 32768.0f : x * 32767.0f);
}

// Square root of the sum of squares over `divisor`, all in single precision.
float rms(Dictation::Samples run, float divisor) {
    float sum = 0;
    for (float x : run) sum += x * x;
    return std::sqrt(sum / divisor);
}

// The run must not be empty: 0 / 0 would give NaN, which makes every later comparison false.
float rms(Dictation::Samples run) { return rms(run, static_cast<float>(run.size())); }

float energy(Dictation::Samples run) {
    float sum = 0;
    for (float x : run) sum += x * x;
    return sum;
}

// Rounded to the nearest integer, halves away from zero.
std::int64_t rounded(double value) { return static_cast<std::int64_t>(std::llround(value)); }

// The earliest start of `length` consecutive sums among sums[from, to) with the smallest total.
std::size_t quietestRun(const std::vector<float>& sums, std::size_t from, std::size_t to, std::size_t length) {
    // The strict comparison keeps the earliest of equal runs. When the range is shorter than
    // `length`, the loop never runs and `from` comes back, so callers make sure that a run fits.
    std::size_t best = from;
    float bestTotal = std::numeric_limits<float>::infinity();
    for (std::size_t at = from; at + length <= to; ++at) {
        float total = 0;
        for (std::size_t k = at; k < at + length; ++k) total += sums[k];
        if (total < bestTotal) {
            bestTotal = total;
            best = at;
        }
    }
    return best;
}

// whisper.cpp detects the language itself when given "auto"; an empty string would leave "-l"
// without a usable value.
std::string languageOrAuto(const std::string& language) { return language.empty() ? "auto" : language; }

}  // namespace

std::string Dictation::encodeWav(Samples samples, std::int64_t rate) {
    // At 16 bits mono the header's byte rate is twice the sample rate, so this is the largest rate
    // that still fits in 32 bits.
    constexpr std::int64_t maxRate = 2147483647;
    // The RIFF size field holds the data bytes plus 36: 2 × 2147483629 + 36 = 4294967294 still
    // fits in 32 bits, and one sample more would not.
    constexpr std::size_t maxSamples = 2147483629;
    if (rate < 0 || rate > maxRate || samples.size() > maxSamples)
        throw std::length_error("WAV size fields cannot hold this audio");
    const auto dataBytes = static_cast<std::uint32_t>(2 * samples.size());
    std::string out;
    out.reserve(44 + dataBytes);
    wav::appendMonoHeader(out, wav::integerPCM, static_cast<std::uint32_t>(rate), 16, dataBytes);
    for (float x : samples) wav::append16(out, static_cast<std::uint16_t>(pcm16(x)));
    return out;
}

float Dictation::rmsLevel(Samples samples) {
    if (samples.empty()) return 0;
    return std::min(1.0f, 4 * rms(samples));
}

// Judges single samples, not an average, so one click is enough to make a recording not silent. An
// empty recording is silent.
bool Dictation::isSilent(Samples samples) {
    return std::none_of(samples.begin(), samples.end(), [](float x) { return std::fabs(x) >= 0.005f; });
}

bool Dictation::endsQuiet(Samples samples, double seconds, int rate) {
    const auto n = static_cast<std::int64_t>(rate * seconds);
    const auto count = static_cast<std::int64_t>(samples.size());
    // Too little audio to judge counts as quiet. This also keeps `n` above zero, without which the
    // loop below would never advance.
    if (n <= 0 || count < n) return true;
    const float tail = rms(samples.subspan(count - n));
    // Below this floor the tail is quiet whatever came before, even when the whole recording is
    // faint.
    if (tail < 0.0015f) return true;
    float loudest = 0;
    // Windows as long as the tail are compared, so both levels average over the same time. With
    // 0.5 s at 16000 Hz each is 8000 samples; if the loudest has an RMS of 0.2, a tail of up to
    // 0.02 is quiet.
    for (std::int64_t s = std::max<std::int64_t>(0, count - 10LL * rate); s + n <= count; s += n)
        loudest = std::max(loudest, rms(samples.subspan(s, n)));
    return tail <= 0.1f * loudest;
}

bool Dictation::quietSince(std::int64_t start, Samples samples, int rate) {
    const auto count = static_cast<std::int64_t>(samples.size());
    // A rate below 10 would make the frame zero samples long and the loops endless.
    if (rate < 10 || start < 0 || start > count) return false;
    const std::int64_t frame = rate / 10;
    const float divisor = static_cast<float>(std::max<std::int64_t>(1, frame));
    // Stays 0 when less than one whole frame lies before `start`; then the fixed floor alone
    // decides.
    float reference = 0;
    for (std::int64_t at = 0; at + frame <= start; at += frame)
        reference = std::max(reference, rms(samples.subspan(at, frame), divisor));
    for (std::int64_t at = start; at < count; at += frame) {
        const auto window = samples.subspan(at, std::min(frame, count - at));
        // The last window may be shorter than a frame and is divided by its own size, so that a
        // loud remainder is not averaged down.
        const float level = rms(window, static_cast<float>(std::max<std::size_t>(1, window.size())));
        if (level > 0.1f * reference && level >= 0.0015f) return false;
    }
    return true;
}

std::vector<float> Dictation::trimSilence(Samples samples, int rate) {
    const std::int64_t frame = rounded(rate * 0.02);
    if (frame < 1) return {samples.begin(), samples.end()};
    const auto count = static_cast<std::int64_t>(samples.size());
    std::vector<float> levels;
    for (std::int64_t at = 0; at + frame <= count; at += frame) levels.push_back(rms(samples.subspan(at, frame)));
    const float loudest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    // The fixed 0.01 keeps faint noise from passing as speech in a recording that has nothing
    // louder.
    const float threshold = std::max(0.01f, 0.1f * loudest);
    auto loud = [&](float level) { return level >= threshold; };
    const auto first = std::find_if(levels.begin(), levels.end(), loud);
    if (first == levels.end()) return {samples.begin(), samples.end()};
    const auto last = std::find_if(levels.rbegin(), levels.rend(), loud);
    const std::int64_t pad = rounded(rate * 0.2);
    // At 16000 Hz a frame is 320 samples and the margin 3200. If frames 20 to 49 are the loud
    // ones, the result runs from 20 × 320 - 3200 = 3200 to 50 × 320 + 3200 = 19200, held within
    // the recording.
    const std::int64_t begin = std::max<std::int64_t>(0, (first - levels.begin()) * frame - pad);
    const std::int64_t end = std::min(count, (levels.rend() - last) * frame + pad);
    return {samples.begin() + begin, samples.begin() + end};
}

std::size_t Dictation::quietCut(Samples samples, double search, int rate) {
    const std::size_t count = samples.size();
    // Below 20 Hz a 50 ms frame has no samples, and the division further down would be by zero.
    if (rate < 20) return count;
    const auto stretch = static_cast<std::int64_t>(rate * search);
    const std::size_t start =
        static_cast<std::size_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(count) - stretch));
    const std::size_t frame = static_cast<std::size_t>(rate / 20);
    const std::size_t n = (count - start) / frame;
    if (n < 2) return count;
    std::vector<float> energies(n);
    // Plain sums of squares rank the frames as RMS would, because all frames have the same length.
    for (std::size_t k = 0; k < n; ++k) energies[k] = energy(samples.subspan(start + k * frame, frame));
    const std::size_t run = std::min<std::size_t>(n, 6);
    // Finding the quiet 300 ms first favours a real pause over a short dip inside a word; the pair
    // then picks the best spot in that pause.
    const std::size_t runStart = quietestRun(energies, 0, n, run);
    const std::size_t pair = quietestRun(energies, runStart, runStart + run, 2);
    // The end of the pair's first frame is its middle. For 448000 samples at 16000 Hz and a 10 s
    // search, the stretch starts at 288000, and a pair at frame 100 cuts at 288000 + 800 × 101 =
    // 368800.
    return start + frame * (pair + 1);
}

std::vector<Dictation::Piece> Dictation::pieces(Samples samples, std::int64_t offset, int rate) {
    const auto count = static_cast<std::int64_t>(samples.size());
    if (count == 0) return {};
    const std::int64_t limit = static_cast<std::int64_t>(rate) * maxPieceSeconds;
    if (rate < 1 || count <= limit) return {{offset, offset + count}};
    std::vector<Piece> result;
    std::int64_t c = 0;
    while (count - c > limit) {
        const auto cut = static_cast<std::int64_t>(quietCut(samples.subspan(c, limit), pieceSearchSeconds, rate));
        // With the present constants a cut falls 18 s or more into the window. The minimum of one
        // second keeps the loop advancing should they change.
        const std::int64_t e = std::max<std::int64_t>(rate, cut);
        result.push_back({offset + c, offset + c + e});
        c += e;
    }
    if (c < count) result.push_back({offset + c, offset + count});
    return result;
}

// At 16000 Hz this is 0.4 s of audio before the first draft and 0.7 s before later ones.
std::int64_t Dictation::draftNeeds(std::int64_t recognisedUpTo) { return recognisedUpTo == 0 ? 6400 : 11200; }

std::vector<std::string> Dictation::vadArgs(const std::string& model) {
    return {"--vad",
            "--vad-model",
            model,
            "--vad-speech-pad-ms",
            std::to_string(vadPadMs),
            "--vad-min-silence-duration-ms",
            std::to_string(vadSilenceMs),
            "--vad-threshold",
            std::string(vadThreshold)};
}

std::vector<std::string> Dictation::whisperArgs(const std::string& model, const std::string& vad,
                                                const std::string& wav, const std::string& language, int threads,
                                                bool gpu) {
    std::vector<std::string> args{"-m", model, "-f", wav, "-l", languageOrAuto(language), "-t", std::to_string(threads),
                                  "-nt"};
    if (!gpu) args.push_back("-ng");
    for (auto& arg : vadArgs(vad)) args.push_back(std::move(arg));
    return args;
}

// Reads the terms from the current task context, so it has to run within the work whose terms are
// meant.
std::vector<std::string> Dictation::wordsArgs(std::string_view language) {
    std::string prompt = DictationTerms::whisperPrompt(DictationTerms::forWhisper(), language);
    if (prompt.empty()) return {};
    return {"--prompt", std::move(prompt)};
}

std::string Dictation::transcribeWithCli(Samples samples, const std::filesystem::path& cli, const std::string& model,
                                         const std::string& vad, const std::string& language, int threads, bool gpu,
                                         const std::map<std::string, std::string>& environment,
                                         const Launcher& disclaim, std::stop_token stop) {
    const std::string spoken = languageOrAuto(language);
    // "-f -" reads the WAV from standard input; with that input, "-otxt" writes the text to standard output
    // rather than to a file.
    std::vector<std::string> args{"-m", model, "-f", "-", "-l", spoken, "-t", std::to_string(threads), "-nt"};
    if (!gpu) args.push_back("-ng");
    for (auto& arg : vadArgs(vad)) args.push_back(std::move(arg));
    // Gets the caller's `language`, not `spoken`, so an unset language reaches the prompt rules as
    // an empty string, not as "auto".
    for (auto& arg : wordsArgs(language)) args.push_back(std::move(arg));
    args.push_back("-otxt");
    // The launcher may put another program in front, so the run below uses the executable and
    // arguments it returns, not `cli` and `args`.
    const Subprocess::Command command = disclaim(cli, args);
    const std::string text = Subprocess::output(command.executable, command.arguments, std::chrono::seconds(180),
                                                environment, encodeWav(samples, sampleRate), stop);
    return cleanTranscript(text);
}

}  // namespace tolvex

namespace tolvex::Dictation {

std::ostream& operator<<(std::ostream& out, const Piece& piece) {
    return FieldPrinter(out)("lower", piece.lower)("upper", piece.upper).done();
}

}  // namespace tolvex::Dictation
