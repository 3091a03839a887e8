#pragma once

#include <cstddef>
#include <exception>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Recognition/Dictation.hpp"

namespace tolvex {

// What the cloud recognised in a recording.
struct CloudTranscription {
    std::string text;
    std::optional<std::string> language;  // as the service detected it, or as the caller fixed it
    // The mean log-probability of the recognised segments, weighted by their length in characters.
    std::optional<double> avgLogprob;

    friend bool operator==(const CloudTranscription&, const CloudTranscription&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const CloudTranscription& cloudTranscription);

// Which language the cloud heard among a few candidates.
struct CloudLanguageDecision {
    std::string language;                         // trimmed, lower case, never empty
    std::map<std::string, double> probabilities;  // lower-case codes, each in 0...1; may be empty

    friend bool operator==(const CloudLanguageDecision&, const CloudLanguageDecision&) = default;
};

std::ostream& operator<<(std::ostream& out, const CloudLanguageDecision& cloudLanguageDecision);

// Everything cloud recognition needs besides its request loop: time budgets, the warm-up call, the vadscan
// command line and output, trimming to voiced audio, cutting into parts, request bodies, reading and filtering
// answers, and the retry test. Pure and callable from any thread, except warm(), which sends a request.
// Audio is mono float samples; every caller passes 16,000 per second.
namespace CloudSpeech {

inline constexpr double gapSeconds = 0.2;            // silence put between two joined voiced segments
inline constexpr double maxSeconds = 28;             // the longest part sent in one request
inline constexpr double warmEvery = 20;              // the shortest interval between two warm-ups
inline constexpr double minSpeechProbability = 0.8;  // the lowest segment probability kept but for dictation

// A voiced stretch as vadscan reports it: seconds from the start, probability of speech in 0...1.
struct Segment {
    double start = 0;
    double end = 0;
    double probability = 1;

    friend bool operator==(const Segment&, const Segment&) = default;
};

std::ostream& operator<<(std::ostream& out, const Segment& segment);

// A transcription answer read and filtered.
struct AnswerDetail {
    std::string text;
    std::optional<std::string> language;  // only one of WhisperLanguages::names()
    std::vector<std::string> dropped;     // the texts of segments left out as made up on no speech
    std::optional<double> avgLogprob;
};

// The request timeout of a part: 0.4 s per second of audio plus 10 s.
double timeout(std::size_t samples, int rate);
// The delay before a hedged second request: 0.12 s per second of audio plus 4.5 s.
double hedgeDelay(std::size_t samples, int rate);
// For dictation 0.06 s per second plus 2.2 s; for every other feature hedgeDelay(samples, rate).
double hedgeDelay(std::size_t samples, ModelFeature feature, int rate);
// 0 for dictation, minSpeechProbability for every other feature.
double minSpeechProbabilityOf(ModelFeature feature);

// Opens the connection to the cloud model API ahead of a recognition: a GET of "/models" with the pass, on the
// shared session, 5 seconds at most. Does nothing without a pass or a valid address; ignores the answer and
// every failure.
void warm(std::stop_token stop = {});

// vadscan's arguments after the program name: the model, then for dictation a padding of 400 ms and a silence of
// 1000 ms (the helper's own defaults for the other features).
std::vector<std::string> vadArgs(const std::string& model, ModelFeature feature);

// The segments on the last non-empty line of vadscan's output, {"segments": [[start, end, probability], ...]};
// none when that line is missing or any segment is malformed. A missing or non-finite probability is 1.
std::optional<std::vector<Segment>> segments(std::string_view output);

// The voiced audio: the segments at or above `minProbability`, in order of their start, copied once each with
// gapSeconds of silence between stretches. None when less than a tenth of a second is voiced.
std::optional<std::vector<float>> cut(Dictation::Samples samples, const std::vector<Segment>& segments, int rate,
                                      double minProbability);

// The audio in consecutive parts of at most maxSeconds, each long one cut at the quietest place of its last six
// seconds (but never shorter than a second). Every sample belongs to exactly one part, in order.
std::vector<std::vector<float>> parts(Dictation::Samples samples, int rate);

// The body of "/audio/transcriptions": the audio as FLAC (WAV when the encoder gives nothing), the language
// unless absent, empty or "auto", and the dictation terms bound to the calling work when there are any.
nlohmann::json body(const std::vector<float>& samples, const std::optional<std::string>& language);
// The body of "/audio/language": the audio, the candidates as given, and "allow_other" when allowed.
nlohmann::json languageBody(const std::vector<float>& samples, const std::vector<std::string>& languages,
                            bool allowOther);

// A transcription answer with made-up segments left out and the text cleaned; none when it has no "text".
std::optional<AnswerDetail> answerDetail(std::string_view bytes);
// answerDetail() without the dropped texts and the log-probability.
std::optional<std::pair<std::string, std::optional<std::string>>> answer(std::string_view bytes);
// A language answer; none without a non-blank "language". Malformed probabilities are skipped.
std::optional<CloudLanguageDecision> languageAnswer(std::string_view bytes);
// A mean of log-probabilities, each weighted by the characters of its text trimmed (the plain mean when no text
// has a character); none when no figure was finite.
class LogprobMean {
public:
    void add(std::optional<double> logprob, std::string_view text);
    std::optional<double> value() const;

private:
    int count_ = 0;
    double sum_ = 0;
    double weight_ = 0;
    double weightedSum_ = 0;
};
// The LogprobMean of the segment objects' "logprob" numbers and "text" texts.
std::optional<double> meanLogprob(const std::vector<nlohmann::json>& segments);
// Whether a whole text is what recognisers make of silence or music: blank, a filler word ("thank you", "um",
// "спасибо", ...), or one of the interpreter's hallucination patterns.
bool madeUpOnMusic(std::string_view text);

// Whether a failed cloud request is worth another try: a time-out, a lost connection or a transient ModelError;
// never a cancellation.
bool retries(const std::exception& error);

}  // namespace CloudSpeech

}  // namespace tolvex
