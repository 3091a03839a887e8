/*
 * Checks what SModelLine reports about the model of each engine: which one is current, its size,
 * speed, measuring date, paused bytes and whether it is installed, plus the wording of data sizes
 * and of a paused download. A test builds a state, writes statuses, settings or speed records
 * straight into it, and then asks the static functions, which get the state's parts as arguments.
 * The tests start no download and no measurement. The fixture begins without a state, so a test
 * has to make one before it calls record() or queries anything.
 */
#include <gtest/gtest.h>

#include "Files/FileBytes.hpp"
#include "PageKit/DataSize.hpp"
#include "PageKit/PausedDownloadRow.hpp"
#include "PageKit/SModelLine.hpp"
#include "State/AppState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ModelFileFixtures.hpp"

namespace tolvex {
namespace {

using namespace std::chrono;

class SModelLineTest : public test::AppStateFixture {
protected:
    // A state in the interface language `language`.
    std::unique_ptr<test::CountingState> inLanguage(const char* language) {
        // The old state goes before the switches change and a new one is made. Callers assign the
        // result to `state`, and that assignment alone would destroy the old one only after the
        // new one had been built.
        state.reset();
        switches({{"TOLVEX_UI_LANGUAGE", language}});
        return make();
    }

    // Stores a speed record directly, as if a measurement had ended, and returns it so that a test
    // can compare it with what SModelLine finds. Needs `state` to be set.
    DeviceSpeed record(ModelEngine engine, const std::string& model, EngineDevice device, double figure,
                       bool failed = false) {
        DeviceSpeed speed = test::speedOf(engine, model, device, figure, failed);
        // A fixed date lets the tests expect "Dec 17" literally. Noon UTC is still 17 December in
        // zones less than twelve hours ahead.
        speed.at = sys_days{year{2026} / December / 17} + hours{12};
        speed.runs = 3;
        state->models().deviceSpeeds().record(speed);
        return speed;
    }

    // Empty until a test assigns it. As a member of the derived class it is destroyed before the
    // base fixture's own members.
    std::unique_ptr<test::CountingState> state;
};

// figure, English, Russian
struct FigureCase {
    double figure;
    const char* en;
    const char* ru;
};

TEST_F(SModelLineTest, FiguresAndSizesTakeTheirDigitsAndTheInterfaceLanguage) {
    // The number of decimals follows the size of the unrounded figure: two for 0.456, one for
    // 3.14159, none for 12.5. So 9.96 is still given one decimal and becomes "10.0", not "10".
    // Halves go up, 12.5 to "13" and 1234.5 to "1235", where rounding to even would give 12 and
    // 1234. Thousands are not grouped.
    const std::vector<FigureCase> figures{{0.456, "0.46", "0,46"}, {0.005, "0.01", "0,01"}, {3.14159, "3.1", "3,1"},
                                          {9.96, "10.0", "10,0"},  {12.5, "13", "13"},      {1234.5, "1235", "1235"}};
    for (const auto* language : {"en", "ru"}) {
        state = inLanguage(language);
        const bool en = std::string(language) == "en";
        for (const auto& c : figures) {
            EXPECT_EQ(SModelLine::seconds(state->ui(), c.figure), en ? c.en : c.ru) << c.figure;
        }
        // Gigabytes are decimal: 1'500'000'000 / 10^9 is 1.5, while dividing by 2^30 would show
        // 1.4. The Russian text joins number and unit with a no-break space, the English one with
        // a plain space.
        EXPECT_EQ(SModelLine::gb(state->ui(), 1'500'000'000), en ? "1.5 GB" : "1,5\u00A0ГБ");
        EXPECT_EQ(SModelLine::gb(state->ui(), 0), en ? "0.0 GB" : "0,0\u00A0ГБ");
        // Just under the rounding edge: 1.649999999 has to go down to 1.6.
        EXPECT_EQ(SModelLine::gb(state->ui(), 1'649'999'999), en ? "1.6 GB" : "1,6\u00A0ГБ");
    }
}

TEST_F(SModelLineTest, TheModelOfEachEngineIsItsCurrentOne) {
    // The shipped data with a second local model after the default one.
    auto root = nlohmann::json::parse(readFileBytes(SharedData::resourceFile()));
    auto& models = root["localLlm"]["LOCAL_LLM_MODELS"];
    // A copy, so the new id does not rename the default model, which stays first in the list.
    auto second = models[0];
    second["id"] = "second";
    models.push_back(second);
    switches({{"TOLVEX_UI_LANGUAGE", "en"}});
    auto environment = this->environment();
    environment.shared = sharedOf(root);
    state = make(std::move(environment));
    const auto speech = SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::recognition);
    // The whole description is compared, including the device list, which holds the processor
    // alone.
    EXPECT_EQ(speech, (ModelDiagnostics::Model{ModelEngine::recognition,
                                               state->models().whisperModels().modelId(),
                                               "Speech recognition model",
                                               {EngineDevice::cpu}}));
    // Without this, the comparison above would also pass if both ids were empty.
    EXPECT_FALSE(speech.id.empty());
    EXPECT_EQ(SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::voice).id,
              "supertonic-3");

    const auto& catalog = state->models().localModels().catalog();
    // Stops the test here if the added model did not reach the catalogue, because models[1] is
    // indexed below.
    ASSERT_GE(catalog.models.size(), 2U);
    // With no model saved in the settings, the catalogue's default is the current one.
    EXPECT_EQ(SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::translation).id,
              catalog.model(std::nullopt).id);
    // The choice is read from the settings at each call: the same state answers with the new model
    // right after the save.
    ASSERT_TRUE(state->settings().save({{"localLlmModel", catalog.models[1].id}}));
    EXPECT_EQ(SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::translation).id,
              catalog.models[1].id);
    // An id that the catalogue lacks can be saved, but the lookup then falls back to the default
    // model.
    ASSERT_TRUE(state->settings().save({{"localLlmModel", "no-such-model"}}));
    EXPECT_EQ(SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::translation).id,
              catalog.model(std::nullopt).id);
    EXPECT_EQ(SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::translation).name,
              "Translation model");
}

TEST_F(SModelLineTest, TheLineShowsSizeThenUsableSpeedThenDate) {
    state = inLanguage("en");
    WhisperModelStatus installed;
    // Size on disk and download total differ on purpose, so the text shows which of the two was
    // used: 1.6 GB or 3.0 GB.
    installed.installed = true;
    installed.sizeOnDisk = 1'620'000'000;
    installed.total = 3'000'000'000;
    state->models().whisperStatus.set(installed);
    const auto id = state->models().whisperModels().modelId();
    // Builds the line anew at each call, so each expectation below sees the latest status and
    // records.
    const auto meta = [&](bool speedOnly) {
        return SModelLine::meta(state->ui(), state->models(), state->settings(), ModelEngine::recognition, speedOnly);
    };

    EXPECT_EQ(meta(false), "1.6 GB");
    // No record gives an empty optional, not a record with a zero figure.
    EXPECT_FALSE(SModelLine::speed(state->models(), state->settings(), ModelEngine::recognition));

    // This build offers the processor only, so a GPU record is never the one shown.
    record(ModelEngine::recognition, id, EngineDevice::gpu, 1.2);
    EXPECT_EQ(meta(false), "1.6 GB");

    const auto cpu = record(ModelEngine::recognition, id, EngineDevice::cpu, 2.345);
    EXPECT_EQ(SModelLine::speed(state->models(), state->settings(), ModelEngine::recognition), cpu);
    // 2.345 lies between 1 and 10 and so gets one decimal. The date comes from the record's `at`,
    // set in record().
    EXPECT_EQ(meta(false), "1.6 GB · 2.3 s per 10 s of speech · measured Dec 17");
    // speedOnly leaves out the date but keeps the size.
    EXPECT_EQ(meta(true), "1.6 GB · 2.3 s per 10 s of speech");

    // A failed record takes the place of the good one for the same model and device. speed() still
    // returns it, marked as failed, while the line drops both speed and date.
    record(ModelEngine::recognition, id, EngineDevice::cpu, 0, true);
    EXPECT_TRUE(SModelLine::speed(state->models(), state->settings(), ModelEngine::recognition)->failed);
    EXPECT_EQ(meta(false), "1.6 GB");

    // Not installed: what the download brings.
    installed.installed = false;
    state->models().whisperStatus.set(installed);
    // The size now comes from `total`, although sizeOnDisk still holds 1.62 GB.
    EXPECT_EQ(meta(false), "3.0 GB");
}

// A paused download's sizes: a few bytes take the language's plural forms, larger sizes its decimal units.
TEST_F(SModelLineTest, APausedDownloadsSizesTakeTheInterfaceLanguage) {
    struct Case {
        std::int64_t bytes;
        const char* en;
        const char* ru;
    };
    // Russian needs three forms: 1 байт, 3 байта, 0 or 700 байт. Units step by 1000, so 1600 bytes
    // are 1.6 kB, and from there on one decimal is kept even for 262.0, unlike the figures of
    // seconds().
    const std::vector<Case> cases{{0, "0 bytes", "0 байт"},           {1, "1 byte", "1 байт"},
                                  {3, "3 bytes", "3 байта"},          {700, "700 bytes", "700 байт"},
                                  {1600, "1.6 kB", "1,6 кБ"},         {262'000'000, "262.0 MB", "262,0 МБ"},
                                  {1'100'000'000, "1.1 GB", "1,1 ГБ"}};
    for (const auto* language : {"en", "ru"}) {
        state = inLanguage(language);
        const bool en = std::string(language) == "en";
        for (const auto& c : cases) EXPECT_EQ(dataSize(state->ui(), c.bytes), en ? c.en : c.ru) << c.bytes;
        // Each of the two sizes picks its own unit, hence megabytes of gigabytes.
        EXPECT_EQ(PausedDownloadRow::text(state->ui(), 262'000'000, 1'100'000'000),
                  en ? "Download paused: 262.0 MB of 1.1 GB" : "Загрузка приостановлена: 262,0 МБ из 1,1 ГБ");
    }
}

// Paused shows only while the model is neither installed nor downloading.
TEST_F(SModelLineTest, APausedDownloadShowsOnlyWhileTheModelIsMissingAndIdle) {
    state = inLanguage("en");
    WhisperModelStatus whisper;
    whisper.paused = 500;
    state->models().whisperStatus.set(whisper);
    EXPECT_EQ(SModelLine::paused(state->models(), state->settings(), ModelEngine::recognition), 500);
    // `paused` stays at 500 throughout, so only the flags can hide it.
    whisper.downloading = true;
    state->models().whisperStatus.set(whisper);
    EXPECT_EQ(SModelLine::paused(state->models(), state->settings(), ModelEngine::recognition), std::nullopt);
    // Cleared first, so that `installed` is tested by itself.
    whisper.downloading = false;
    whisper.installed = true;
    state->models().whisperStatus.set(whisper);
    EXPECT_EQ(SModelLine::paused(state->models(), state->settings(), ModelEngine::recognition), std::nullopt);
    // The paused bytes of the recognition model do not show up under another engine.
    EXPECT_EQ(SModelLine::paused(state->models(), state->settings(), ModelEngine::voice), std::nullopt);
}

TEST_F(SModelLineTest, ATranslationModelNotInstalledShowsItsCatalogueSize) {
    state = inLanguage("ru");
    const auto& model = state->models().localModels().catalog().model(std::nullopt);
    // A zero size would let the comparison below pass without proving anything.
    ASSERT_GT(model.approxBytes, 0);
    EXPECT_EQ(SModelLine::bytes(state->models(), state->settings(), ModelEngine::translation), model.approxBytes);
    // The model is still missing here: a speed record appears in the line whether or not the model
    // is installed.
    record(ModelEngine::translation, model.id, EngineDevice::cpu, 0.8);
    const auto meta =
        SModelLine::meta(state->ui(), state->models(), state->settings(), ModelEngine::translation, false);
    // Size first, then the separator. The rest of the Russian wording is left open, apart from the
    // figure: 0.8 is below 1 and so reads "0,80".
    EXPECT_TRUE(meta.starts_with(SModelLine::gb(state->ui(), model.approxBytes) + " · ")) << meta;
    EXPECT_NE(meta.find("0,80"), std::string::npos) << meta;
}

TEST_F(SModelLineTest, EachEngineIsInstalledAsItsStatusSays) {
    state = inLanguage("en");
    const auto& catalog = state->models().localModels().catalog();
    const auto current = catalog.model(std::nullopt).id;
    LocalLlmStatus installedModel;
    installedModel.installed = true;
    LocalLlmStatus missingModel;
    WhisperModelStatus speech;
    SupertonicStatus voice;
    // Asks all three engines at once, in the order translation, recognition, voice, so each step
    // also shows that the other two did not change.
    const auto installed = [&] {
        return std::vector<bool>{SModelLine::installed(state->models(), state->settings(), ModelEngine::translation),
                                 SModelLine::installed(state->models(), state->settings(), ModelEngine::recognition),
                                 SModelLine::installed(state->models(), state->settings(), ModelEngine::voice)};
    };

    // No status has been set yet, and that counts as not installed.
    EXPECT_EQ(installed(), (std::vector<bool>{false, false, false}));
    // Only the status of the current local model counts.
    state->models().localStatus.set({{"another-model", installedModel}});
    EXPECT_EQ(installed(), (std::vector<bool>{false, false, false}));
    // An entry for the current model is not enough; its `installed` flag decides.
    state->models().localStatus.set({{current, missingModel}});
    EXPECT_EQ(installed(), (std::vector<bool>{false, false, false}));
    state->models().localStatus.set({{current, installedModel}});
    EXPECT_EQ(installed(), (std::vector<bool>{true, false, false}));
    speech.installed = true;
    state->models().whisperStatus.set(speech);
    EXPECT_EQ(installed(), (std::vector<bool>{true, true, false}));
    voice.installed = true;
    state->models().supertonicStatus.set(voice);
    EXPECT_EQ(installed(), (std::vector<bool>{true, true, true}));
    // Losing its entry makes the translation model missing again, while the other two engines keep
    // their own statuses.
    state->models().localStatus.set({});
    EXPECT_EQ(installed(), (std::vector<bool>{false, true, true}));
}

}  // namespace
}  // namespace tolvex
