/*
 * Weighs recognised texts, their log probabilities, their letters and optional decisions to settle
 * which of two languages was spoken. Each entry function at the end builds a short-lived object
 * over references to its arguments and calls run(), which picks a path: follow a confident
 * decision, force recognition in one or both languages, or detect freely and check the label
 * against the text. Calls that overlap are wrapped in ChildCall and share the caller's stop token.
 * The two turn resolutions report a stop by throwing through throwIfStopped and awaited, while the
 * early one turns failures into an empty optional.
 */
#include "Interpreter/ConversationLanguageResolutions.hpp"

#include <cmath>
#include <utility>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Task.hpp"
#include "Interpreter/Backchannel.hpp"

namespace tolvex::ConversationLanguage {

namespace {

// A call started together with others: a child task whose stop follows the caller's. Destroying it before its
// result was taken stops it and waits for it.
template <class T>
class ChildCall {
public:
    // If the caller has already stopped, the stop callback runs inside this constructor, so task_
    // must be complete before follow_ is built. The member order guarantees that.
    template <class Work>
    ChildCall(std::stop_token caller, Work&& work)
        : task_(Task<T>::spawn(std::forward<Work>(work))), follow_(std::move(caller), Canceller{this}) {}
    // Deleting the copies also rules out moves. Canceller keeps the address of this object, so it
    // has to stay where it was built; an optional ChildCall is therefore filled with emplace.
    ChildCall(const ChildCall&) = delete;
    ChildCall& operator=(const ChildCall&) = delete;

    T get() { return task_.get(); }

private:
    // Runs on whichever thread requests the stop, possibly while the owner is waiting in get().
    struct Canceller {
        ChildCall* owner;
        void operator()() const { owner->task_.cancel(); }
    };

    Task<T> task_;
    std::stop_callback<Canceller> follow_;  // declared last: it stops following before the task is stopped and joined
};

using Recognition = ChildCall<CloudTranscription>;
using Classification = ChildCall<std::optional<CloudLanguageDecision>>;

// Turns a requested stop into an exception. It also stands before children are spawned, so that a
// stopped caller starts none.
void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw CancellationError();
}

// Runs an awaited call; its failure is passed on, as a cancellation once the caller was stopped.
template <class Call>
auto awaited(const std::stop_token& stop, Call&& call) {
    // Checked first, so a stopped caller does not start or wait for the call.
    throwIfStopped(stop);
    try {
        return call();
    } catch (...) {
        // A call interrupted by the stop may fail with an error of its own. Checking again here
        // makes the caller see a cancellation instead of that error.
        throwIfStopped(stop);
        throw;
    }
}

// A decision cannot fail: a throw is no decision.
std::optional<CloudLanguageDecision> decided(const Decide& decide, std::stop_token stop) {
    // A cancellation thrown by the decision is swallowed too, so a stop does not surface here. The
    // next throwIfStopped or awaited call reports it.
    try {
        return decide(std::move(stop));
    } catch (...) {
        return std::nullopt;
    }
}

// The language is copied into the closure, but the function is only referenced. It must outlive
// the child task, which holds because each child is joined before the resolution that started it
// returns.
auto recognitionOf(const Transcribe& transcribe, std::string language) {
    return [&transcribe, language = std::move(language)](std::stop_token stop) {
        return transcribe(language, std::move(stop));
    };
}

// Goes through decided, so a failing classifier ends its child task with an empty result rather
// than an exception.
auto classificationOf(const Decide& decide) {
    return [&decide](std::stop_token stop) { return decided(decide, std::move(stop)); };
}

// All three must be missing. A result with empty text but a language, say "de", is not empty and
// still counts as evidence about the turn.
bool isEmpty(const CloudTranscription& recognition) {
    return recognition.text.empty() && !recognition.language && !recognition.avgLogprob;
}

// A missing log probability is not doubtful, and neither is one exactly at the threshold.
bool isDoubtful(const CloudTranscription& recognition) {
    return recognition.avgLogprob && *recognition.avgLogprob < lowConfidenceLogprob;
}

// Empty text marks the turn as dropped; the language is only the one it is filed under.
TurnResult dropped(const std::string& language, bool retried) { return {language, "", std::nullopt, retried}; }

// Does not look at the text. Where unusable text must not pass, the caller checks it first or uses
// kept.
TurnResult recognised(const std::string& language, const CloudTranscription& recognition, bool retried) {
    return {language, recognition.text, recognition.avgLogprob, retried};
}

// The recognition when its text is usable, else a dropped turn.
TurnResult kept(const std::string& language, const CloudTranscription& recognition, bool retried) {
    return isUsable(recognition.text) ? recognised(language, recognition, retried) : dropped(language, retried);
}

// The flag is true because a winner exists only after a second recognition was compared with the
// first.
TurnResult won(const Candidate& winner) { return recognised(winner.lang, winner.result, true); }

// The steps of resolveTurn over one turn's functions.
class TurnResolution {
public:
    // first_ is the last language when it belongs to the pair, else myLang. With "en" and "de", a
    // last language "de" gives first_ "de" and second_ "en", while "fr" gives "en" and "de".
    // second_ is computed by other(), which reads myLang_ and theirLang_, so those and first_ must
    // be declared before it.
    TurnResolution(const std::string& myLang, const std::string& theirLang, const std::string& lastLang,
                   const Detect& detect, const Transcribe& transcribe, const Decide& earlyDecision,
                   const Decide& classify, std::stop_token stop)
        : myLang_(myLang),
          theirLang_(theirLang),
          lastLang_(lastLang),
          first_(lastLang == myLang || lastLang == theirLang ? lastLang : myLang),
          second_(other(first_)),
          detect_(detect),
          transcribe_(transcribe),
          earlyDecision_(earlyDecision),
          classify_(classify),
          stop_(std::move(stop)) {}

    // Chooses the path. Detection alone serves a pair that is not close and has no deciding
    // function. An early decision comes before any recognition, and when it settles nothing the
    // turn goes on to the parallel path, even without a classifier.
    TurnResult run() {
        if (myLang_ == theirLang_) return classify_ ? oneLanguageClassified() : oneLanguageDetected();
        if (!isClosePair(myLang_, theirLang_) && !earlyDecision_ && !classify_) return detection();
        if (earlyDecision_)
            if (auto result = earlyDecided()) return *result;
        return parallel();
    }

private:
    // Expects a member of the pair: anything that is not myLang_ yields myLang_.
    const std::string& other(const std::string& language) const { return language == myLang_ ? theirLang_ : myLang_; }

    bool scriptsDiffer() const { return script(myLang_) != script(theirLang_); }

    // The letters of the text say it is in the other language of `language`.
    bool scriptMismatch(std::string_view text, const std::string& language) const {
        return scriptMatch(text, myLang_, theirLang_) == other(language);
    }

    // Passes the stop on to the recogniser and also checks it around the call.
    CloudTranscription detectNow() const {
        return awaited(stop_, [&] { return detect_(stop_); });
    }

    CloudTranscription transcribeNow(const std::string& language) const {
        return awaited(stop_, [&] { return transcribe_(language, stop_); });
    }

    // An empty result lets the caller keep the recognition it already has. The flag tells whether
    // that recognition had usable text.
    std::optional<CloudTranscription> transcribeOther(const std::string& language, bool fallbackNonEmpty) const {
        return tryTranscribe(language, fallbackNonEmpty, transcribe_, stop_);
    }

    CloudTranscription awaitedChild(Recognition& recognition) const {
        return awaited(stop_, [&] { return recognition.get(); });
    }

    // Handles a pair of equal languages with a classifier, where the question is only whether the
    // speech was in that language at all.
    TurnResult oneLanguageClassified() {
        throwIfStopped(stop_);
        // Both children are started before either is awaited, so the wait is about the longer of
        // the two and not their sum.
        Recognition transcribed(stop_, recognitionOf(transcribe_, myLang_));
        Classification classified(stop_, classificationOf(classify_));
        // If this throws, unwinding destroys the classification first, which stops and joins it.
        const CloudTranscription recognition = awaitedChild(transcribed);
        // Needs no awaited around it, because decided has already turned a throwing classifier
        // into an empty decision.
        const auto decision = classified.get();
        if (isEmpty(recognition)) return dropped(myLang_, false);
        if (decision) {
            if (isRejectedOther(decision)) return dropped(myLang_, true);
            return kept(myLang_, recognition, !confidentSingle(decision, myLang_));
        }
        // Without a decision the language label has to come from a detection, and its text
        // replaces the forced recognition. A detection without a label does not compare equal to
        // myLang_ and drops the turn.
        const CloudTranscription detected = detectNow();
        if (isEmpty(detected)) return dropped(myLang_, false);
        if (detected.language == myLang_) return recognised(myLang_, detected, false);
        return dropped(myLang_, true);
    }

    // Unlike the classified path, this ignores the detected label: with one language and no
    // classifier, text is kept whatever language the recogniser names.
    TurnResult oneLanguageDetected() {
        const CloudTranscription detected = detectNow();
        if (isEmpty(detected)) return dropped(myLang_, false);
        return recognised(myLang_, detected, false);
    }

    // None when the early decision names no language confidently.
    std::optional<TurnResult> earlyDecided() {
        throwIfStopped(stop_);
        const auto decision = decided(earlyDecision_, stop_);
        if (isRejectedOther(decision)) return dropped(lastLang_, false);
        const auto chosen = confidentChoice(decision, myLang_, theirLang_);
        if (!chosen) return std::nullopt;
        const CloudTranscription recognition = transcribeNow(*chosen);
        if (isEmpty(recognition)) return dropped(lastLang_, false);
        const std::string& otherLang = other(*chosen);
        std::optional<CloudTranscription> again;
        if (isUsable(recognition.text)) {
            const bool mismatch = scriptMismatch(recognition.text, *chosen);
            // Letters pointing to the other language are enough when the scripts of the pair
            // differ. With a shared script they are weaker evidence, so the first recognition must
            // also be doubtful.
            const bool recogniseAgain = mismatch && (scriptsDiffer() || isDoubtful(recognition));
            if (!recogniseAgain) return recognised(*chosen, recognition, false);
            again = transcribeOther(otherLang, true);
        } else {
            again = transcribeOther(otherLang, false);
        }
        // No second result to compare with, so the first one stands.
        if (!again) return recognised(*chosen, recognition, true);
        return won(pickClosePair({*chosen, recognition}, {otherLang, *again}, myLang_, theirLang_).winner);
    }

    // Runs both forced recognitions, and the classifier if there is one, at the same time. A
    // confident decision then only has to select a text that is already there.
    TurnResult parallel() {
        throwIfStopped(stop_);
        Recognition firstCall(stop_, recognitionOf(transcribe_, first_));
        Recognition secondCall(stop_, recognitionOf(transcribe_, second_));
        // Optional because the classifier may be absent; declared outside the if so that the child
        // lives on while the recognitions are awaited.
        std::optional<Classification> classified;
        if (classify_) classified.emplace(stop_, classificationOf(classify_));
        // A failure here leaves the function at once, and the destructors stop and join the
        // remaining children.
        const CloudTranscription firstRecognition = awaitedChild(firstCall);
        const CloudTranscription secondRecognition = awaitedChild(secondCall);
        const auto decision = classified ? classified->get() : std::nullopt;
        // Silence in both languages is dropped before the decision is looked at, so a decision
        // cannot attribute a turn without any recognition.
        if (isEmpty(firstRecognition) && isEmpty(secondRecognition)) return dropped(lastLang_, false);
        if (isRejectedOther(decision)) return dropped(lastLang_, true);
        if (const auto chosen = confidentChoice(decision, myLang_, theirLang_)) {
            const CloudTranscription& recognition = *chosen == first_ ? firstRecognition : secondRecognition;
            // The other recognition is not used as a substitute, since the decision has spoken
            // against its language.
            if (!isUsable(recognition.text)) return dropped(lastLang_, true);
            // When the scripts differ and the text is in the other language's letters, the
            // decision is set aside and control falls through to closePair.
            if (!(scriptsDiffer() && scriptMismatch(recognition.text, *chosen)))
                return recognised(*chosen, recognition, true);
        }
        return closePair(firstRecognition, secondRecognition);
    }

    // Compares two finished recognitions. For a pair that is not close they are discarded and a
    // free detection decides.
    TurnResult closePair(const CloudTranscription& firstRecognition, const CloudTranscription& secondRecognition) {
        if (!isClosePair(myLang_, theirLang_)) return detection();
        const ClosePairPick pick =
            pickClosePair({first_, firstRecognition}, {second_, secondRecognition}, myLang_, theirLang_);
        // A pick settled by a signal saves the detection call below.
        if (pick.decidedBySignal) return won(pick.winner);
        std::optional<CloudTranscription> detected;
        try {
            detected = detectNow();
        } catch (...) {
            // A failed detection leaves the pick standing; a stopped caller does not.
            throwIfStopped(stop_);
        }
        // The detection contributes only its language; the text comes from the recognition forced
        // to that language. A label outside the pair changes nothing and the pick stands.
        if (detected && detected->language == first_) return recognised(first_, firstRecognition, true);
        if (detected && detected->language == second_) return recognised(second_, secondRecognition, true);
        return won(pick.winner);
    }

    // Tries the evidence in order of cost: a label from the pair, then a language inferred from a
    // label outside it, then two forced recognitions.
    TurnResult detection() {
        const CloudTranscription detected = detectNow();
        if (isEmpty(detected)) return dropped(lastLang_, false);
        // Equality with a string implies the optional holds a value, so the dereference is valid.
        // The reference passed on is to a member, not to the local result.
        if (detected.language == myLang_ || detected.language == theirLang_)
            return detectedOneOfTwo(*detected.language == myLang_ ? myLang_ : theirLang_, detected);
        // The detected text belongs to a label outside the pair, so recognisedInferred recognises
        // the turn again in the inferred language.
        if (const auto inferred = inferFromFallback(detected.language, detected.text, myLang_, theirLang_))
            return recognisedInferred(*inferred);
        throwIfStopped(stop_);
        Recognition firstCall(stop_, recognitionOf(transcribe_, first_));
        Recognition secondCall(stop_, recognitionOf(transcribe_, second_));
        const CloudTranscription firstRecognition = awaitedChild(firstCall);
        const CloudTranscription secondRecognition = awaitedChild(secondCall);
        return won(pickBetter({first_, firstRecognition}, {second_, secondRecognition}, 0, false).winner);
    }

    // Keeps the detection with no further call only if its text is usable, does not read as the
    // other language and is not doubtful.
    TurnResult detectedOneOfTwo(const std::string& language, const CloudTranscription& detected) {
        const std::string& otherLang = other(language);
        const bool readsAsOther = textLanguageMatch(detected.text, myLang_, theirLang_) == otherLang;
        const bool usable = isUsable(detected.text);
        if (usable && !readsAsOther && !isDoubtful(detected)) return recognised(language, detected, false);
        const auto again = transcribeOther(otherLang, usable);
        if (!again) return recognised(language, detected, true);
        // The detected language normally has an advantage of switchMargin. It loses that when its
        // own text reads as the other language, and a tie then goes to the other one.
        const double margin = readsAsOther ? 0 : switchMargin;
        return won(pickBetter({language, detected}, {otherLang, *again}, margin, readsAsOther).winner);
    }

    // The language is only an inference here, so unusable or doubtful text is compared with a
    // recognition in the other language, without a margin for either.
    TurnResult recognisedInferred(const std::string& language) {
        const CloudTranscription recognition = transcribeNow(language);
        const bool usable = isUsable(recognition.text);
        if (usable && !isDoubtful(recognition)) return recognised(language, recognition, true);
        const std::string& otherLang = other(language);
        const auto again = transcribeOther(otherLang, usable);
        if (!again) return recognised(language, recognition, true);
        return won(pickBetter({language, recognition}, {otherLang, *again}, 0, false).winner);
    }

    // The references are to the arguments of resolveTurn. They stay valid because the object is a
    // temporary that ends within that call.
    const std::string& myLang_;
    const std::string& theirLang_;
    const std::string& lastLang_;
    const std::string first_;
    const std::string second_;
    const Detect& detect_;
    const Transcribe& transcribe_;
    const Decide& earlyDecision_;
    const Decide& classify_;
    const std::stop_token stop_;
};

// The steps of resolveManualTurn.
class ManualTurnResolution {
public:
    ManualTurnResolution(const std::string& expectedLang, const std::string& otherLang, const Detect& detect,
                         const Transcribe& transcribe, const Decide& classify, std::stop_token stop)
        : expected_(expectedLang),
          other_(otherLang),
          detect_(detect),
          transcribe_(transcribe),
          classify_(classify),
          stop_(std::move(stop)) {}

    // A classifier takes precedence. Without one, a close pair is judged by the letters of a
    // forced recognition and skips detection; the rest is detected.
    TurnResult run() {
        if (classify_) return classified();
        if (expected_ != other_ && isClosePair(expected_, other_)) {
            const CloudTranscription recognition = awaited(stop_, [&] { return transcribe_(expected_, stop_); });
            if (isEmpty(recognition) || scriptSaysOther(recognition.text)) return dropped(expected_, false);
            return recognised(expected_, recognition, false);
        }
        return detection();
    }

private:
    // The inequality guard matters: for equal languages a match would name both at once and
    // wrongly speak for the other.
    bool scriptSaysOther(std::string_view text) const {
        return expected_ != other_ && scriptMatch(text, expected_, other_) == other_;
    }

    // Weighs the decision from strong to weak: rejection, confidence in the other language,
    // acceptance of the expected one, and last the letters of the text.
    TurnResult classified() {
        throwIfStopped(stop_);
        Recognition transcribed(stop_, recognitionOf(transcribe_, expected_));
        Classification classification(stop_, classificationOf(classify_));
        const CloudTranscription recognition = awaited(stop_, [&] { return transcribed.get(); });
        const auto decision = classification.get();
        if (isEmpty(recognition)) return dropped(expected_, false);
        if (decision) {
            if (isRejectedOther(decision)) return dropped(expected_, true);
            // Without the guard, a confident decision for the only language would equal other_ as
            // well and drop a good turn.
            if (expected_ != other_ && confidentChoice(decision, expected_, other_) == other_)
                return dropped(expected_, true);
            // Once the decision accepts the expected language, the letters are no longer
            // consulted, but unusable text is still dropped by kept.
            if (acceptedLanguage(decision, expected_, other_) == expected_) return kept(expected_, recognition, false);
            if (scriptSaysOther(recognition.text)) return dropped(expected_, true);
            return kept(expected_, recognition, false);
        }
        // No decision came, yet the forced recognition is already there, so a close pair is
        // settled by its letters without another call.
        if (expected_ != other_ && isClosePair(expected_, other_))
            return scriptSaysOther(recognition.text) ? dropped(expected_, false) : kept(expected_, recognition, false);
        return detection();
    }

    TurnResult detection() {
        const CloudTranscription detected = awaited(stop_, [&] { return detect_(stop_); });
        if (isEmpty(detected)) return dropped(expected_, false);
        const bool saysOther = scriptSaysOther(detected.text);
        // A missing label is treated like the expected language, which leaves the letters and the
        // usability of the text to decide.
        if (!detected.language || *detected.language == expected_) {
            if (saysOther || !isUsable(detected.text)) return dropped(expected_, true);
            return recognised(expected_, detected, false);
        }
        if (expected_ == other_ || *detected.language == other_) return dropped(expected_, true);
        // A label outside the pair survives only if groupMatch assigns it to the expected language
        // and the letters do not object.
        if (groupMatch(*detected.language, expected_, other_) != expected_ || saysOther)
            return dropped(expected_, true);
        // The detected text was made under another label, so the turn is recognised again. This
        // result must be usable and not doubtful, a stricter test than for a direct match.
        const CloudTranscription again = awaited(stop_, [&] { return transcribe_(expected_, stop_); });
        if (isUsable(again.text) && !isDoubtful(again)) return recognised(expected_, again, true);
        return dropped(expected_, true);
    }

    const std::string& expected_;
    const std::string& other_;
    const Detect& detect_;
    const Transcribe& transcribe_;
    const Decide& classify_;
    const std::stop_token stop_;
};

// The steps of resolveEarly; every failure, a stop included, gives no answer.
class EarlyResolution {
public:
    // second_ reads the member first_, so first_ has to stay declared before it.
    EarlyResolution(const std::string& myLang, const std::string& theirLang, const std::string& lastLang,
                    const Detect& detect, const Transcribe& transcribe, const Decide& classify, std::stop_token stop)
        : myLang_(myLang),
          theirLang_(theirLang),
          first_(lastLang == myLang || lastLang == theirLang ? lastLang : myLang),
          second_(first_ == myLang ? theirLang : myLang),
          detect_(detect),
          transcribe_(transcribe),
          classify_(classify),
          stop_(std::move(stop)) {}

    // Equal languages leave nothing to tell apart. A rejection ends the search, a confident
    // decision answers without any recognition, and anything weaker goes on to the recognisers.
    std::optional<std::string> run() {
        if (myLang_ == theirLang_) return std::nullopt;
        if (classify_) {
            if (stop_.stop_requested()) return std::nullopt;
            const auto decision = decided(classify_, stop_);
            if (isRejectedOther(decision)) return std::nullopt;
            if (auto chosen = confidentChoice(decision, myLang_, theirLang_)) return chosen;
        }
        if (isClosePair(myLang_, theirLang_)) return closePair();
        return detection();
    }

private:
    const std::string& other(const std::string& language) const { return language == myLang_ ? theirLang_ : myLang_; }

    // A mere backchannel is usable text but says too little about the language to answer early.
    static bool isWordy(std::string_view text) { return isUsable(text) && !Interpreter::isBackchannel(text); }

    // A winner at or above earlyConfidentLogprob, or without a score, passes alone. Below it a
    // lead of 0.15 is needed: if -0.40 is below the threshold, a loser at -0.60 lets it pass, one
    // at -0.50 does not, and a loser without a score refuses it.
    static bool isConfidentEarly(const CloudTranscription& winner, const CloudTranscription& loser) {
        constexpr double leadBelowConfident = 0.15;
        if (!isWordy(winner.text)) return false;
        if (!winner.avgLogprob || *winner.avgLogprob >= earlyConfidentLogprob) return true;
        return loser.avgLogprob && *winner.avgLogprob - *loser.avgLogprob >= leadBelowConfident;
    }

    // A winner that fails the confidence test gives no answer; the loser is not tried in its
    // place.
    std::optional<std::string> pickAndConfirm(const Candidate& primary, const Candidate& alternate, double margin,
                                              bool preferAlternateOnTie) const {
        const Picked picked = pickBetter(primary, alternate, margin, preferAlternateOnTie);
        if (!isConfidentEarly(picked.winner.result, picked.loser.result)) return std::nullopt;
        return picked.winner.lang;
    }

    // The two forced recognitions, run together; none when either failed or the caller was stopped.
    std::optional<std::pair<CloudTranscription, CloudTranscription>> paired(const std::string& firstLang,
                                                                            const std::string& secondLang) const {
        if (stop_.stop_requested()) return std::nullopt;
        Recognition firstCall(stop_, recognitionOf(transcribe_, firstLang));
        Recognition secondCall(stop_, recognitionOf(transcribe_, secondLang));
        const auto firstRecognition = resultOf(firstCall);
        // Returning here destroys secondCall, which stops and joins it, as one recognition alone
        // is of no use.
        if (!firstRecognition) return std::nullopt;
        const auto secondRecognition = resultOf(secondCall);
        if (!secondRecognition || stop_.stop_requested()) return std::nullopt;
        return std::pair(*firstRecognition, *secondRecognition);
    }

    // Counterpart of awaitedChild that yields an empty optional where that one throws.
    static std::optional<CloudTranscription> resultOf(Recognition& recognition) {
        try {
            return recognition.get();
        } catch (...) {
            return std::nullopt;
        }
    }

    // Counterpart of awaited for a call on this thread: a stop and a failure both become an empty
    // optional.
    template <class Call>
    std::optional<CloudTranscription> attempt(Call&& call) const {
        if (stop_.stop_requested()) return std::nullopt;
        try {
            return call();
        } catch (...) {
            return std::nullopt;
        }
    }

    // Demands more than the turn path: without coherence behind the pick, both scores must exist
    // and the winner must lead clearly.
    std::optional<std::string> closePair() const {
        constexpr double sameTextGap = 0.05;
        constexpr double leastLead = 0.03;
        constexpr double leadBelowConfident = 0.15;
        const auto recognitions = paired(first_, second_);
        if (!recognitions) return std::nullopt;
        const ClosePairPick pick =
            pickClosePair({first_, recognitions->first}, {second_, recognitions->second}, myLang_, theirLang_);
        const CloudTranscription& winner = pick.winner.result;
        const CloudTranscription& loser = pick.loser.result;
        if (!isWordy(winner.text)) return std::nullopt;
        if (pick.decidedByCoherence) return pick.winner.lang;
        if (!winner.avgLogprob || !loser.avgLogprob) return std::nullopt;
        const double lead = *winner.avgLogprob - *loser.avgLogprob;
        // Equal letters mean the texts do not separate the languages, so a small gap proves
        // nothing: -0.30 against -0.34 gives 0.04 and no answer. With different texts the same
        // lead passes this test and the next. The absolute value is taken because the picked
        // winner may have the lower score.
        if (normalizedLetters(winner.text) == normalizedLetters(loser.text) && std::abs(lead) < sameTextGap)
            return std::nullopt;
        // Also catches a negative lead, where the pick went against the scores.
        if (lead < leastLead) return std::nullopt;
        if (*winner.avgLogprob < earlyConfidentLogprob && lead < leadBelowConfident) return std::nullopt;
        return pick.winner.lang;
    }

    // Follows the order of the turn path, but confirms comparisons with isConfidentEarly and
    // returns only the language.
    std::optional<std::string> detection() const {
        const auto detected = attempt([&] { return detect_(stop_); });
        if (!detected || isEmpty(*detected)) return std::nullopt;
        if (detected->language == myLang_ || detected->language == theirLang_)
            return detectedOneOfTwo(*detected->language == myLang_ ? myLang_ : theirLang_, *detected);
        const auto candidate = inferFromFallback(detected->language, detected->text, myLang_, theirLang_);
        if (!candidate) {
            const auto recognitions = paired(first_, second_);
            if (!recognitions) return std::nullopt;
            return pickAndConfirm({first_, recognitions->first}, {second_, recognitions->second}, 0, false);
        }
        // The inferred language is accepted without a new recognition, because only the language
        // is wanted and not a text in it.
        if (isWordy(detected->text) && !isDoubtful(*detected)) return candidate;
        const std::string& otherLang = other(*candidate);
        // Both languages are recognised afresh, so the comparison is between two forced results
        // and not with the detected text.
        const auto recognitions = paired(*candidate, otherLang);
        if (!recognitions) return std::nullopt;
        return pickAndConfirm({*candidate, recognitions->first}, {otherLang, recognitions->second}, 0, false);
    }

    std::optional<std::string> detectedOneOfTwo(const std::string& language, const CloudTranscription& detected) const {
        const std::string& otherLang = other(language);
        const bool readsAsOther = textLanguageMatch(detected.text, myLang_, theirLang_) == otherLang;
        // A label the text does not contradict is final here: text that is not wordy gives no
        // answer instead of a second call.
        if (!readsAsOther && !isDoubtful(detected))
            return isWordy(detected.text) ? std::optional(language) : std::nullopt;
        const auto again = attempt([&] { return transcribe_(otherLang, stop_); });
        if (!again) return std::nullopt;
        // The same margin and tie rule as for a full turn, followed by the confidence test.
        return pickAndConfirm({language, detected}, {otherLang, *again}, readsAsOther ? 0 : switchMargin, readsAsOther);
    }

    const std::string& myLang_;
    const std::string& theirLang_;
    const std::string first_;
    const std::string second_;
    const Detect& detect_;
    const Transcribe& transcribe_;
    const Decide& classify_;
    const std::stop_token stop_;
};

}  // namespace

// The temporary lives until run() has returned, which keeps the references it holds and those
// captured by its children valid.
TurnResult resolveTurn(const std::string& myLang, const std::string& theirLang, const std::string& lastLang,
                       const Detect& detect, const Transcribe& transcribe, const Decide& earlyDecision,
                       const Decide& classify, std::stop_token stop) {
    return TurnResolution(myLang, theirLang, lastLang, detect, transcribe, earlyDecision, classify, std::move(stop))
        .run();
}

TurnResult resolveManualTurn(const std::string& expectedLang, const std::string& otherLang, const Detect& detect,
                             const Transcribe& transcribe, const Decide& classify, std::stop_token stop) {
    return ManualTurnResolution(expectedLang, otherLang, detect, transcribe, classify, std::move(stop)).run();
}

std::optional<std::string> resolveEarly(const std::string& myLang, const std::string& theirLang,
                                        const std::string& lastLang, const Detect& detect, const Transcribe& transcribe,
                                        const Decide& classify, std::stop_token stop) {
    return EarlyResolution(myLang, theirLang, lastLang, detect, transcribe, classify, std::move(stop)).run();
}

}  // namespace tolvex::ConversationLanguage
