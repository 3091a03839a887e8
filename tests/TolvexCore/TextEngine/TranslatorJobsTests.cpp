/*
 * Runs grammar and translation jobs against a scripted client and checks the requests sent, the
 * progress reported and the errors thrown. `fix` passes `report` as the progress callback; it
 * stores each report and then calls the `onPart` hook. For each part of a grammar job the report
 * comes first, then the check of the local model, then the request, so a hook can close the
 * client's gate or change the model just before that part's request. Jobs may run on another task,
 * which is why the reports are kept under a mutex.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Task.hpp"
#include "LanguageModels/SmartChunker.hpp"
#include "Text/Utf16.hpp"
#include "TolvexCore/TextEngine/AssistEngineFixture.hpp"

namespace tolvex {
namespace {

using json = nlohmann::json;
using Operation = test::ScriptedModelClient::Operation;

const std::string grammarPrompt = "Fix the grammar.";
const std::string grammarRequest = "Correct this text as the instructions say:\n\n";
const std::string styleHeader = "\n\nStyle (it takes precedence over keeping the author's tone): ";

const json jobPresets{
    {"DEFAULT_GRAMMAR_PROMPT", grammarPrompt},
    {"STYLE_PRESETS",
     {{"formal", {{"systemPrompt", "Translate formally."}, {"grammarPrompt", "Make it formal."}}},
      {"casual", {{"systemPrompt", "Translate casually."}, {"grammarPrompt", "Keep it relaxed."}}}}},
};

const std::string russianSentence = "Вы это видели вчера вечером, когда мы все вместе возвращались домой из театра?";
const std::string mixed = "Вы это видели вчера вечером в Berlin, когда мы все вместе возвращались домой из театра?";
const std::string russianHint = "\n- The text is in Russian: the corrected text must be in Russian too.";

// Joins the sentences with single spaces and leaves none at the end. 249 sentences of 14
// characters with 248 spaces make 3734 characters, which stays within the 3750 given to
// SmartChunker below, so such a paragraph is one part.
std::string repeatedParagraph(const std::string& sentence, int sentences) {
    std::string text;
    for (int k = 0; k < sentences; ++k) text += (k ? " " : "") + sentence;
    return text;
}

// Three paragraphs, each too long to share a part with a sentence of the next.
const std::string threeParagraphs = repeatedParagraph("Мы идём домой.", 249) + "\n\n" +
                                    repeatedParagraph("Ещё один день.", 249) + "\n\n" +
                                    repeatedParagraph("Всё хорошо у нас.", 180);

class TranslatorJobs : public test::AssistEngineTest {
protected:
    TranslatorJobs() : AssistEngineTest({}, jobPresets) {}

    std::string fix(std::string_view text, std::optional<TranslationStyle> style = std::nullopt,
                    std::stop_token stop = {}) {
        return translator.fixGrammar(
            text, style, [this](const ChunkProgress& progress) { report(progress); }, stop);
    }

    // The hook is copied under the lock but called after it is released: a hook that read
    // `progress()` while the lock was held would deadlock, since std::mutex is not recursive.
    void report(const ChunkProgress& progress) {
        std::function<void(int)> hook;
        {
            const std::lock_guard held(reportsMutex);
            reports.push_back(progress);
            hook = onPart;
        }
        if (hook) hook(progress.currentChunk);
    }

    // Returns a copy, so a test can look at the reports while a job on another task still adds to
    // them.
    std::vector<ChunkProgress> progress() {
        const std::lock_guard held(reportsMutex);
        return reports;
    }

    std::vector<int> percentages() {
        std::vector<int> values;
        for (const auto& report : progress()) values.push_back(report.percentage);
        return values;
    }

    // The key of the ModelError that fixing the text throws.
    std::string failureKey(std::string_view text) {
        try {
            fix(text);
        } catch (const ModelError& error) {
            return error.key().value_or("(no key)");
        }
        return "(no failure)";
    }

    // Guards `reports` and the reading of `onPart`. Tests assign `onPart` without it, so they must
    // do so before the job starts.
    std::mutex reportsMutex;
    std::vector<ChunkProgress> reports;
    std::function<void(int part)> onPart;  // called after each report
};

TEST_F(TranslatorJobs, AShortTextIsOneRequestAndOneReport) {
    client.enqueue({answer("  Вы это видели?  ")});
    EXPECT_EQ(fix(russianSentence), "Вы это видели?");
    ASSERT_EQ(calls().size(), 1u);
    const auto call = calls()[0];
    EXPECT_EQ(call.operation, Operation::chatAnswer);
    EXPECT_EQ(call.system, grammarPrompt + russianHint);
    EXPECT_EQ(call.user, grammarRequest + russianSentence);
    // The limit grows with the length in UTF-16 units, not in bytes: this sentence has 78 units,
    // which gives 590, while its UTF-8 form takes 142 bytes.
    EXPECT_EQ(call.maxTokens, static_cast<int>(text::utf16Length(russianSentence)) + 512);
    EXPECT_EQ(call.temperature, 0.2);
    EXPECT_EQ(call.priority, RequestPriority::user);
    EXPECT_EQ(providers, std::vector<std::string>{"local"});
    EXPECT_EQ(progress(), (std::vector<ChunkProgress>{{1, 1, 0, russianSentence}}));
}

TEST_F(TranslatorJobs, ThreePartsReportBeforeEachAndNeverAHundred) {
    const auto parts = SmartChunker(3750).parts(threeParagraphs);
    ASSERT_EQ(parts.size(), 3u);
    fix(threeParagraphs);
    // Each value is the share of parts already finished, rounded to the nearest whole number: 0 of
    // 3, 1 of 3 (33.3) and 2 of 3 (66.7, so 67). A report is made before its part, so 100 does not
    // occur.
    EXPECT_EQ(percentages(), (std::vector<int>{0, 33, 67}));
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(progress()[k].currentChunk, static_cast<int>(k) + 1);
        EXPECT_EQ(progress()[k].totalChunks, 3);
        EXPECT_EQ(progress()[k].chunkText, parts[k].text);
        EXPECT_EQ(calls()[k].user, grammarRequest + parts[k].text);
    }
    EXPECT_EQ(calls().size(), 3u);
}

// The system prompt is put together in a fixed order: the instructions, then the style, then the
// language hint. The last case shows all three.
TEST_F(TranslatorJobs, TheLanguageHintGoesOnlyWithTheBuiltInPrompt) {
    fix(mixed);
    EXPECT_EQ(calls().back().system, grammarPrompt +
                                         "\n- The text is in Russian: the corrected text must be in Russian too, and "
                                         "words of other languages in it stay as they are.");
    fix("Hola");
    EXPECT_EQ(calls().back().system, grammarPrompt);  // no language named

    // A saved prompt is trimmed and sent without the hint, but a style is still added to it.
    settings.save({{"grammarSystemPrompt", "  My own rules.  "}});
    fix(russianSentence);
    EXPECT_EQ(calls().back().system, "My own rules.");
    fix(russianSentence, TranslationStyle::formal);
    EXPECT_EQ(calls().back().system, "My own rules." + styleHeader + "Make it formal.");

    // A saved prompt equal to the built-in one counts as built in, so the hint comes back.
    settings.save({{"grammarSystemPrompt", grammarPrompt}});  // the built-in text again
    fix(russianSentence, TranslationStyle::casual);
    EXPECT_EQ(calls().back().system, grammarPrompt + styleHeader + "Keep it relaxed." + russianHint);
}

TEST_F(TranslatorJobs, ACutOffAnswerIsAskedAgainInHalves) {
    const std::string text = "Первое предложение стоит здесь, в начале. Второе предложение стоит там, в конце.";
    // The `true` marks the first answer as cut off. Its text is thrown away, and the two sentences
    // are then asked for one by one.
    client.enqueue({test::ScriptedModelClient::Reply::answer("Первое", true), answer("Первое исправлено."),
                    answer("Второе исправлено.")});
    EXPECT_EQ(fix(text), "Первое исправлено. Второе исправлено.");
    ASSERT_EQ(calls().size(), 3u);
    EXPECT_EQ(calls()[1].user, grammarRequest + "Первое предложение стоит здесь, в начале.");
    EXPECT_EQ(calls()[2].user, grammarRequest + "Второе предложение стоит там, в конце.");
    // Asking again in halves is still the same part, so it adds no report.
    EXPECT_EQ(progress().size(), 1u);
}

TEST_F(TranslatorJobs, ParagraphsComeBackWithOneBlankLineBetweenThem) {
    const std::string text =
        repeatedParagraph("Мы идём домой.", 249) + "\n\n" + repeatedParagraph("Ещё один день.", 249);
    // With two parts, each queued answer belongs to one paragraph; another split would pair them
    // wrongly.
    ASSERT_EQ(SmartChunker(3750).parts(text).size(), 2u);
    client.enqueue({answer("\n\n Первый абзац.\n"), answer("  Второй абзац. \n\n\n")});
    EXPECT_EQ(fix(text), "Первый абзац.\n\nВторой абзац.");
}

TEST_F(TranslatorJobs, ABlankTextIsEmptyWithoutReportOrRequest) {
    EXPECT_EQ(fix(" \n "), "");
    EXPECT_TRUE(progress().empty());
    EXPECT_TRUE(calls().empty());
}

TEST_F(TranslatorJobs, CancellingDuringThePartTwoReportsNothingFurther) {
    // The report for part 2 comes before its request, so the gate is already closed when that
    // request arrives and holds it there.
    onPart = [this](int part) {
        if (part == 2) client.closeGate();
    };
    std::stop_source stop;
    auto running = Task<std::string>::spawn([&] { return fix(threeParagraphs, std::nullopt, stop.get_token()); });
    // Waits until the second request is held at the gate, so that the stop arrives in the middle
    // of a request and not between two parts.
    ASSERT_TRUE(client.waitForWaiting(1));
    stop.request_stop();
    EXPECT_THROW(running.get(), CancellationError);
    EXPECT_EQ(percentages(), (std::vector<int>{0, 33}));
    // The held request is counted, the third part never starts.
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(TranslatorJobs, ALocalModelThatCannotCorrectFailsAfterTheFirstReport) {
    useModel("plain");
    EXPECT_EQ(failureKey(russianSentence), "err.localNotInstruct");
    EXPECT_EQ(progress().size(), 1u);

    useModel("chat");
    // The file goes after the model was chosen, so the job must look for it when it runs.
    std::filesystem::remove(modelsDir / "chat.gguf");
    EXPECT_EQ(failureKey(russianSentence), "err.localNotDownloaded");
    // Reports add up over the whole test: one from each failed job.
    EXPECT_EQ(progress().size(), 2u);
    EXPECT_TRUE(calls().empty());

    // what() of a keyed error gives the English message, not the key.
    ModelError shown = ModelError::keyed("err.localNotInstruct");
    EXPECT_EQ(std::string(shown.what()),
              "The chosen offline model cannot follow instructions, so it cannot correct text. Choose another model "
              "in Settings \u2192 Models \u2192 Tolvex Offline.");
}

TEST_F(TranslatorJobs, TheLocalModelIsCheckedBeforeEveryPart) {
    // The model changes inside the report for part 2. Because the check follows the report, 33 is
    // still reported, but only the first part's request is sent.
    onPart = [this](int part) {
        if (part == 2) useModel("plain");
    };
    EXPECT_EQ(failureKey(threeParagraphs), "err.localNotInstruct");
    EXPECT_EQ(percentages(), (std::vector<int>{0, 33}));
    EXPECT_EQ(calls().size(), 1u);
}

TEST_F(TranslatorJobs, AnEmptyCatalogueMeansNotDownloaded) {
    LocalLlmModelManager none{LocalLlmCatalog(std::vector<LocalLlmModel>{}), modelsDir.path(), HttpConfiguration{},
                              false};
    Translator bare{shared, settings, &none, [](const LocalLlmModel&) { return EngineDevice::cpu; }};
    // Every id leads to the scripted client, so a request sent in spite of the missing model would
    // show up in calls().
    bare.setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
    ASSERT_EQ(bare.assistProvider(), "local");
    try {
        bare.fixGrammar(russianSentence);
        ADD_FAILURE() << "no failure";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.localNotDownloaded");
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(TranslatorJobs, TranslateFillsInOnlyAMissingSystemPrompt) {
    std::vector<int> percents;
    std::string streamed;
    EXPECT_EQ(translator.translate(
                  {"Hallo", "ru", std::nullopt, TranslationStyle::casual, std::nullopt},
                  [&](const ChunkProgress& progress) { percents.push_back(progress.percentage); },
                  [&](const std::string& delta) { streamed += delta; }),
              "ok");
    // A short translation reports once, with 100, whereas a grammar job of one part reports 0.
    EXPECT_EQ(percents, std::vector<int>{100});
    EXPECT_EQ(streamed, "ok");
    // An empty system prompt is a given value, not a missing one, and is sent as it is.
    translator.translate({"Hallo", "ru", std::nullopt, TranslationStyle::casual, ""});
    // A saved style prompt is trimmed and replaces the preset's prompt for that style.
    settings.save({{"stylePrompts", {{"casual", " Say it like a friend. "}}}});
    translator.translate({"Hallo", "ru", std::nullopt, TranslationStyle::casual, std::nullopt});

    ASSERT_EQ(calls().size(), 3u);
    EXPECT_EQ(calls()[0].translation->systemPrompt, "Translate casually.");
    EXPECT_EQ(calls()[0].translation->text, "Hallo");
    EXPECT_EQ(calls()[1].translation->systemPrompt, "");
    EXPECT_EQ(calls()[2].translation->systemPrompt, "Say it like a friend.");
    // Translations go to the main provider, one entry for each of the three jobs.
    EXPECT_EQ(providers, std::vector<std::string>(3, translator.mainProvider()));
}

}  // namespace
}  // namespace tolvex
