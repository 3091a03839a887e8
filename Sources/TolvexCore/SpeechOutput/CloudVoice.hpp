#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/TaskContext.hpp"
#include "SpeechOutput/SpeechMarker.hpp"

// Speech from the Tolvex cloud's voice in place of the local speech server: the local voice choice mapped to one of
// ten cloud voices, the text sent to "/audio/speech", and the raw 16-bit PCM answer turned into what every speaking
// path plays: 48 kHz mono floats, trimmed of silence, at the asked tempo and watermarked. No state of its own;
// every operation may run on any thread, several at once.
namespace tolvex::CloudVoice {

inline constexpr int busyTries = 3;           // most requests for one text while the service answers 429
inline constexpr double maxRetryWait = 5;     // seconds: the longest wait before retrying a busy answer
inline constexpr std::size_t maxChars = 900;  // user-perceived characters of text in one request
inline constexpr double defaultRate = 44100;  // when the answer states no rate

// Local voice name → cloud voice name.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 10> presets{{
    {"F1", "nadine"},
    {"F2", "tabitha"},
    {"F3", "noelle"},
    {"F4", "meredith"},
    {"F5", "sabrina"},
    {"M1", "bram"},
    {"M2", "gareth"},
    {"M3", "lucian"},
    {"M4", "weston"},
    {"M5", "vincent"},
}};

// The cloud voice of a voice id such as "supertonic:F1" (the prefix is optional, the name case-sensitive); "nadine"
// for any name not in the table.
std::string preset(std::string_view voiceId);
// The cloud voice's name as the interface shows it: every word capitalised ("Nadine").
std::string displayName(std::string_view voiceId);

// Where the requests of one speaking call stand in a longer series of attempts for the same speech: `before`
// attempts were spent by earlier requests (a refused group request), `after` attempts may still follow (speaking a
// group's texts one by one). Negative values count as 0.
struct Chain {
    int before = 0;
    int after = 0;

    Chain(int before = 0, int after = 0);
    friend bool operator==(const Chain&, const Chain&) = default;

    // Binds a chain to the calling thread's work, and to the tasks it spawns, for the lifetime of the scope.
    class Scope;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Chain& chain);

class Chain::Scope {
public:
    explicit Scope(Chain chain);

private:
    TaskContext::Scope scope_;
};

// The chain bound to the calling thread's work; {0, 0} when none is.
Chain chain();

// How many requests a group request actually sent; set to each request's number before it is sent.
struct Tries {
    int count = 0;
};

// A group request that failed after at least one request was sent. Its description is the underlying error's.
class GroupRefused : public std::exception {
public:
    GroupRefused(int tries, std::exception_ptr underlying);

    int tries;
    std::exception_ptr underlying;

    const char* what() const noexcept override;

private:
    std::string description_;
};

// The sample rate of a content type's "rate" parameter when it lies within 8,000...192,000 Hz, else defaultRate.
double rate(const std::optional<std::string>& contentType);

// Signed 16-bit little-endian integers ÷ 32768; an odd last byte is ignored.
std::vector<float> samples(std::string_view pcm16);

// An answer as every speaking path plays it: resampled to 48 kHz, trimmed of silence (0.05 s lead, 0.1 s tail)
// and, when `tempo` is more than 0.01 away from 1 and something is left, stretched to that tempo.
std::vector<float> prepare(std::vector<float> samples, double rate, double tempo);

// The X-Tolvex-Try text of attempt `n` (1 for a call's first request) under the bound chain: "1/3" for a first
// request with no chain bound.
std::string tryHeader(int n);

struct Audio {
    std::vector<float> samples;
    double rate = defaultRate;
};

// One text as the service says it, undecoded beyond PCM: one POST, again after a busy answer (429) on the first two
// attempts once its Retry-After (else 2 s, clamped to 0.5...5 s) has passed on `clock`. `tries`, when given, counts
// the requests sent. Throws ModelError for no pass (nothing sent), an invalid address, a status outside 2xx
// ("err.cloudStatus") or an answer that is not PCM ("err.voiceFailed"); transport failures as HTTP raises them;
// CancellationError when `stop` is requested.
Audio fetch(std::string_view text, std::string_view lang, std::string_view voice, double timeout, Tries* tries,
            std::stop_token stop, Clock& clock = Clock::real());

// One text spoken: cut into pieces of at most maxChars characters (by sentence chunks first), each piece its own
// request, one after the other (the first under the bound chain, the rest under {0, 0}); each answer prepared,
// joined with `pause` seconds of silence, then watermarked. Empty without marking when there was nothing to say
// or the speech would be longer than 10 minutes. Any failure ends the call.
std::vector<float> speak(std::string_view text, std::string_view lang, std::string_view voice, double tempo,
                         double pause, SpeechMarker& marker, double timeout, std::stop_token stop,
                         Clock& clock = Clock::real());

// Several short texts spoken with one request and cut back into one sound per text, in order. None, so that the
// caller speaks them one by one, for fewer than two texts, a blank text, texts that join to more than maxChars
// characters, an answer without usable cuts, or a piece that comes out empty or too long. Throws GroupRefused when
// the request failed after something was sent, CancellationError when cancelled, and other failures before
// sending (no pass, invalid address) as they are.
std::optional<std::vector<std::vector<float>>> speakMany(const std::vector<std::string>& texts, std::string_view lang,
                                                         std::string_view voice, double tempo, SpeechMarker& marker,
                                                         double timeout, std::stop_token stop,
                                                         Clock& clock = Clock::real());

// Where to cut one spoken answer for several texts: one sample offset fewer than there are weights, ascending, each
// in the middle of a quiet stretch of at least 120 ms, chosen so that the pieces' lengths best follow the weights
// (no piece more than 0.25 of the speech away from its share; longer pauses slightly preferred; among equally good
// choices the earliest). None when there are fewer than two weights, their sum is below 1, the audio is shorter than
// 41 frames of 10 ms or has no loud part, or there are fewer than weights − 1 or more than 40 quiet stretches, or no
// choice fits.
std::optional<std::vector<std::size_t>> cuts(const std::vector<float>& samples, double rate,
                                             const std::vector<int>& weights);

}  // namespace tolvex::CloudVoice
