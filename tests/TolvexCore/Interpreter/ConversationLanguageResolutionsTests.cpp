/*
 * Drives the three resolutions with scripted functions and checks, row by row, how each run ended,
 * what it gave and which calls it made. A row's replies and groups go into a ClScriptedCalls,
 * clRunResolution runs the resolution and turns its end into a ClEnding, and clExpectCalls then
 * reads the recorded calls. Starts and ends are ticks of one counter, so overlap and sequence are
 * read without a clock. The resolution may call from several threads, and the mutex in
 * ClScriptedCalls guards the records they share. The calls are checked after the resolution has
 * returned, because by then each of them must have ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Interpreter/ConversationLanguageResolutions.hpp"

namespace tolvex {
namespace {

namespace CL = ConversationLanguage;
using namespace std::chrono_literals;
using ClNames = std::vector<std::string>;
using ClGroups = std::vector<std::set<std::string>>;

// A type of its own lets clRunResolution tell a planned failure from a CancellationError and from
// an unexpected exception, which it does not catch.
struct ClScriptedFailure : std::exception {
    const char* what() const noexcept override { return "scripted failure"; }
};

// What one scripted function does when called: answer, fail, or stay open until its call is stopped (then fail
// with a CancellationError, as the cloud recogniser does).
struct ClReply {
    // The builders below set at most one of the two answers. A reply with neither is an undecided
    // classification when asked through decide(), and a logic_error when asked for as a
    // transcription.
    std::optional<CloudTranscription> transcription{};
    std::optional<CloudLanguageDecision> decision{};
    bool fails = false;
    bool heldUntilStopped = false;
    bool cancels = false;  // fails with a CancellationError of its own, no stop asked
};

ClReply clSaid(const std::string& text, std::optional<std::string> language, std::optional<double> logprob) {
    return {CloudTranscription{text, std::move(language), logprob}, std::nullopt};
}
// Not the same as clSaid with an empty text, which still has a language and a log-probability. In
// the turn rows a detection that said nothing drops the turn at once, while clSaid("", "ru", -0.2)
// is an unusable text that leads to a recognition in the other language.
ClReply clNothingSaid() { return {CloudTranscription{}, std::nullopt}; }
ClReply clDecided(const std::string& language, std::map<std::string, double> probabilities) {
    return {std::nullopt, CloudLanguageDecision{language, std::move(probabilities)}};
}
// The function exists and answers, but without a decision. That differs from passing an empty
// CL::Decide, which tells the resolution that it has no such function.
ClReply clUndecided() { return {}; }
ClReply clFails() { return {.fails = true}; }
ClReply clHeld() { return {.heldUntilStopped = true}; }
ClReply clCancels() { return {.cancels = true}; }

// The functions a resolution is given, scripted by name ("detect", "transcribe:<language>", "classify", "early").
// Every call is recorded with its start and end on one counter and its stop token. Calls named in one group of
// `together` wait, before they answer, until every call of their group runs, so that calls started together are
// seen overlapping and calls awaited one after the other are not (a call waits at most two seconds).
class ClScriptedCalls {
public:
    struct Call {
        std::string name;
        // Ticks are taken under the mutex from one counter, so no two are equal and the starts and
        // ends of all calls form a single order.
        int start = 0;
        int end = 0;  // 0 while it runs
        // The copy shares the stop state of its source, so it can still be asked after the run. It
        // also reports a stop that came after the call itself had ended.
        std::stop_token stop;
    };

    ClScriptedCalls(std::map<std::string, ClReply> replies, ClGroups together)
        : replies_(std::move(replies)), together_(std::move(together)) {}

    // The functions handed out keep a pointer to this object, so it must outlive the resolution
    // that calls them.
    CL::Detect detect() {
        return [this](std::stop_token stop) { return transcriptionOf(run("detect", stop)); };
    }
    CL::Transcribe transcribe() {
        return [this](const std::string& language, std::stop_token stop) {
            return transcriptionOf(run("transcribe:" + language, stop));
        };
    }
    CL::Decide decide(const std::string& name) {
        // A reply without a decision comes back as nullopt; failures and cancellations have
        // already been thrown inside run().
        return [this, name](std::stop_token stop) { return run(name, stop).decision; };
    }

    std::vector<Call> calls() const {
        // The records are copied under the lock, so the caller can go through them while calls are
        // still being added.
        const std::lock_guard lock(mutex_);
        return calls_;
    }

    // Waits until `count` calls run at once.
    bool waitForRunning(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Gives false when the count is not reached within five seconds, so a resolution that
        // makes too few calls cannot block the stopper thread for good.
        return changed_.wait_for(lock, 5s, [&] { return running() >= count; });
    }

private:
    static CloudTranscription transcriptionOf(const ClReply& reply) {
        // A mistake in a row's script, not a planned failure: clRunResolution has no handler for
        // this type, so it is not taken for one of the three endings if it gets that far.
        if (!reply.transcription) throw std::logic_error("a recogniser scripted with a decision");
        return *reply.transcription;
    }

    // Plays one scripted call: it records the start, waits for the call's group, holds if asked
    // to, records the end and only then throws or returns. As the end is set before the throw, a
    // failed or cancelled call also counts as finished.
    ClReply run(const std::string& name, std::stop_token stop) {
        // Made before the lock is taken and so ended after it is given back: a stop wakes the waits below.
        const std::stop_callback wake(stop, [this] {
            // Taking the mutex here keeps the wake-up from falling between a waiter's test of its
            // condition and the moment it sleeps. If the stop was asked before the call began,
            // this runs inside the callback's constructor on the same thread, which would deadlock
            // if the lock below were already held.
            const std::lock_guard wakeLock(mutex_);
            changed_.notify_all();
        });
        std::unique_lock lock(mutex_);
        // An index rather than a reference, because other calls append to the vector while this
        // one waits and may move its elements.
        const std::size_t index = calls_.size();
        calls_.push_back({name, ++tick_, 0, stop});
        // The new call may be the one that completes a group or reaches the count that
        // waitForRunning waits for.
        changed_.notify_all();
        const auto found = replies_.find(name);
        // A name without a reply behaves like a scripted failure, so the resolution still comes to
        // an end, and the test is marked as failed below.
        const ClReply reply = found == replies_.end() ? clFails() : found->second;
        waitForGroup(lock, name, stop);
        // The five seconds keep a resolution that never stops its calls from hanging the run. The
        // call then ends all the same, and clExpectCalls finds it missing among the stopped ones.
        if (reply.heldUntilStopped) changed_.wait_for(lock, 5s, [&] { return stop.stop_requested(); });
        // From here the call no longer counts as running, and the waiters are told because their
        // counts have changed.
        calls_[index].end = ++tick_;
        changed_.notify_all();
        if (found == replies_.end()) ADD_FAILURE() << "unscripted call " << name;
        if (reply.heldUntilStopped || reply.cancels) throw CancellationError();
        if (reply.fails) throw ClScriptedFailure();
        return reply;
    }

    // Once every call of a group ran at the same moment, the group is let go for good.
    void waitForGroup(std::unique_lock<std::mutex>& lock, const std::string& name, const std::stop_token& stop) {
        // A name that belongs to no group falls straight through the loop, so its call answers at
        // once.
        for (std::size_t group = 0; group < together_.size(); ++group) {
            if (!together_[group].contains(name)) continue;
            // The condition is tested with the lock held, so it may read the records and mark the
            // group. If the group never fills, the call goes on after two seconds, and the missing
            // overlap is reported later by clExpectCalls.
            changed_.wait_for(lock, 2s, [&] {
                const auto running = std::ranges::count_if(
                    calls_, [&](const Call& call) { return call.end == 0 && together_[group].contains(call.name); });
                // The mark is needed because the running count falls again as soon as the first
                // member ends. With es started at tick 1 and pt at tick 2, pt sees two running,
                // marks the group and ends at tick 3; es then wakes, counts only itself, finds the
                // mark and ends at tick 4.
                if (running >= static_cast<long>(together_[group].size())) releasedGroups_.insert(group);
                return stop.stop_requested() || releasedGroups_.contains(group);
            });
        }
    }

    // The caller must hold the mutex; waitForRunning does, since its condition is tested under the
    // lock.
    std::size_t running() const {
        return static_cast<std::size_t>(std::ranges::count_if(calls_, [](const Call& call) { return call.end == 0; }));
    }

    const std::map<std::string, ClReply> replies_;
    const ClGroups together_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Call> calls_;
    std::set<std::size_t> releasedGroups_;
    int tick_ = 0;
};

enum class ClEnding { result, failure, cancellation };

// Runs a resolution under a stop source that is stopped once `stopWhenRunning` calls run (0: never), and gives how
// it ended.
template <class Resolution>
ClEnding clRunResolution(ClScriptedCalls& calls, std::size_t stopWhenRunning, Resolution&& resolution) {
    // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    std::stop_source caller;
#pragma GCC diagnostic pop
    // Declared after the stop source, so it is joined before the source is destroyed. The join
    // also means that no request_stop is pending when this function has returned.
    std::jthread stopper;
    if (stopWhenRunning > 0)
        stopper = std::jthread([&] {
            // If too few calls run in time, no stop is asked at all, and the row fails on its
            // ending or on its set of stopped calls instead of being stopped at the wrong point.
            if (calls.waitForRunning(stopWhenRunning)) caller.request_stop();
        });
    // Just the two planned exception types become endings. Another exception leaves the function
    // and fails the test as itself instead of passing for a scripted failure.
    try {
        resolution(caller.get_token());
        return ClEnding::result;
    } catch (const CancellationError&) {
        return ClEnding::cancellation;
    } catch (const ClScriptedFailure&) {
        return ClEnding::failure;
    }
}

// True only when a single group holds both names; being in two different groups does not make two
// calls parallel.
bool clInGroup(const ClGroups& together, const std::string& a, const std::string& b) {
    return std::ranges::any_of(together, [&](const auto& group) { return group.contains(a) && group.contains(b); });
}

// The calls made are exactly the expected ones; calls of one group ran together, and any other two ran one after
// the other in the expected order; none runs any more, and exactly the `stopped` ones saw their stop token stopped.
void clExpectCalls(const ClScriptedCalls& scripted, const ClNames& expected, const ClGroups& together,
                   const std::set<std::string>& stopped, const std::string& label) {
    // One copy is taken up front, so the checks below all look at the same records.
    const auto calls = scripted.calls();
    ClNames names;
    for (const auto& call : calls) names.push_back(call.name);
    ClNames sortedNames = names, sortedExpected = expected;
    // Calls started together may be recorded in either order, so the names are compared sorted;
    // the order that does matter is checked pair by pair below.
    std::ranges::sort(sortedNames);
    std::ranges::sort(sortedExpected);
    // This has to be fatal: callNamed dereferences what it finds, which is valid only once the
    // names are known to match.
    ASSERT_EQ(sortedNames, sortedExpected) << label;
    std::set<std::string> sawStop;
    for (const auto& call : calls) {
        EXPECT_NE(call.end, 0) << label << ": " << call.name << " still runs";
        // This asks the token, not how the call ended, so a call that finished before the stop is
        // listed too if it was given the same token.
        if (call.stop.stop_requested()) sawStop.insert(call.name);
    }
    EXPECT_EQ(sawStop, stopped) << label;
    const auto callNamed = [&](const std::string& name) {
        // The first record with the name is taken, which is enough because no row expects the same
        // name twice.
        return *std::ranges::find(calls, name, &ClScriptedCalls::Call::name);
    };
    // Each pair is looked at once, the earlier name in the row first. Ticks 1 to 4 and 2 to 3
    // overlap, since 1 < 3 and 2 < 4. Two calls awaited in turn have ticks 1 to 2 and 3 to 4, so
    // the first one's end, 2, lies before the other's start, 3.
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t j = i + 1; j < expected.size(); ++j) {
            const auto& a = callNamed(expected[i]);
            const auto& b = callNamed(expected[j]);
            if (clInGroup(together, a.name, b.name))
                EXPECT_TRUE(a.start < b.end && b.start < a.end) << label << ": " << a.name << " with " << b.name;
            else
                EXPECT_LT(a.end, b.start) << label << ": " << a.name << " before " << b.name;
        }
}

// A dropped turn has an empty text and no log-probability. In the turn rows it carries the last
// language, in the manual rows the expected one.
CL::TurnResult clDropped(const std::string& language, bool retried) { return {language, "", std::nullopt, retried}; }

// A full sentence, long enough for its wording to show the language. The early close-pair row
// gives it to both recognitions, so that the text has to outweigh the log-probabilities.
const std::string clPortuguese =
    "Ontem à tarde passeamos durante muito tempo pelo parque antigo, conversamos sobre o trabalho e os planos para o "
    "verão, e depois entramos num pequeno café onde serviam um chá muito gostoso com geleia.";

// In these maps the leading entry has 0.9, which the rows treat as confident; the rows that need
// an unsure classification write 0.6 instead.
const std::map<std::string, double> clSureEn{{"en", 0.9}, {"ru", 0.05}};
const std::map<std::string, double> clSureRu{{"ru", 0.9}, {"en", 0.05}};
const std::map<std::string, double> clSureOther{{"other", 0.9}, {"en", 0.05}};

// One scripted turn. The rows are filled by position, so a new field belongs at the end with a
// default, or each row has to change.
struct ClTurnRow {
    const char* label;
    std::string my, their, last;
    // Whether the resolution is given the function at all. When false it receives an empty
    // CL::Decide, and a call under that name would be impossible.
    bool early, classify;
    std::map<std::string, ClReply> replies;
    ClEnding ending;
    // Compared only when the row ends with a result; rows that fail or are cancelled leave it
    // empty.
    CL::TurnResult expected;
    // The order counts for calls that share no group: each must end before the next one starts.
    // Within a group the order of the names has no effect.
    ClNames calls;
    ClGroups together = {};
    std::set<std::string> stopped = {};
    std::size_t stopWhenRunning = 0;
};

// The rows go through the ways a turn can be settled: one language, two distant languages, an
// early decision, recognitions in parallel with a classification, and a close pair. Their results
// also fix the retried flag. An empty recognition, for example, gives a dropped turn with false,
// whereas a rejected one that had text gives true.
TEST(ConversationLanguageResolutions, ResolveTurn) {
    // Cyrillic letters agree with ru. The early rows use the opposite case: "hello all" recognised
    // as ru does not, so en is tried as well, and the ru text is kept only when that second
    // attempt fails.
    const std::string russianText = "Привет всем, как дела";
    // With a classification at hand, both recognitions start beside it. If one recognition fails,
    // the other two calls are stopped and awaited before the failure comes out, and their own
    // cancellations must not replace it. When the caller stops the turn, all three are stopped and
    // the ending is a cancellation. If both recognitions are empty, the turn is dropped with
    // retried false even though the classification said "other".
    const ClGroups parallelEnRu{{"transcribe:en", "transcribe:ru", "classify"}};
    // A close pair is recognised in both languages at once, and a detection follows only if the
    // texts do not settle it. That detection gives just the language: when it names pt with the
    // text "x", the result still has the text and the -0.3 of the pt recognition. If it fails, the
    // first language wins, which is the last one used when that is in the pair, and otherwise my
    // own.
    const ClGroups pairEsPt{{"transcribe:es", "transcribe:pt"}};
    // For one language the classification runs beside the recognition. An undecided one is
    // followed by a detection, whose text "hello there" replaces "hello" when it names en, and
    // which drops the turn when it names de. Without a classification the detection alone is used,
    // and its text is kept even when it names de.
    const ClGroups oneLanguage{{"transcribe:en", "classify"}};
    // The distant rows fix two limits. A detection at -0.45 is accepted, while one at -0.50 is
    // doubtful and brings a recognition in the other language. That one wins at -0.44, a lead of
    // 0.06, but not at -0.45, a lead of 0.05. A detected gl is taken as a hint for es, which alone
    // is recognised, whereas ja hints at neither language and both are. An early decision that
    // fails leads to both recognitions and then a detection.
    const std::vector<ClTurnRow> rows{
        {"one language, no classify: the detection whatever it names",
         "en",
         "en",
         "en",
         false,
         false,
         {{"detect", clSaid("Thank you for watching!", "de", -0.3)}},
         ClEnding::result,
         {"en", "Thank you for watching!", -0.3, false},
         {"detect"}},
        {"one language, empty detection",
         "en",
         "en",
         "en",
         false,
         false,
         {{"detect", clNothingSaid()}},
         ClEnding::result,
         clDropped("en", false),
         {"detect"}},
        {"one language, empty recognition",
         "en",
         "en",
         "en",
         false,
         true,
         {{"transcribe:en", clNothingSaid()}, {"classify", clDecided("en", clSureEn)}},
         ClEnding::result,
         clDropped("en", false),
         {"transcribe:en", "classify"},
         oneLanguage},
        {"one language, classification rejects",
         "en",
         "en",
         "en",
         false,
         true,
         {{"transcribe:en", clSaid("hello", "en", -0.2)}, {"classify", clDecided("other", clSureOther)}},
         ClEnding::result,
         clDropped("en", true),
         {"transcribe:en", "classify"},
         oneLanguage},
        {"one language, classification confident",
         "en",
         "en",
         "en",
         false,
         true,
         {{"transcribe:en", clSaid("hello", "en", -0.2)}, {"classify", clDecided("en", clSureEn)}},
         ClEnding::result,
         {"en", "hello", -0.2, false},
         {"transcribe:en", "classify"},
         oneLanguage},
        {"one language, classification not confident, unusable text",
         "en",
         "en",
         "en",
         false,
         true,
         {{"transcribe:en", clSaid("...", "en", -0.2)}, {"classify", clDecided("en", {{"en", 0.6}})}},
         ClEnding::result,
         clDropped("en", true),
         {"transcribe:en", "classify"},
         oneLanguage},
        {"one language, no classification, detection names another",
         "en",
         "en",
         "en",
         false,
         true,
         {{"transcribe:en", clSaid("hello", "en", -0.2)},
          {"classify", clUndecided()},
          {"detect", clSaid("hallo", "de", -0.2)}},
         ClEnding::result,
         clDropped("en", true),
         {"transcribe:en", "classify", "detect"},
         oneLanguage},
        {"one language, no classification, detection names it",
         "en",
         "en",
         "en",
         false,
         true,
         {{"transcribe:en", clSaid("hello", "en", -0.2)},
          {"classify", clUndecided()},
          {"detect", clSaid("hello there", "en", -0.3)}},
         ClEnding::result,
         {"en", "hello there", -0.3, false},
         {"transcribe:en", "classify", "detect"},
         oneLanguage},
        {"distant, detection accepted",
         "en",
         "ru",
         "en",
         false,
         false,
         {{"detect", clSaid(russianText, "ru", -0.30)}},
         ClEnding::result,
         {"ru", russianText, -0.30, false},
         {"detect"}},
        {"distant, -0.45 is not doubtful",
         "en",
         "ru",
         "en",
         false,
         false,
         {{"detect", clSaid(russianText, "ru", -0.45)}},
         ClEnding::result,
         {"ru", russianText, -0.45, false},
         {"detect"}},
        {"distant, doubtful detection, the other recognition wins by more than the margin",
         "en",
         "ru",
         "en",
         false,
         false,
         {{"detect", clSaid(russianText, "ru", -0.50)}, {"transcribe:en", clSaid("hello all", "en", -0.44)}},
         ClEnding::result,
         {"en", "hello all", -0.44, true},
         {"detect", "transcribe:en"}},
        {"distant, doubtful detection, the other recognition within the margin",
         "en",
         "ru",
         "en",
         false,
         false,
         {{"detect", clSaid(russianText, "ru", -0.50)}, {"transcribe:en", clSaid("hello all", "en", -0.45)}},
         ClEnding::result,
         {"ru", russianText, -0.50, true},
         {"detect", "transcribe:en"}},
        {"distant, failed re-recognition after a usable detection",
         "en",
         "ru",
         "en",
         false,
         false,
         {{"detect", clSaid(russianText, "ru", -0.50)}, {"transcribe:en", clFails()}},
         ClEnding::result,
         {"ru", russianText, -0.50, true},
         {"detect", "transcribe:en"}},
        {"distant, a recogniser's own cancellation is a failure to fall back on",
         "en",
         "ru",
         "en",
         false,
         false,
         {{"detect", clSaid(russianText, "ru", -0.50)}, {"transcribe:en", clCancels()}},
         ClEnding::result,
         {"ru", russianText, -0.50, true},
         {"detect", "transcribe:en"}},
        {"distant, failed re-recognition after an unusable detection",
         "en",
         "ru",
         "en",
         false,
         false,
         {{"detect", clSaid("", "ru", -0.2)}, {"transcribe:en", clFails()}},
         ClEnding::failure,
         {},
         {"detect", "transcribe:en"}},
        {"distant, empty detection",
         "en",
         "ru",
         "ru",
         false,
         false,
         {{"detect", clNothingSaid()}},
         ClEnding::result,
         clDropped("ru", false),
         {"detect"}},
        {"distant, a language inferred from a group",
         "es",
         "de",
         "de",
         false,
         false,
         {{"detect", clSaid("hola", "gl", -0.2)}, {"transcribe:es", clSaid("hola amigos", "es", -0.3)}},
         ClEnding::result,
         {"es", "hola amigos", -0.3, true},
         {"detect", "transcribe:es"}},
        {"distant, nothing inferred: both languages together",
         "en",
         "es",
         "es",
         false,
         false,
         {{"detect", clSaid("ok", "ja", -0.2)},
          {"transcribe:en", clSaid("okay", "en", -0.5)},
          {"transcribe:es", clSaid("vale", "es", -0.3)}},
         ClEnding::result,
         {"es", "vale", -0.3, true},
         {"detect", "transcribe:es", "transcribe:en"},
         {{"transcribe:es", "transcribe:en"}}},
        {"early decision rejects",
         "en",
         "ru",
         "ru",
         true,
         false,
         {{"early", clDecided("other", clSureOther)}},
         ClEnding::result,
         clDropped("ru", false),
         {"early"}},
        {"early decision, empty recognition",
         "en",
         "ru",
         "en",
         true,
         false,
         {{"early", clDecided("ru", clSureRu)}, {"transcribe:ru", clNothingSaid()}},
         ClEnding::result,
         clDropped("en", false),
         {"early", "transcribe:ru"}},
        {"early decision accepted",
         "en",
         "ru",
         "en",
         true,
         false,
         {{"early", clDecided("ru", clSureRu)}, {"transcribe:ru", clSaid(russianText, "ru", -0.7)}},
         ClEnding::result,
         {"ru", russianText, -0.7, false},
         {"early", "transcribe:ru"}},
        {"early decision, the letters say the other language",
         "en",
         "ru",
         "en",
         true,
         false,
         {{"early", clDecided("ru", clSureRu)},
          {"transcribe:ru", clSaid("hello all", "ru", -0.7)},
          {"transcribe:en", clSaid("hello all", "en", -0.2)}},
         ClEnding::result,
         {"en", "hello all", -0.2, true},
         {"early", "transcribe:ru", "transcribe:en"}},
        {"early decision, unusable, re-recognition fails",
         "en",
         "ru",
         "en",
         true,
         false,
         {{"early", clDecided("ru", clSureRu)},
          {"transcribe:ru", clSaid(" ", "ru", -0.7)},
          {"transcribe:en", clFails()}},
         ClEnding::failure,
         {},
         {"early", "transcribe:ru", "transcribe:en"}},
        {"early decision re-recognised, the re-recognition fails",
         "en",
         "ru",
         "en",
         true,
         false,
         {{"early", clDecided("ru", clSureRu)},
          {"transcribe:ru", clSaid("hello all", "ru", -0.7)},
          {"transcribe:en", clFails()}},
         ClEnding::result,
         {"ru", "hello all", -0.7, true},
         {"early", "transcribe:ru", "transcribe:en"}},
        {"early decision that fails counts as none",
         "en",
         "ru",
         "en",
         true,
         false,
         {{"early", clFails()},
          {"transcribe:en", clSaid("hello", "en", -0.2)},
          {"transcribe:ru", clSaid(russianText, "ru", -0.3)},
          {"detect", clSaid("hello", "en", -0.2)}},
         ClEnding::result,
         {"en", "hello", -0.2, false},
         {"early", "transcribe:en", "transcribe:ru", "detect"},
         {{"transcribe:en", "transcribe:ru"}}},
        {"parallel, the chosen recognition is not usable",
         "en",
         "ru",
         "ru",
         false,
         true,
         {{"transcribe:en", clSaid("privet", "en", -0.9)},
          {"transcribe:ru", clSaid("...", "ru", -0.3)},
          {"classify", clDecided("ru", clSureRu)}},
         ClEnding::result,
         clDropped("ru", true),
         {"transcribe:ru", "transcribe:en", "classify"},
         parallelEnRu},
        {"parallel, confident classification",
         "en",
         "ru",
         "ru",
         false,
         true,
         {{"transcribe:en", clSaid("privet", "en", -0.9)},
          {"transcribe:ru", clSaid(russianText, "ru", -0.3)},
          {"classify", clDecided("ru", clSureRu)}},
         ClEnding::result,
         {"ru", russianText, -0.3, true},
         {"transcribe:ru", "transcribe:en", "classify"},
         parallelEnRu},
        {"parallel, classification rejects",
         "en",
         "ru",
         "ru",
         false,
         true,
         {{"transcribe:en", clSaid("privet", "en", -0.9)},
          {"transcribe:ru", clSaid(russianText, "ru", -0.3)},
          {"classify", clDecided("other", clSureOther)}},
         ClEnding::result,
         clDropped("ru", true),
         {"transcribe:ru", "transcribe:en", "classify"},
         parallelEnRu},
        {"parallel, both empty",
         "en",
         "ru",
         "ru",
         false,
         true,
         {{"transcribe:en", clNothingSaid()},
          {"transcribe:ru", clNothingSaid()},
          {"classify", clDecided("other", clSureOther)}},
         ClEnding::result,
         clDropped("ru", false),
         {"transcribe:ru", "transcribe:en", "classify"},
         parallelEnRu},
        {"parallel, a transcribe failure surfaces after the others ended",
         "en",
         "ru",
         "en",
         false,
         true,
         {{"transcribe:en", clFails()}, {"transcribe:ru", clHeld()}, {"classify", clHeld()}},
         ClEnding::failure,
         {},
         {"transcribe:en", "transcribe:ru", "classify"},
         parallelEnRu,
         {"transcribe:ru", "classify"}},
        {"caller stopped while recognitions run",
         "en",
         "ru",
         "en",
         false,
         true,
         {{"transcribe:en", clHeld()}, {"transcribe:ru", clHeld()}, {"classify", clHeld()}},
         ClEnding::cancellation,
         {},
         {"transcribe:en", "transcribe:ru", "classify"},
         parallelEnRu,
         {"transcribe:en", "transcribe:ru", "classify"},
         3},
        {"close pair decided by signal; lastLang neither: es first",
         "es",
         "pt",
         "fr",
         false,
         false,
         {{"transcribe:es", clSaid("", "es", -0.2)}, {"transcribe:pt", clSaid("obrigado", "pt", -0.3)}},
         ClEnding::result,
         {"pt", "obrigado", -0.3, true},
         {"transcribe:es", "transcribe:pt"},
         pairEsPt},
        {"close pair undecided, detection fails: the first wins",
         "es",
         "pt",
         "fr",
         false,
         false,
         {{"transcribe:es", clSaid("", "es", -0.2)}, {"transcribe:pt", clSaid(" ", "pt", -0.3)}, {"detect", clFails()}},
         ClEnding::result,
         {"es", "", -0.2, true},
         {"transcribe:es", "transcribe:pt", "detect"},
         pairEsPt},
        {"close pair undecided, lastLang pt: pt first",
         "es",
         "pt",
         "pt",
         false,
         false,
         {{"transcribe:es", clSaid("", "es", -0.2)}, {"transcribe:pt", clSaid(" ", "pt", -0.3)}, {"detect", clFails()}},
         ClEnding::result,
         {"pt", " ", -0.3, true},
         {"transcribe:pt", "transcribe:es", "detect"},
         pairEsPt},
        {"close pair undecided, detection names the second",
         "es",
         "pt",
         "es",
         false,
         false,
         {{"transcribe:es", clSaid("", "es", -0.2)},
          {"transcribe:pt", clSaid(" ", "pt", -0.3)},
          {"detect", clSaid("x", "pt", -0.3)}},
         ClEnding::result,
         {"pt", " ", -0.3, true},
         {"transcribe:es", "transcribe:pt", "detect"},
         pairEsPt},
    };
    for (const auto& row : rows) {
        // A new script for each row, so ticks, records and released groups do not carry over from
        // one row to the next.
        ClScriptedCalls scripted(row.replies, row.together);
        std::optional<CL::TurnResult> result;
        const ClEnding ending = clRunResolution(scripted, row.stopWhenRunning, [&](std::stop_token stop) {
            // The result is assigned only if the resolution returns; after an exception it stays
            // empty, which the check below allows for.
            result = CL::resolveTurn(row.my, row.their, row.last, scripted.detect(), scripted.transcribe(),
                                     row.early ? scripted.decide("early") : CL::Decide{},
                                     row.classify ? scripted.decide("classify") : CL::Decide{}, stop);
        });
        // The ending is checked first and without ending the test, so a row that fails instead of
        // giving a result still has its calls checked.
        EXPECT_EQ(ending, row.ending) << row.label;
        if (row.ending == ClEnding::result && result) {
            EXPECT_EQ(*result, row.expected) << row.label;
        }
        clExpectCalls(scripted, row.calls, row.together, row.stopped, row.label);
    }
}

// The manual counterpart of the turn row. It has no last language and no early decision, since
// resolveManualTurn takes neither.
struct ClManualRow {
    const char* label;
    std::string expectedLang, otherLang;
    bool classify;
    std::map<std::string, ClReply> replies;
    ClEnding ending;
    CL::TurnResult expected;
    ClNames calls;
    ClGroups together = {};
    std::set<std::string> stopped = {};
    std::size_t stopWhenRunning = 0;
};

// Here the language was chosen beforehand, so the turn is either given in the expected language or
// dropped. No row switches to the other language, not even when the classification or the
// detection names it with confidence.
TEST(ConversationLanguageResolutions, ResolveManualTurn) {
    // As with a spoken turn, recognition and classification overlap. When the recognition fails,
    // the classification is still held open, so the resolution has to stop it and wait for its end
    // before the failure comes out. When the classification is unsure, at 0.6, the letters decide:
    // a Cyrillic text recognised as en is dropped.
    const ClGroups withClassification{{"transcribe:en", "classify"}};
    // The limit on the log-probability depends on the path. After a detection that names gl, the
    // recognition in es is kept at -0.40 and dropped at -0.50. A detection that names es itself is
    // kept even at -0.80, and the ru recognition of the close pair even at -0.9, where only
    // letters that belong to uk drop it.
    const std::vector<ClManualRow> rows{
        {"one language, detection names it",
         "en",
         "en",
         false,
         {{"detect", clSaid("hello", "en", -0.3)}},
         ClEnding::result,
         {"en", "hello", -0.3, false},
         {"detect"}},
        {"one language, detection names none",
         "en",
         "en",
         false,
         {{"detect", clSaid("hello", std::nullopt, -0.3)}},
         ClEnding::result,
         {"en", "hello", -0.3, false},
         {"detect"}},
        {"one language, detection names another",
         "en",
         "en",
         false,
         {{"detect", clSaid("hallo", "de", -0.3)}},
         ClEnding::result,
         clDropped("en", true),
         {"detect"}},
        {"classification rejects a recognition",
         "en",
         "ru",
         true,
         {{"transcribe:en", clSaid("hello", "en", -0.2)}, {"classify", clDecided("other", clSureOther)}},
         ClEnding::result,
         clDropped("en", true),
         {"transcribe:en", "classify"},
         withClassification},
        {"classification rejects, empty recognition",
         "en",
         "ru",
         true,
         {{"transcribe:en", clNothingSaid()}, {"classify", clDecided("other", clSureOther)}},
         ClEnding::result,
         clDropped("en", false),
         {"transcribe:en", "classify"},
         withClassification},
        {"classification names the other language",
         "en",
         "ru",
         true,
         {{"transcribe:en", clSaid("hello", "en", -0.2)}, {"classify", clDecided("ru", clSureRu)}},
         ClEnding::result,
         clDropped("en", true),
         {"transcribe:en", "classify"},
         withClassification},
        {"classification accepts",
         "en",
         "ru",
         true,
         {{"transcribe:en", clSaid("hello", "en", -0.2)}, {"classify", clDecided("en", clSureEn)}},
         ClEnding::result,
         {"en", "hello", -0.2, false},
         {"transcribe:en", "classify"},
         withClassification},
        {"unsure classification, the letters say the other",
         "en",
         "ru",
         true,
         {{"transcribe:en", clSaid("привет", "en", -0.2)}, {"classify", clDecided("en", {{"en", 0.6}})}},
         ClEnding::result,
         clDropped("en", true),
         {"transcribe:en", "classify"},
         withClassification},
        {"a transcribe failure ends the classification first",
         "en",
         "ru",
         true,
         {{"transcribe:en", clFails()}, {"classify", clHeld()}},
         ClEnding::failure,
         {},
         {"transcribe:en", "classify"},
         withClassification,
         {"classify"}},
        {"close pair, no classify: the recognition unchecked",
         "ru",
         "uk",
         false,
         {{"transcribe:ru", clSaid("Thank you for watching!", "ru", -0.9)}},
         ClEnding::result,
         {"ru", "Thank you for watching!", -0.9, false},
         {"transcribe:ru"}},
        {"close pair, no classify: Ukrainian letters drop it",
         "ru",
         "uk",
         false,
         {{"transcribe:ru", clSaid("її", "ru", -0.2)}},
         ClEnding::result,
         clDropped("ru", false),
         {"transcribe:ru"}},
        {"third language in the group, sure second recognition",
         "es",
         "de",
         false,
         {{"detect", clSaid("hola", "gl", -0.3)}, {"transcribe:es", clSaid("hola amigos", "es", -0.40)}},
         ClEnding::result,
         {"es", "hola amigos", -0.40, true},
         {"detect", "transcribe:es"}},
        {"third language in the group, doubtful second recognition",
         "es",
         "de",
         false,
         {{"detect", clSaid("hola", "gl", -0.3)}, {"transcribe:es", clSaid("hola amigos", "es", -0.50)}},
         ClEnding::result,
         clDropped("es", true),
         {"detect", "transcribe:es"}},
        {"detection names the other language",
         "es",
         "de",
         false,
         {{"detect", clSaid("hallo", "de", -0.3)}},
         ClEnding::result,
         clDropped("es", true),
         {"detect"}},
        {"detection names it, doubtful",
         "es",
         "de",
         false,
         {{"detect", clSaid("hola amigos", "es", -0.80)}},
         ClEnding::result,
         {"es", "hola amigos", -0.80, false},
         {"detect"}},
        {"caller stopped during the detection",
         "es",
         "de",
         false,
         {{"detect", clHeld()}},
         ClEnding::cancellation,
         {},
         {"detect"},
         {},
         {"detect"},
         1},
    };
    for (const auto& row : rows) {
        ClScriptedCalls scripted(row.replies, row.together);
        std::optional<CL::TurnResult> result;
        const ClEnding ending = clRunResolution(scripted, row.stopWhenRunning, [&](std::stop_token stop) {
            // No early function is passed, and an empty CL::Decide stands for a missing
            // classification, as in the loop above.
            result = CL::resolveManualTurn(row.expectedLang, row.otherLang, scripted.detect(), scripted.transcribe(),
                                           row.classify ? scripted.decide("classify") : CL::Decide{}, stop);
        });
        EXPECT_EQ(ending, row.ending) << row.label;
        if (row.ending == ClEnding::result && result) {
            EXPECT_EQ(*result, row.expected) << row.label;
        }
        // The calls are checked for failed and stopped rows too, which is where a call left
        // running would show.
        clExpectCalls(scripted, row.calls, row.together, row.stopped, row.label);
    }
}

// This row has no ending field, because resolveEarly is expected to return in each case, also
// after a failure or a stop.
struct ClEarlyRow {
    const char* label;
    std::string my, their, last;
    bool classify;
    std::map<std::string, ClReply> replies;
    // Empty means that no early answer is given, which is a normal outcome and not an error.
    std::optional<std::string> expected;
    ClNames calls;
    ClGroups together = {};
    std::set<std::string> stopped = {};
    std::size_t stopWhenRunning = 0;
};

// An early answer is given only when it is clear. Rejections, backchannels, narrow leads, failures
// and stops lead to nullopt instead of an exception or a guess.
TEST(ConversationLanguageResolutions, ResolveEarly) {
    const ClGroups pairEsPt{{"transcribe:es", "transcribe:pt"}};
    // Used after a detection that names ja, which points to neither en nor es: both are recognised
    // together, and es wins with -0.3 against -0.9.
    const ClGroups pairEnEs{{"transcribe:en", "transcribe:es"}};
    // Builds a row for es and pt that differs only in texts, log-probabilities and answer. No
    // detection is scripted, so one made for an undecided pair would fail the row; resolveTurn
    // does make that extra call, resolveEarly does not.
    const auto closePair = [&](const char* label, const std::string& esText, double es, const std::string& ptText,
                               double pt, std::optional<std::string> expected) {
        return ClEarlyRow{label,
                          "es",
                          "pt",
                          "es",
                          false,
                          {{"transcribe:es", clSaid(esText, "es", es)}, {"transcribe:pt", clSaid(ptText, "pt", pt)}},
                          std::move(expected),
                          {"transcribe:es", "transcribe:pt"},
                          pairEsPt};
    };
    // For the close pair, a lead of 0.02 at -0.30 is too small. A weak winner at -0.70 needs more:
    // 0.10 is not enough, 0.20 is. A winning "mhm" gives no answer in spite of its lead of 0.6,
    // because it is a backchannel. In the doubtful detection rows the other language needs the
    // same lead as in resolveTurn: -0.44 beats -0.5, and -0.45 does not.
    const std::vector<ClEarlyRow> rows{
        {"one language: nothing called", "en", "en", "en", true, {}, std::nullopt, {}},
        {"classification rejects",
         "en",
         "ru",
         "en",
         true,
         {{"classify", clDecided("other", clSureOther)}},
         std::nullopt,
         {"classify"}},
        {"classification names their language",
         "en",
         "ru",
         "en",
         true,
         {{"classify", clDecided("ru", clSureRu)}},
         "ru",
         {"classify"}},
        // Words of at most five letters, which no text test places in es or pt.
        closePair("close pair, same letters, close log-probabilities", "Ola", -0.30, "ola!", -0.32, std::nullopt),
        closePair("close pair, lead below 0.03", "Ola", -0.30, "hola", -0.32, std::nullopt),
        closePair("close pair, weak winner, lead below 0.15", "Ola", -0.70, "hola", -0.80, std::nullopt),
        closePair("close pair, weak winner, lead of 0.2", "Ola", -0.70, "hola", -0.90, "es"),
        closePair("close pair, the second wins", "Ola", -0.90, "hola", -0.30, "pt"),
        closePair("close pair, a backchannel wins", "Ola", -0.90, "mhm", -0.30, std::nullopt),
        // The recogniser reads the same sentence as Portuguese: the recognition forced into es reads as the other.
        closePair("close pair, decided by coherence", clPortuguese, -0.10, clPortuguese, -0.90, "pt"),
        {"close pair, a failed recognition",
         "es",
         "pt",
         "es",
         false,
         {{"transcribe:es", clFails()}, {"transcribe:pt", clHeld()}},
         std::nullopt,
         {"transcribe:es", "transcribe:pt"},
         pairEsPt,
         {"transcribe:pt"}},
        {"detection names mine",
         "en",
         "ru",
         "en",
         false,
         {{"detect", clSaid("hello there", "en", -0.2)}},
         "en",
         {"detect"}},
        {"detection names mine, a backchannel",
         "en",
         "ru",
         "en",
         false,
         {{"detect", clSaid("uh huh", "en", -0.2)}},
         std::nullopt,
         {"detect"}},
        {"doubtful detection, the other wins by the margin",
         "en",
         "ru",
         "en",
         false,
         {{"detect", clSaid("hello there", "en", -0.5)}, {"transcribe:ru", clSaid("хелло зэа", "ru", -0.44)}},
         "ru",
         {"detect", "transcribe:ru"}},
        {"doubtful detection, the other within the margin: the detected language stays",
         "en",
         "ru",
         "en",
         false,
         {{"detect", clSaid("hello there", "en", -0.5)}, {"transcribe:ru", clSaid("хелло зэа", "ru", -0.45)}},
         "en",
         {"detect", "transcribe:ru"}},
        {"detection fails", "en", "ru", "en", false, {{"detect", clFails()}}, std::nullopt, {"detect"}},
        {"third language, nothing inferred: a paired recognition",
         "en",
         "es",
         "es",
         false,
         {{"detect", clSaid("ok", "ja", -0.2)},
          {"transcribe:en", clSaid("okay", "en", -0.9)},
          {"transcribe:es", clSaid("vale", "es", -0.3)}},
         "es",
         {"detect", "transcribe:es", "transcribe:en"},
         pairEnEs},
        {"caller stopped during a paired recognition",
         "en",
         "es",
         "es",
         false,
         {{"detect", clSaid("ok", "ja", -0.2)}, {"transcribe:en", clHeld()}, {"transcribe:es", clHeld()}},
         std::nullopt,
         {"detect", "transcribe:es", "transcribe:en"},
         pairEnEs,
         // The detection was given the caller's own token.
         {"detect", "transcribe:en", "transcribe:es"},
         2},
    };
    for (const auto& row : rows) {
        ClScriptedCalls scripted(row.replies, row.together);
        // The preset value differs from the expected answers, nullopt included, so a row that
        // expects no answer passes only if the resolution really returned one.
        std::optional<std::string> answer = "unset";
        const ClEnding ending = clRunResolution(scripted, row.stopWhenRunning, [&](std::stop_token stop) {
            answer = CL::resolveEarly(row.my, row.their, row.last, scripted.detect(), scripted.transcribe(),
                                      row.classify ? scripted.decide("classify") : CL::Decide{}, stop);
        });
        // The same ending is demanded of each row. In the stopped row the calls themselves throw
        // CancellationError, and the resolution has to turn that into nullopt.
        EXPECT_EQ(ending, ClEnding::result) << row.label;
        EXPECT_EQ(answer, row.expected) << row.label;
        // In the row with a failed recognition, this shows that the pt call was stopped and had
        // ended before nullopt was returned.
        clExpectCalls(scripted, row.calls, row.together, row.stopped, row.label);
    }
}

}  // namespace
}  // namespace tolvex
