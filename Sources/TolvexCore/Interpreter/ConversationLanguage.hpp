#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Recognition/CloudSpeech.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

// Which of the two languages of a two-party conversation a turn was spoken in, weighed from the turn's
// recognitions, detections and language classifications. Languages are strings as the caller gives them (such as
// "en" or "pt-BR"); where a language is looked up in a table only its code counts: the first two characters of the
// lower-cased string. An answer that names a language is always one of the two strings passed in.
// Everything here is stateless and may be called from any thread.
namespace tolvex::ConversationLanguage {

// An average log-probability strictly below this marks a recognition as doubtful.
inline constexpr double lowConfidenceLogprob = -0.45;
// The lead a recognition in the other language needs before it replaces the first one.
inline constexpr double switchMargin = 0.05;
// The least average log-probability of a recognition that the early resolution trusts on its own.
inline constexpr double earlyConfidentLogprob = -0.6;
// The least probability, and lead over the runner-up, of a classification's confident label.
inline constexpr double decisionConfidentProbability = 0.65;
inline constexpr double decisionMinMargin = 0.2;
// The classification's label for neither language.
inline constexpr std::string_view otherLanguage = "other";

// A turn placed in a language; a dropped turn has empty text and no log-probability.
struct TurnResult {
    std::string language;
    std::string text;
    std::optional<double> avgLogprob;
    bool retried = false;

    friend bool operator==(const TurnResult&, const TurnResult&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const TurnResult& turnResult);

enum class Script { latin, cyrillic, greek, arabic, hebrew, devanagari, hangul, japanese, han };

std::ostream& operator<<(std::ostream& out, Script script);

// The first two code points of the lower-cased language.
std::string code(std::string_view language);
// The script a language is written in; latin for a code the table does not list.
Script script(std::string_view language);
// Whether any scalar of the text is a kana (hiragana, katakana or their half-width and phonetic forms).
bool containsKana(std::string_view text);

// Whether a classification says confidently that the speech was in neither language.
bool isRejectedOther(const std::optional<CloudLanguageDecision>& decision);
// Which of a and b a text is in, when a recogniser detected a language that is neither of them (or none).
std::optional<std::string> inferFromFallback(const std::optional<std::string>& detected, std::string_view text,
                                             const std::string& a, const std::string& b);

// Two different codes of one family of closely related languages that share a script.
bool isClosePair(std::string_view a, std::string_view b);
// Which language the letters of the text tell: the script, or letters only one of two Cyrillic languages uses.
std::optional<std::string> scriptMatch(std::string_view text, const std::string& a, const std::string& b);
// Which language a statistical recogniser reads, when it gives one of the two at least 85 % of their shares.
// Short texts and languages it does not know give nothing without asking it.
std::optional<std::string> nlLanguageMatch(std::string_view text, const std::string& a, const std::string& b,
                                           const LanguageRecognizer& recognizer = defaultLanguageRecognizer());
// The recogniser for two languages of one script, the letters otherwise.
std::optional<std::string> textLanguageMatch(std::string_view text, const std::string& a, const std::string& b);
// Which language shares the first tier of language groups that holds the detected language.
std::optional<std::string> groupMatch(std::string_view detected, const std::string& a, const std::string& b);
// Whether a recognised text is neither blank nor what recognisers make up on silence.
bool isUsable(std::string_view text);
// The letters of the lower-cased text, without spaces, digits and punctuation.
std::string normalizedLetters(std::string_view text);

// One recognition of the turn, made with `lang` as its forced language.
struct Candidate {
    std::string lang;
    CloudTranscription result;

    friend bool operator==(const Candidate&, const Candidate&) = default;
};

std::ostream& operator<<(std::ostream& out, const Candidate& candidate);

struct Picked {
    Candidate winner;
    Candidate loser;
};

struct ClosePairPick {
    Candidate winner;
    Candidate loser;
    bool decidedBySignal = false;     // some evidence decided rather than the default
    bool decidedByCoherence = false;  // the texts' own languages decided
};

// The better of two recognitions: a usable one over an unusable one, then the higher log-probability, the
// alternate needing a lead of more than the margin.
Picked pickBetter(const Candidate& primary, const Candidate& alternate, double preferPrimaryMargin,
                  bool preferAlternateOnTie);
// The better of the recognitions in two closely related languages: usability, then which text reads as the other
// candidate's language, then the log-probability.
ClosePairPick pickClosePair(const Candidate& first, const Candidate& second, const std::string& a,
                            const std::string& b);

// The language a classification names confidently, when it is a or b.
std::optional<std::string> confidentChoice(const std::optional<CloudLanguageDecision>& decision, const std::string& a,
                                           const std::string& b);
// Whether a classification names the expected language confidently.
bool confidentSingle(const std::optional<CloudLanguageDecision>& decision, const std::string& expected);
// confidentChoice for two languages, confidentSingle for one.
std::optional<std::string> acceptedLanguage(const std::optional<CloudLanguageDecision>& decision, const std::string& a,
                                            const std::string& b);

// The recogniser functions a resolution calls, each given the stop token of its call. Detect leaves the language to
// the recogniser; Transcribe forces the given one; Decide classifies the language and may be empty (not given).
using Detect = std::function<CloudTranscription(std::stop_token)>;
using Transcribe = std::function<CloudTranscription(const std::string& language, std::stop_token)>;
using Decide = std::function<std::optional<CloudLanguageDecision>(std::stop_token)>;

// The recognition forced into the language. A failure gives nothing when `fallbackNonEmpty` is set and is passed
// on otherwise; once `stop` is stopped every failure is a CancellationError.
std::optional<CloudTranscription> tryTranscribe(const std::string& language, bool fallbackNonEmpty,
                                                const Transcribe& transcribe, std::stop_token stop);

}  // namespace tolvex::ConversationLanguage
