#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Localization/ModelError.hpp"
#include "Processes/EngineThreads.hpp"
#include "Tolvex/Dictation/RecognitionFixture.hpp"

namespace tolvex::test {
namespace {

using Answer = ScriptedRecognizer::Answer;

class RecogniseOnce : public RecognitionFixture {};

// The calls as "kind:language" in order.
std::vector<std::string> passes(const ScriptedRecognizer& recognizer) {
    // The language is the one asked for, not the one heard: a pass guessing German that hears
    // English is listed as "languages:de", and the pass repeated in English as "transcribe:en".
    std::vector<std::string> lines;
    for (const auto& call : recognizer.calls()) lines.push_back(call.kind + ":" + call.options.language);
    return lines;
}

// Mode (fixed, main with extras, auto) × cloud or local × answers; the system language, and so the guess and the
// only known language, is German.
TEST_F(RecogniseOnce, LanguageModesOnEachRecogniser) {
    // One row of the table: the answers are used up in order, one per pass, so their number
    // matches that of the expected passes.
    struct Case {
        std::string name;
        nlohmann::json settings;
        bool cloud;
        std::vector<float> samples;
        std::vector<Answer> answers;
        std::vector<std::string> passes;
        Recognised result;
        // Stays empty in the fixed mode even though the result names "de", because no language was
        // detected there.
        std::optional<std::string> lastLanguage;
    };
    const nlohmann::json autoMode{{"dictationLanguage", "auto"}};
    // The empty list must be spelled as an array: a bare {} in its place would become a JSON null.
    const nlohmann::json fixedDe{{"dictationLanguage", "de"}, {"dictationExtraLanguages", nlohmann::json::array()}};
    const nlohmann::json withEn{{"dictationLanguage", "de"}, {"dictationExtraLanguages", {"en"}}};
    const auto speech = loud(32'000);
    // An answer is the text, then the language named, then the scores per language. In "another
    // language takes a second pass" the guess "de" scores 0.01 against 0.95 for "en", so "Halo" is
    // dropped and the piece is transcribed again in English, giving "Hello". The rows with 128,000
    // and 128,001 samples pin the boundary up to which an unknown language is distrusted. An empty
    // text ends the work after one pass; in automatic mode its language is dropped, while with
    // extras "en" is kept and remembered.
    const std::vector<Case> cases = {
        {"fixed: a silent piece still goes out",
         fixedDe,
         false,
         silent(16'000),
         {{"Hallo"}},
         {"transcribe:de"},
         {"Hallo", "de"},
         std::nullopt},
        {"fixed on the cloud", fixedDe, true, speech, {{"Hallo"}}, {"transcribe:de"}, {"Hallo", "de"}, std::nullopt},
        {"auto: a silent piece is not sent", autoMode, false, silent(16'000), {}, {}, {"", std::nullopt}, std::nullopt},
        {"extras: a silent piece is not sent", withEn, true, silent(16'000), {}, {}, {"", std::nullopt}, std::nullopt},
        {"auto local: the guess wins in one pass",
         autoMode,
         false,
         speech,
         {{"Hallo", {}, {{"de", 0.9}}}},
         {"languages:de"},
         {"Hallo", "de"},
         "de"},
        {"auto local: another language takes a second pass",
         autoMode,
         false,
         speech,
         {{"Halo", {}, {{"en", 0.95}, {"de", 0.01}}}, {"Hello"}},
         {"languages:de", "transcribe:en"},
         {"Hello", "en"},
         "en"},
        {"auto local: no text",
         autoMode,
         false,
         speech,
         {{"", {}, {{"en", 0.9}}}},
         {"languages:de"},
         {"", std::nullopt},
         std::nullopt},
        {"auto cloud: a known language",
         autoMode,
         true,
         speech,
         {{"Hallo", "de"}},
         {"detecting:auto"},
         {"Hallo", "de"},
         "de"},
        {"auto cloud: an unknown language on 128,000 samples is asked again in the guess",
         autoMode,
         true,
         loud(128'000),
         {{"Hello", "en"}, {"Hallo"}},
         {"detecting:auto", "transcribe:de"},
         {"Hallo", "de"},
         "de"},
        {"auto cloud: on 128,001 samples it is taken",
         autoMode,
         true,
         loud(128'001),
         {{"Hello", "en"}},
         {"detecting:auto"},
         {"Hello", "en"},
         "en"},
        {"auto cloud: no language named",
         autoMode,
         true,
         speech,
         {{"Hallo"}, {"Hallo!"}},
         {"detecting:auto", "transcribe:de"},
         {"Hallo!", "de"},
         "de"},
        {"auto cloud: no text",
         autoMode,
         true,
         speech,
         {{"", "en"}},
         {"detecting:auto"},
         {"", std::nullopt},
         std::nullopt},
        {"extras local: main kept",
         withEn,
         false,
         speech,
         {{"Hallo", {}, {{"de", 0.9}, {"en", 0.05}}}},
         {"languages:de"},
         {"Hallo", "de"},
         "de"},
        {"extras local: an extra language wins",
         withEn,
         false,
         speech,
         {{"Halo", {}, {{"de", 0.1}, {"en", 0.8}}}, {"Hello"}},
         {"languages:de", "transcribe:en"},
         {"Hello", "en"},
         "en"},
        {"extras cloud: an extra language named",
         withEn,
         true,
         speech,
         {{"Hello", {}, {{"en", 1.0}}}},
         {"languages:de"},
         {"Hello", "en"},
         "en"},
        {"extras cloud: no language named",
         withEn,
         true,
         speech,
         {{"Hallo"}, {"Hallo."}},
         {"languages:de", "transcribe:de"},
         {"Hallo.", "de"},
         "de"},
        {"extras cloud: a language not allowed",
         withEn,
         true,
         speech,
         {{"Bonjour", {}, {{"fr", 1.0}}}, {"Bon"}},
         {"languages:de", "transcribe:de"},
         {"Bon", "de"},
         "de"},
        {"extras cloud: an empty text is not tested",
         withEn,
         true,
         speech,
         {{"", {}, {{"en", 1.0}}}},
         {"languages:de"},
         {"", "en"},
         "en"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // All rows run in one test body, so the fixture is not rebuilt between them. A remembered
        // "en" from the row before would change the next guess, and "languages:de" would become
        // "languages:en".
        clean();
        // The test keeps its own pointer, so the calls can still be read after the session has
        // been given the recogniser.
        auto scripted = std::make_shared<ScriptedRecognizer>(test.cloud);
        scripted->script(test.answers);
        startSession(scripted, test.settings);
        const Recognised result = recognise(test.samples);
        EXPECT_EQ(result, test.result);
        EXPECT_EQ(passes(*scripted), test.passes);
        EXPECT_EQ(service->context().lastLanguage(), test.lastLanguage);
        for (const auto& call : scripted->calls()) {
            // A second pass gets the whole piece again, not a remainder. Where no pass is expected
            // this loop checks nothing, and the comparison of the passes above does the work.
            EXPECT_EQ(call.samples, test.samples.size());
            // Unlike the drafts of the live preview, a recorded piece is not recognised in the
            // fast way.
            EXPECT_FALSE(call.options.fast);
            EXPECT_TRUE(call.options.vad);
            EXPECT_FALSE(call.options.greedy);
            EXPECT_FALSE(call.options.after);
        }
    }
}

// The language found last becomes the next guess in automatic mode.
TEST_F(RecogniseOnce, TheLastLanguageIsTheNextGuess) {
    auto scripted = std::make_shared<ScriptedRecognizer>(false);
    // The first recognition uses two answers: "Hi" from the German pass, where "en" wins with
    // 0.95, and "Hello" from the English one. The third answer is enough for the second
    // recognition, whose guess is already right.
    scripted->script({{"Hi", {}, {{"en", 0.95}}}, {"Hello"}, {"Hello again", {}, {{"en", 0.9}}}});
    startSession(scripted, {{"dictationLanguage", "auto"}});
    EXPECT_EQ(recognise(loud(32'000)), Recognised("Hello", "en"));
    EXPECT_EQ(service->recognition().knownLanguages().guess, "en");
    EXPECT_TRUE(service->recognition().knownLanguages().known.contains("de"));  // the system's language stays known
    // There must be no clean() before this call, since the guess rests on what the first one left
    // behind.
    EXPECT_EQ(recognise(loud(32'000)), Recognised("Hello again", "en"));
    EXPECT_EQ(passes(*scripted), (std::vector<std::string>{"languages:de", "transcribe:en", "languages:en"}));
}

// A local failure goes to whisper-cli, a cloud one is thrown, and nothing is either once the result is unwanted.
TEST_F(RecogniseOnce, Failures) {
    struct Case {
        std::string name;
        nlohmann::json settings;
        bool cloud;
        bool wanted;
        std::optional<Recognised> result;  // none: the recogniser's error is thrown
        // None means that whisper-cli must not have been run at all.
        std::optional<std::string> cliLanguage;
    };
    // Locally whisper-cli is told "auto" in automatic mode, and the result then carries no
    // language; with extras it is given the main language, "de", which the result also names.
    const std::vector<Case> cases = {
        {"local, auto",
         {{"dictationLanguage", "auto"}},
         false,
         true,
         Recognised{"From the cli.", std::nullopt},
         "auto"},
        {"local, main with extras",
         {{"dictationLanguage", "de"}, {"dictationExtraLanguages", {"en"}}},
         false,
         true,
         Recognised{"From the cli.", "de"},
         "de"},
        {"local, fixed", {{"dictationLanguage", "fr"}}, false, true, Recognised{"From the cli.", "fr"}, "fr"},
        {"local, no longer wanted", {{"dictationLanguage", "auto"}}, false, false, Recognised{}, std::nullopt},
        {"cloud", {{"dictationLanguage", "auto"}}, true, true, std::nullopt, std::nullopt},
        {"cloud, no longer wanted", {{"dictationLanguage", "auto"}}, true, false, Recognised{}, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clean();
        std::filesystem::remove(helpers / "arguments.txt");
        // Installed for the cloud cases too, so that an absent argument shows whisper-cli was
        // passed over, not that it could not be found.
        standInCli("From the cli.");
        auto scripted = std::make_shared<ScriptedRecognizer>(test.cloud);
        scripted->script({Answer::failure()});
        startSession(scripted, test.settings);
        // The flag is copied into the function, which ignores the context and gives the same
        // answer whenever it is asked.
        const auto wanted = [wanted = test.wanted](const DictationContext&) { return wanted; };
        if (test.result) {
            EXPECT_EQ(recognise(loud(32'000), wanted), *test.result);
        } else {
            try {
                recognise(loud(32'000), wanted);
                // Without this line a call that returns normally would pass unnoticed. It does not
                // end the test, so the remaining cases still run.
                ADD_FAILURE() << "no error";
            } catch (const ModelError& error) {
                EXPECT_EQ(error.message(), "scripted failure");
            }
        }
        EXPECT_EQ(cliArgument("-l"), test.cliLanguage);
        // Holds for the cases with a result as well: the "de" or "fr" that comes back with the
        // text of whisper-cli was set, not heard, and must not become the next guess.
        EXPECT_EQ(service->context().lastLanguage(), std::nullopt);
    }
}

// Without a recogniser: the cloud has no fallback, whisper-cli runs locally, and its absence is named.
TEST_F(RecogniseOnce, WithoutARecogniser) {
    startSession(nullptr, {{"dictationAsrProvider", "cloud"}, {"dictationLanguage", "auto"}});
    try {
        recognise(loud(16'000));
        ADD_FAILURE() << "no error";
    } catch (const ModelError& error) {
        // The error carries the wording of this key but not the key itself, so the texts are
        // compared.
        EXPECT_EQ(error.message(), ModelError::keyed("err.failedToAnswer").message());
        EXPECT_FALSE(error.key());
    }

    clean();
    startSession(nullptr, {{"dictationLanguage", "ru"}});
    try {
        recognise(loud(16'000));
        ADD_FAILURE() << "no error";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.helperMissing");
        EXPECT_EQ(error.params().at("name"), "whisper-cli");
    }

    standInCli("Привет, мир 👋");
    // The session that has just failed now succeeds without a restart, so the failed search for
    // whisper-cli is not remembered. The text also checks that Cyrillic and an emoji come through
    // its output unharmed.
    EXPECT_EQ(recognise(loud(16'000)), Recognised("Привет, мир 👋", "ru"));
    EXPECT_EQ(cliArgument("-l"), "ru");
    // A missing "-t" becomes 0 and fails the lower bound below, instead of throwing on an empty
    // optional.
    const int threads = std::stoi(cliArgument("-t").value_or("0"));
    EXPECT_GE(threads, 1);
    EXPECT_LE(threads, EngineThreads::mostThreads());
    std::ifstream file(helpers / "arguments.txt");
    const std::string arguments{std::istreambuf_iterator<char>(file), {}};
    // The arguments are recorded one per line, so the line breaks on both sides make this match a
    // whole argument and not part of a longer one.
    EXPECT_NE(arguments.find("\n-ng\n"), std::string::npos);  // no GPU here

    // Silence in a fixed language still reaches whisper-cli; the unwanted result does not.
    EXPECT_EQ(recognise(silent(16'000), [](const DictationContext&) { return false; }), Recognised());
}

// Whether the terms go to the recogniser or wait for the clean-up.
TEST_F(RecogniseOnce, TermsForWhisper) {
    struct Case {
        std::string name;
        nlohmann::json settings;
        bool terms;
    };
    // In proofread mode the terms are held back unless the clean-up is the boolean false. The text
    // "no" is not a boolean and counts like a missing setting, so the terms still wait.
    const std::vector<Case> cases = {
        {"no mode", {}, true},
        {"another mode", {{"dictationMode", "raw"}}, true},
        {"proofread, clean-up not set, cloud", {{"dictationMode", "proofread"}, {"dictationProvider", "cloud"}}, false},
        {"proofread, clean-up on",
         {{"dictationMode", "proofread"}, {"dictationCleanup", true}, {"dictationProvider", "cloud"}},
         false},
        {"proofread, clean-up off",
         {{"dictationMode", "proofread"}, {"dictationCleanup", false}, {"dictationProvider", "cloud"}},
         true},
        {"proofread, clean-up of another type",
         {{"dictationMode", "proofread"}, {"dictationCleanup", "no"}, {"dictationProvider", "cloud"}},
         false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clean();
        // Both the semicolon and the comma separate terms, and the spaces around them are dropped,
        // which gives three terms in the order written.
        state->settings().store().save({{"dictationTerms", "Tolvex; Москва, 東京"}});
        // The {} of "no mode" is a JSON null, not an empty object, so nothing more is saved for
        // it. For the others this save must leave the terms of the first one in place: "another
        // mode" still expects all three.
        if (!test.settings.is_null()) state->settings().store().save(test.settings);
        const std::vector<std::string> expected = {"Tolvex", "Москва", "東京"};
        EXPECT_EQ(service->recognition().termsForWhisper(), test.terms ? expected : std::vector<std::string>());
    }
}

}  // namespace
}  // namespace tolvex::test
