/*
 * Feeds hand-made audio, detector output, JSON answers and time points to the CloudSpeech
 * functions and compares the results with values worked out by hand. The tests follow a
 * recording's path: time budgets and load limits, finding and cutting out the voiced audio,
 * splitting it, building request bodies, reading the answers and deciding on a retry. Time is
 * passed in as an argument, so pauses and one-minute windows are checked without sleeping. Each
 * check of the load limits starts from a fresh Load, because its calls change what later calls
 * return.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "Concurrency/Errors.hpp"
#include "Concurrency/TaskContext.hpp"
#include "Localization/ModelError.hpp"
#include "Net/NetworkErrors.hpp"
#include "Recognition/CloudSpeech.hpp"
#include "Recognition/CloudSpeechLoad.hpp"
#include "Text/Base64.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using CloudSpeech::Segment;
using json = nlohmann::json;

// Samples per second. Sample counts below are seconds times this: 448000 is 28 s, 3200 is 0.2 s.
constexpr int rate = 16000;

// A sine of amplitude 0.5, the same on each run, so results can be compared sample by sample. Only
// the first sample is exactly zero, which lets tests tell inserted silence from audio.
std::vector<float> noise(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = 0.5f * static_cast<float>(std::sin(0.37 * i));
    return samples;
}

TEST(CloudSpeech, BudgetsGrowWithTheAudio) {
    EXPECT_DOUBLE_EQ(CloudSpeech::timeout(0, rate), 10);
    // 448000 samples are 28 s, the longest single part. The two timeouts fit 10 s plus 0.4 s per
    // second of audio: 10 + 0.4 * 28 = 21.2.
    EXPECT_DOUBLE_EQ(CloudSpeech::timeout(448000, rate), 21.2);
    EXPECT_DOUBLE_EQ(CloudSpeech::hedgeDelay(160000, rate), 5.7);
    // For 10 s of audio, the overload without a feature gives the interpreter's delay, while
    // dictation hedges after about half of it.
    EXPECT_DOUBLE_EQ(CloudSpeech::hedgeDelay(160000, ModelFeature::interpreter, rate), 5.7);
    EXPECT_DOUBLE_EQ(CloudSpeech::hedgeDelay(160000, ModelFeature::dictation, rate), 2.8);
    EXPECT_EQ(CloudSpeech::minSpeechProbabilityOf(ModelFeature::dictation), 0);
    EXPECT_EQ(CloudSpeech::minSpeechProbabilityOf(ModelFeature::interpreterExtra), 0.8);
    // Dictation adds padding and silence options after the model path; the interpreter passes the
    // path alone and leaves the rest to the tool's defaults.
    EXPECT_EQ(CloudSpeech::vadArgs("silero.bin", ModelFeature::dictation),
              (std::vector<std::string>{"silero.bin", "--pad-ms", "400", "--silence-ms", "1000"}));
    EXPECT_EQ(CloudSpeech::vadArgs("silero.bin", ModelFeature::interpreter), std::vector<std::string>{"silero.bin"});
}

// The pause is the server's wish held between 0.5 and 10 s, or 2 s when it names none. Negative
// and NaN values end at the lower bound; NaN needs care, since comparisons with it are false.
TEST(CloudSpeechLoad, ARefusalPausesWithinItsBoundsAndNeverShortens) {
    struct Case {
        std::optional<double> retryAfter;
        double pause;
    };
    const Clock::Instant t{std::chrono::hours(24)};
    for (const auto& [retryAfter, pause] :
         {Case{std::nullopt, 2}, Case{0.1, 0.5}, Case{60, 10}, Case{3, 3}, Case{-5, 0.5}, Case{std::nan(""), 0.5}}) {
        CloudSpeech::Load load;
        EXPECT_EQ(load.wait(t), 0);
        load.refused(retryAfter, t);
        EXPECT_DOUBLE_EQ(load.wait(t), pause) << retryAfter.value_or(-1);
    }
    // The first refusal blocks until t + 5 s. The second, at t + 1 s, would end at t + 2 s, so the
    // later end stays and 4 s remain. Once the end has passed, the wait is 0, not negative.
    CloudSpeech::Load load;
    load.refused(5, t);
    load.refused(1, t + 1s);
    EXPECT_DOUBLE_EQ(load.wait(t + 1s), 4);
    EXPECT_EQ(load.wait(t + 6s), 0);
}

// mayHedge is not a plain query: a true answer uses up one hedge for the next minute, so asking
// twice can give two answers.
TEST(CloudSpeechLoad, RationsHedgesToOnePerTenRequestsAMinute) {
    const Clock::Instant t{std::chrono::hours(24)};
    CloudSpeech::Load idle;
    EXPECT_TRUE(idle.mayHedge(t));
    // Being turned down records nothing. Otherwise this call would still count at t + 61 s and the
    // next line would fail.
    EXPECT_FALSE(idle.mayHedge(t + 59s));
    EXPECT_TRUE(idle.mayHedge(t + 61s));

    CloudSpeech::Load busy;
    // 25 requests allow 25 / 10 = 2 hedges, rounded down. The idle case above shows that one is
    // allowed even with no requests at all.
    for (int i = 0; i < 25; ++i) busy.noteAsked(t);
    EXPECT_TRUE(busy.mayHedge(t));
    EXPECT_TRUE(busy.mayHedge(t));
    EXPECT_FALSE(busy.mayHedge(t));

    CloudSpeech::Load paused;
    paused.refused(std::nullopt, t);
    // No hedge goes out during the default 2 s pause. The pause ends exactly at t + 2 s, where
    // hedging is allowed again.
    EXPECT_FALSE(paused.mayHedge(t + 1s));
    EXPECT_TRUE(paused.mayHedge(t + 2s));  // the refusal recorded no hedge
}

TEST(CloudSpeechLoad, ForgetsRequestsOlderThanAMinute) {
    const Clock::Instant t{std::chrono::hours(24)};
    CloudSpeech::Load load;
    for (int i = 0; i < 10; ++i) load.noteAsked(t);       // 61 s old at the end
    for (int i = 0; i < 10; ++i) load.noteAsked(t + 2s);  // 59 s old at the end
    load.noteAsked(t + 61s);
    EXPECT_TRUE(load.mayHedge(t + 61s));   // 11 requests count: one hedge
    EXPECT_FALSE(load.mayHedge(t + 61s));  // with the 10 older ones it would have been two
}

// The result is all or nothing: one malformed segment makes the whole answer nullopt. An empty
// segment list is a valid answer meaning no speech, and must stay distinct from nullopt.
TEST(CloudSpeech, ReadsTheLastLineOfVadscan) {
    struct Case {
        std::string output;
        std::optional<std::vector<Segment>> expected;
    };
    const auto none = std::nullopt;
    // Blank lines at the end are skipped, and a carriage return or U+2028 also ends a line. A
    // probability that is missing or not a number counts as 1, but a start or end that is not a
    // number is rejected. So are an end not after the start, a negative start and an end of
    // 1000001.
    for (const auto& [output, expected] : {
             Case{R"({"segments":[]})", std::vector<Segment>{}},
             Case{"loading model\n{\"segments\":[[0.5,1.0,0.9],[2,3]]}\n\n",
                  std::vector<Segment>{{0.5, 1, 0.9}, {2, 3, 1}}},
             Case{"{\"segments\":[[9,10]]}\r{\"segments\":[[0.5,1.0]]}\u2028", std::vector<Segment>{{0.5, 1, 1}}},
             Case{R"({"segments":[[0.5,1.0,"high"]]})", std::vector<Segment>{{0.5, 1, 1}}},
             Case{R"({"segments":[[1.0,0.5]]})", none},
             Case{R"({"segments":[[0.5,0.5]]})", none},
             Case{R"({"segments":[[-1,0.5]]})", none},
             Case{R"({"segments":[[0,1000001]]})", none},
             Case{R"({"segments":[[0,1],[0]]})", none},
             Case{R"({"segments":[[0,1,1,1]]})", none},
             Case{R"({"segments":[["0",1]]})", none},
             Case{R"({"segments":[[0,1]]} trailing)", none},
             Case{R"({"frames":[]})", none},
             Case{"\n\n", none},
             Case{"", none},
         }) {
        EXPECT_EQ(CloudSpeech::segments(output), expected) << output;
    }
}

// Kept segments are joined with 0.2 s of silence, 3200 samples. A segment that overlaps the one
// before adds only its new part: 0-1 s and 0.5-1.5 s give 16000 + 3200 + 8000. Segments below the
// minimum probability are left out, and a result under 0.1 s (1600 samples) counts as no speech.
TEST(CloudSpeech, CutsTheVoicedAudioOutWithGaps) {
    const auto audio = noise(5 * rate);
    struct Case {
        std::vector<Segment> segments;
        double minProbability;
        std::optional<std::size_t> length;
    };
    for (const auto& [segments, minProbability, length] : {
             Case{{{0, 1, 1}, {2, 3, 1}}, 0, 16000 + 3200 + 16000},
             Case{{{2, 3, 1}, {0, 1, 1}}, 0, 16000 + 3200 + 16000},  // sorted by start
             Case{{{0, 1, 1}, {0.5, 1.5, 1}}, 0, 16000 + 3200 + 8000},
             Case{{{0, 1, 1}, {0.2, 0.8, 1}}, 0, 16000},  // inside the one before: nothing more
             Case{{{0, 1, 0.5}, {2, 3, 0.9}}, 0.8, 16000},
             Case{{{0, 1, 0.5}}, 0.8, std::nullopt},
             Case{{{0, 0.09, 1}}, 0, std::nullopt},
             Case{{{0, 0.1, 1}}, 0, 1600},
             Case{{{4.5, 9, 1}}, 0, 8000},  // clamped to the recording
             Case{{}, 0, std::nullopt},
         }) {
        const auto voiced = CloudSpeech::cut(audio, segments, rate, minProbability);
        // ASSERT stops the test here on a mismatch, so the size check below does not dereference
        // an empty optional.
        ASSERT_EQ(voiced.has_value(), length.has_value()) << segments.size();
        if (length) {
            EXPECT_EQ(voiced->size(), *length);
        }
    }
    // Lengths alone would not show wrong content. The output must be second 0-1, then exact zeros
    // up to 19200, then second 2-3, which starts at sample 32000 of the input.
    const auto voiced = CloudSpeech::cut(audio, {{0, 1, 1}, {2, 3, 1}}, rate, 0);
    EXPECT_TRUE(std::equal(audio.begin(), audio.begin() + 16000, voiced->begin()));
    EXPECT_TRUE(std::all_of(voiced->begin() + 16000, voiced->begin() + 19200, [](float s) { return s == 0; }));
    EXPECT_TRUE(std::equal(audio.begin() + 32000, audio.begin() + 48000, voiced->begin() + 19200));
}

TEST(CloudSpeech, CutsLongAudioIntoPartsAtQuietPlaces) {
    EXPECT_EQ(CloudSpeech::parts(noise(448000), rate).size(), 1u);
    // Empty audio still gives one part, so callers get at least one element.
    EXPECT_EQ(CloudSpeech::parts({}, rate).size(), 1u);

    // One sample over the 28 s limit forces a cut. It must fall inside the quiet stretch from
    // sample 400000 to 404800.
    auto audio = noise(448001);
    std::fill(audio.begin() + 25 * rate, audio.begin() + 25 * rate + rate * 3 / 10, 0.0f);  // quiet at 25 s
    auto parts = CloudSpeech::parts(audio, rate);
    // An ASSERT, because parts[1] is read below.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_GE(parts[0].size(), 25u * rate);
    EXPECT_LE(parts[0].size(), 25u * rate + rate * 3 / 10);
    EXPECT_EQ(parts[0].size() + parts[1].size(), audio.size());

    // 960000 samples do not fit in two parts of at most 448000, so three are needed. No part may
    // be shorter than a second.
    audio = noise(60 * rate);
    parts = CloudSpeech::parts(audio, rate);
    EXPECT_EQ(parts.size(), 3u);
    std::vector<float> joined;
    for (const auto& part : parts) {
        EXPECT_LE(part.size(), 448000u);
        EXPECT_GE(part.size(), static_cast<std::size_t>(rate));
        joined.insert(joined.end(), part.begin(), part.end());
    }
    // The parts neither overlap nor lose samples at the cuts, even where the audio has no quiet
    // place.
    EXPECT_EQ(joined, audio);
}

TEST(CloudSpeech, BuildsTheTwoRequestBodies) {
    const auto audio = noise(rate);
    // "auto", an empty string and nullopt all mean that the server detects the language, so the
    // key is left out rather than sent empty.
    for (const auto* language : {"auto", ""}) {
        EXPECT_FALSE(CloudSpeech::body(audio, language).contains("language"));
    }
    EXPECT_FALSE(CloudSpeech::body(audio, std::nullopt).contains("language"));
    const auto body = CloudSpeech::body(audio, "de");
    EXPECT_EQ(body["language"], "de");
    // Holds only because the scope with dictation terms is opened further down.
    EXPECT_FALSE(body.contains("terms"));
    EXPECT_EQ(body["input_audio"]["format"], "flac");
    EXPECT_TRUE(text::decodeBase64(body["input_audio"]["data"].get<std::string>())->starts_with("fLaC"));

    // Nothing for the FLAC encoder: a WAV file.
    const auto empty = CloudSpeech::body({}, std::nullopt);
    EXPECT_EQ(empty["input_audio"]["format"], "wav");
    EXPECT_TRUE(text::decodeBase64(empty["input_audio"]["data"].get<std::string>())->starts_with("RIFF"));

    // The terms are no argument of body: it takes them from the current task context. The scope
    // lasts to the end of the test, so the language bodies below are built with terms set too.
    auto context = TaskContext::current();
    context.dictationTerms = {"Tolvex", "Kubernetes"};
    TaskContext::Scope terms(context);
    EXPECT_EQ(CloudSpeech::body(audio, std::nullopt)["terms"], json::array({"Tolvex", "Kubernetes"}));

    // size() counts top-level keys: two with false, while the true case has at least the three
    // checked below.
    EXPECT_EQ(CloudSpeech::languageBody(audio, {"uk", "ru"}, false).size(), 2u);
    const auto language = CloudSpeech::languageBody(audio, {"uk", "ru"}, true);
    EXPECT_EQ(language["languages"], json::array({"uk", "ru"}));
    EXPECT_EQ(language["allow_other"], true);
    EXPECT_EQ(language["input_audio"]["format"], "flac");
}

TEST(CloudSpeech, ReadsTranscriptionAnswers) {
    auto detail = CloudSpeech::answerDetail(R"({"text":"  Hello   world ","language":"de"})");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->text, "Hello world");
    EXPECT_EQ(detail->language, "de");
    EXPECT_TRUE(detail->dropped.empty());
    EXPECT_FALSE(detail->avgLogprob);

    // A language name, or the code "zh", gives no language but does not make the answer
    // unreadable.
    EXPECT_EQ(CloudSpeech::answerDetail(R"({"text":"Hallo","language":"german"})")->language, std::nullopt);
    EXPECT_EQ(CloudSpeech::answerDetail(R"({"text":"Hallo","language":"zh"})")->language, std::nullopt);
    for (const auto* unreadable : {"not json", "[]", R"({"text":5})", R"({"language":"en"})"})
        EXPECT_FALSE(CloudSpeech::answerDetail(unreadable)) << unreadable;

    // Made up on silence: dropped; the text is then built from the kept segments.
    detail = CloudSpeech::answerDetail(
        R"({"text":" Thank you.","segments":[{"text":" Thank you.","noSpeech":0.9,"logprob":-1.5}]})");
    EXPECT_EQ(detail->text, "");
    EXPECT_EQ(detail->dropped, std::vector<std::string>{"Thank you."});
    EXPECT_FALSE(detail->avgLogprob);

    // A segment is dropped on high noSpeech together with low logprob. "Thank you." stays with 0.9
    // because its logprob is -0.5, and "Hmm" stays with -3.0 because its noSpeech is 0.2.
    detail = CloudSpeech::answerDetail(R"({"text":"Thank you. So we begin.","segments":[
        {"text":"Thank you.","noSpeech":0.9,"logprob":-0.5},
        {"text":" So we begin.","noSpeech":0.7,"logprob":-2.0},
        {"text":" Продолжение следует...","noSpeech":0.95,"logprob":-1.2},
        {"text":" Hmm","noSpeech":0.2,"logprob":-3.0}]})");
    EXPECT_EQ(detail->text, "Thank you. So we begin. Hmm");
    EXPECT_EQ(detail->dropped, std::vector<std::string>{"Продолжение следует..."});
    // The mean covers only kept segments, weighted by trimmed length 10, 12 and 3: (-5 - 24 - 9) /
    // 25 = -1.52.
    EXPECT_DOUBLE_EQ(*detail->avgLogprob, (-0.5 * 10 - 2.0 * 12 - 3.0 * 3) / 25);

    // Segments that are not all objects are not read.
    detail = CloudSpeech::answerDetail(R"({"text":"Bye","segments":[{"text":"Bye","noSpeech":0.9,"logprob":-2},1]})");
    EXPECT_EQ(detail->text, "Bye");
    EXPECT_FALSE(detail->avgLogprob);

    EXPECT_EQ(CloudSpeech::answer(R"({"text":"Hi","language":"en"})"),
              (std::pair<std::string, std::optional<std::string>>{"Hi", "en"}));
}

TEST(CloudSpeech, WeighsLogprobsByCharacters) {
    const auto segments = [](const char* array) { return json::parse(array).get<std::vector<json>>(); };
    // " ab " weighs 2 after trimming and "Hello world" 11. Entries whose logprob is a boolean or
    // missing add neither value nor weight.
    EXPECT_DOUBLE_EQ(*CloudSpeech::meanLogprob(segments(R"([{"text":" ab ","logprob":-0.2},
        {"text":"Hello world","logprob":-1.0}, {"text":"x","logprob":true}, {"text":"y"}])")),
                     (-0.4 - 11.0) / 13);
    // Without characters to weigh by, the entries count equally: (-0.2 - 1.0) / 2 = -0.6, with no
    // division by zero.
    EXPECT_DOUBLE_EQ(*CloudSpeech::meanLogprob(segments(R"([{"text":"  ","logprob":-0.2},{"logprob":-1.0}])")), -0.6);
    EXPECT_FALSE(CloudSpeech::meanLogprob(segments(R"([{"text":"a"},{"logprob":"-1"}])")));
    EXPECT_FALSE(CloudSpeech::meanLogprob({}));
}

// The whole text has to match, whatever its case, outer spaces and punctuation: "Thank you." is
// made up, "Thank you for the answer" is not. Blank text counts as made up too.
TEST(CloudSpeech, KnowsWhatIsMadeUpOnMusic) {
    for (const auto* text : {"", " \n", "Thank you.", "  thank you very much!  ", "Спасибо большое!", "hmmm", "Um,",
                             "you", "Thanks for watching!", "Субтитры сделал DimaTorzok", "…"})
        EXPECT_TRUE(CloudSpeech::madeUpOnMusic(text)) << text;
    for (const auto* text : {"Hello", "Thank you for the answer", "okay then"})
        EXPECT_FALSE(CloudSpeech::madeUpOnMusic(text)) << text;
}

TEST(CloudSpeech, ReadsLanguageAnswers) {
    // Codes are trimmed and put in lower case. A probability above 1 or of another type is skipped
    // without rejecting the answer.
    const auto decision =
        CloudSpeech::languageAnswer(R"({"language":" EN ","probabilities":{"EN":0.7,"de":1.2,"fr":true,"it":"x"}})");
    EXPECT_EQ(decision, (CloudLanguageDecision{"en", {{"en", 0.7}}}));
    // Both keys become "uk" and 0.6 remains. nlohmann::json keeps keys sorted, with "UK" before
    // "uk", so plain overwriting in that order would leave 0.4.
    EXPECT_EQ(CloudSpeech::languageAnswer(R"({"language":"uk","probabilities":{"uk":0.4,"UK":0.6}})")->probabilities,
              (std::map<std::string, double>{{"uk", 0.6}}));
    EXPECT_EQ(CloudSpeech::languageAnswer(R"({"language":"uk","probabilities":[0.5]})"),
              (CloudLanguageDecision{"uk", {}}));
    // A non-blank language string is the one required field; probabilities of a wrong type just
    // come out empty, as above.
    for (const auto* unreadable : {R"({"language":"  "})", R"({"language":1})", "{}", "uk"})
        EXPECT_FALSE(CloudSpeech::languageAnswer(unreadable)) << unreadable;
}

TEST(CloudSpeech, RetriesTimeOutsLostConnectionsAndTransientErrors) {
    EXPECT_TRUE(CloudSpeech::retries(TransferFailure(CURLE_OPERATION_TIMEDOUT)));
    EXPECT_TRUE(CloudSpeech::retries(TransferFailure(CURLE_RECV_ERROR)));
    EXPECT_TRUE(CloudSpeech::retries(ModelError("busy", true)));
    EXPECT_FALSE(CloudSpeech::retries(ModelError("refused", false)));
    // Cancelling outweighs the curl code: the same time-out is retried above without the flag.
    EXPECT_FALSE(CloudSpeech::retries(TransferFailure(CURLE_OPERATION_TIMEDOUT, true)));  // cancelled
    EXPECT_FALSE(CloudSpeech::retries(TransferFailure(CURLE_COULDNT_CONNECT)));
    EXPECT_FALSE(CloudSpeech::retries(CancellationError()));
    EXPECT_FALSE(CloudSpeech::retries(std::runtime_error("other")));
}

}  // namespace
}  // namespace tolvex
