/*
 * Checks which grammar model a settings map leads to, which provider the select shows for a
 * feature, and whether that choice can run. The fixture replaces the shipped catalogue with four
 * models and puts files on disk for two of them. The tests then walk tables of rows, building a
 * fresh LocalModelChoice or GrammarModelSelect from each row's settings. The cloud credential is
 * held outside the state object, so it is set before each select is built and cleared after each
 * test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Files/FileBytes.hpp"
#include "PageKit/GrammarModelSelect.hpp"
#include "PageKit/LocalModelChoice.hpp"
#include "State/AppState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex {
namespace {

// A catalogue of four local models, chat (instruct) or base, each downloaded ("ready") or not; the default is
// "chat-ready".
class GrammarModelSelectTest : public test::AppStateFixture {
protected:
    // The catalogue has to be complete before make builds the state from the environment, and the
    // model files come last because their folder is asked of that state.
    void SetUp() override {
        auto root = nlohmann::json::parse(readFileBytes(SharedData::resourceFile()));
        auto& local = root["localLlm"];
        // A copy, not a reference, because the next line replaces the array it comes from. It
        // serves as the template, so the fields not overwritten below keep their shipped values.
        const auto shipped = local["LOCAL_LLM_MODELS"][0];
        local["LOCAL_LLM_MODELS"] = nlohmann::json::array();
        for (const auto* id : {"chat-missing", "chat-ready", "base-ready", "base-missing"}) {
            auto model = shipped;
            model["id"] = id;
            model["instruct"] = std::string(id).starts_with("chat");
            // The size matches the 16 characters written to each ready file below, and the name is
            // the id plus ".gguf", as on disk.
            model["files"] = {{{"name", std::string(id) + ".gguf"}, {"bytes", 16}}};
            local["LOCAL_LLM_MODELS"].push_back(model);
        }
        local["DEFAULT_LOCAL_LLM"] = "chat-ready";
        local["RETIRED_LOCAL_LLM"] = nlohmann::json::array();
        auto environment = this->environment();
        environment.shared = sharedOf(root);
        state = make(std::move(environment));
        const auto folder = state->models().modelsDir() / "llm";
        std::filesystem::create_directories(folder);
        // Only these two get a file, which is what makes the other two missing. Each stream is a
        // temporary, closed and flushed at the end of its statement.
        for (const auto* name : {"chat-ready.gguf", "base-ready.gguf"})
            std::ofstream(folder / name) << "0123456789abcdef";
    }

    // The credential is set through a static call and would otherwise last beyond the state of
    // this test.
    void TearDown() override { CloudAccess::set("", std::nullopt); }

    static void credential(bool held) {
        CloudAccess::set(AppState::serviceURL(), held ? std::optional<std::string>("pass") : std::nullopt);
    }

    std::unique_ptr<test::CountingState> state;
};

TEST_F(GrammarModelSelectTest, TheLocalChoiceIsTheChosenCatalogueModel) {
    struct Row {
        SettingsMap values;
        const char* id;
        bool instruct;
        bool ready;
    };
    // The first four rows cover each pairing of instruct and ready, so neither can be mistaken for
    // the other: base-ready is downloaded but not instruct, chat-missing the reverse.
    const std::vector<Row> rows{
        {{{"localLlmModel", "chat-ready"}}, "chat-ready", true, true},
        {{{"localLlmModel", "chat-missing"}}, "chat-missing", true, false},
        {{{"localLlmModel", "base-ready"}}, "base-ready", false, true},
        {{{"localLlmModel", "base-missing"}}, "base-missing", false, false},
        // Missing, unknown and non-text values choose the default.
        {{}, "chat-ready", true, true},
        {{{"localLlmModel", "no-such-model"}}, "chat-ready", true, true},
        {{{"localLlmModel", 3}}, "chat-ready", true, true},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LocalModelChoice choice(state->models().localModels(), rows[i].values);
        EXPECT_EQ(choice.id(), rows[i].id) << "row " << i;
        EXPECT_EQ(choice.instruct(), rows[i].instruct) << "row " << i;
        EXPECT_EQ(choice.ready(), rows[i].ready) << "row " << i;
    }
}

TEST_F(GrammarModelSelectTest, TheShownChoiceIsWhatTheFeatureWouldUseAndFitsWhenItCanRun) {
    struct Row {
        bool credential;
        const char* model;  // ready × instruct
        SettingsKeys::TextSetting setting;
        SettingsMap stored;
        const char* shown;
        // Shown and fits are separate answers. For a local choice, the assistant and dictation
        // need a model that is both ready and instruct, while the interpreter needs only a ready
        // one: base-ready fits the interpreter but not the assistant.
        bool fits;
    };
    // Defaults resolve in steps. Take the last row: dictation holds the number 2, which counts as
    // no choice, so it follows the assistant; that is missing too, so the main provider decides,
    // and "cloud" with a credential gives "cloud:tolvex". An assistant choice that is stored wins
    // over the main provider, as in the dictation row with "cloud:tolvex" and a local main
    // provider.
    const std::vector<Row> rows{
        // Without a credential the cloud's choice stands in locally when the local model can serve; otherwise it
        // shows the cloud, which does not fit until the sign-in.
        {false, "chat-ready", SettingsKeys::assistProvider, {{"assistProvider", "cloud:tolvex"}}, "local", true},
        {false,
         "chat-missing",
         SettingsKeys::assistProvider,
         {{"assistProvider", "cloud:tolvex"}},
         "cloud:tolvex",
         false},
        {false, "base-ready", SettingsKeys::assistProvider, {{"assistProvider", "local"}}, "local", false},
        {false,
         "base-ready",
         SettingsKeys::dictationProvider,
         {{"dictationProvider", "default"}, {"apiProvider", "cloud"}},
         "cloud:tolvex",
         false},
        {false, "chat-ready", SettingsKeys::dictationProvider, {{"apiProvider", "cloud"}}, "local", true},
        {false, "base-ready", SettingsKeys::interpreterProvider, {{"interpreterProvider", "local"}}, "local", true},
        {false, "base-missing", SettingsKeys::interpreterProvider, {}, "local", false},
        {false,
         "chat-ready",
         SettingsKeys::dictationProvider,
         {{"dictationProvider", "default"}, {"assistProvider", "cloud:tolvex"}},
         "local",
         true},
        // With one, a stored "local" stays local, and does not fit when the local model cannot serve the feature:
        // signing in moves nothing the user set to this computer.
        {true, "chat-ready", SettingsKeys::assistProvider, {{"assistProvider", "local"}}, "local", true},
        {true, "chat-missing", SettingsKeys::assistProvider, {{"assistProvider", "local"}}, "local", false},
        {true, "base-ready", SettingsKeys::assistProvider, {{"assistProvider", "local"}}, "local", false},
        {true, "base-ready", SettingsKeys::dictationProvider, {{"dictationProvider", "local"}}, "local", false},
        {true, "base-ready", SettingsKeys::interpreterProvider, {{"interpreterProvider", "local"}}, "local", true},
        {true, "base-missing", SettingsKeys::interpreterProvider, {{"interpreterProvider", "local"}}, "local", false},
        {true, "chat-ready", SettingsKeys::assistProvider, {{"assistProvider", "cloud:tolvex"}}, "cloud:tolvex", true},
        // A stored default: the maker's cloud when it is the main provider, else the local model when it serves.
        {true,
         "chat-ready",
         SettingsKeys::assistProvider,
         {{"assistProvider", "default"}, {"apiProvider", "cloud"}},
         "cloud:tolvex",
         true},
        {true,
         "chat-ready",
         SettingsKeys::assistProvider,
         {{"assistProvider", "default"}, {"apiProvider", "local"}},
         "local",
         true},
        {true, "chat-missing", SettingsKeys::assistProvider, {{"apiProvider", "local"}}, "local", false},
        {true,
         "chat-ready",
         SettingsKeys::assistProvider,
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "openrouter"}},
         "local",
         true},
        // A default dictation follows the assistant; a missing assistant choice is its default.
        {true,
         "chat-ready",
         SettingsKeys::dictationProvider,
         {{"dictationProvider", "default"}, {"assistProvider", "cloud:tolvex"}, {"apiProvider", "local"}},
         "cloud:tolvex",
         true},
        {true,
         "chat-ready",
         SettingsKeys::dictationProvider,
         {{"dictationProvider", ""}, {"assistProvider", "local"}, {"apiProvider", "cloud"}},
         "local",
         true},
        {true,
         "chat-ready",
         SettingsKeys::dictationProvider,
         {{"dictationProvider", 2}, {"apiProvider", "cloud"}},
         "cloud:tolvex",
         true},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Set in both directions for every row, so a row without a credential does not inherit one
        // from the row before.
        credential(row.credential);
        auto values = row.stored;
        // Added to a copy, since the rows are const and keep the model apart from the provider
        // settings.
        values["localLlmModel"] = row.model;
        const GrammarModelSelect select(state->ui(), state->models(), values, row.setting);
        EXPECT_EQ(select.shownValue(), row.shown) << "row " << i << ": " << row.setting.key << " with " << row.model;
        EXPECT_EQ(select.fits(), row.fits) << "row " << i << ": " << row.setting.key << " with " << row.model;
    }
}

// What a choice that cannot run lacks, so the page can say what makes it run.
TEST_F(GrammarModelSelectTest, AChoiceThatDoesNotFitSaysWhatItLacks) {
    struct Row {
        bool credential;
        const char* model;
        SettingsKeys::TextSetting setting;
        const char* provider;
        // The key of the text that explains the lack, or nullopt when the choice can run. It
        // concerns the chosen provider only: the first row lacks both credential and download, but
        // chose the cloud, so it names the cloud. For a local choice, a missing file gives
        // "s.as.offDownload" and a downloaded model that is not instruct gives "s.as.offModel".
        std::optional<std::string> reason;
    };
    const std::vector<Row> rows{
        {false, "chat-missing", SettingsKeys::assistProvider, "cloud:tolvex", "s.as.offCloud"},
        {true, "chat-missing", SettingsKeys::assistProvider, "local", "s.as.offDownload"},
        {false, "base-ready", SettingsKeys::assistProvider, "local", "s.as.offModel"},
        {true, "chat-ready", SettingsKeys::assistProvider, "cloud:tolvex", std::nullopt},
        {false, "chat-ready", SettingsKeys::assistProvider, "local", std::nullopt},
        {false, "base-ready", SettingsKeys::interpreterProvider, "local", std::nullopt},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        credential(row.credential);
        // Stores the provider under the row's own setting, so one table serves the assistant and
        // the interpreter alike.
        const SettingsMap values{{"localLlmModel", row.model}, {std::string(row.setting.key), row.provider}};
        const GrammarModelSelect select(state->ui(), state->models(), values, row.setting);
        EXPECT_EQ(select.unfitReason(), row.reason) << "row " << i;
        // Ties the two answers together: a choice fits exactly when it has no reason.
        EXPECT_EQ(select.fits(), !row.reason) << "row " << i;
    }
}

}  // namespace
}  // namespace tolvex
