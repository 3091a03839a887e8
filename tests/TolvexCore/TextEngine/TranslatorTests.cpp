/*
 * Checks which provider a Translator picks for each feature, which client an id leads to and which
 * label a provider gets. The choice depends on the saved settings, the cloud credential and the
 * model catalogue. The credential is set through CloudAccess and not passed to the Translator, so
 * a WithCredential object must stay alive for as long as a check relies on it. Most tests build
 * their translator with `make` from the fixture's members, while the provider table gives each
 * case its own settings store.
 */
#include <gtest/gtest.h>

#include "Cloud/CloudAccess.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Settings/MemorySecrets.hpp"
#include "Settings/SettingsStore.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "support/LocalLlmModels.hpp"
#include "support/ModelFileFixtures.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

// "chat" (instruct) and "plain" are installed, "missing" is not.
LocalLlmCatalog testCatalog() {
    return LocalLlmCatalog(
        {test::fourByteModel("chat", true), test::fourByteModel("plain", false), test::fourByteModel("missing", true)});
}

// Sets the Tolvex cloud's credential for one test and clears it after.
class WithCredential {
public:
    // The address is set in both cases and only the credential changes; an empty one counts as
    // none. The host lies under a top-level name that is reserved never to resolve.
    explicit WithCredential(bool present) { CloudAccess::set("https://cloud.invalid", present ? "pass" : ""); }
    ~WithCredential() { CloudAccess::set("", std::nullopt); }
};

class TranslatorTest : public testing::Test {
protected:
    // Members are built before this body runs, so `models` is constructed while its folder is
    // still empty and can find the two files only by looking later.
    TranslatorTest() {
        for (const char* name : {"chat.gguf", "plain.gguf"}) test::writeFile(modelsDir / name, "GGUF");
    }

    // Takes `shared` as it is at the time of the call, so a test that needs other shared data
    // replaces it first. Passing nullptr lets the translator make its own model manager.
    Translator make(LocalLlmModelManager* models) {
        return Translator(shared, store, models, [](const LocalLlmModel&) { return EngineDevice::cpu; });
    }

    // The folders stand before `store` and `models` because those take their paths when they are
    // initialised, in the order of declaration. Destruction runs the other way, so the folders
    // also outlive them.
    test::TempDir folder;
    test::TempDir modelsDir;
    SettingsStore store{
        folder / "config.json", {}, std::make_shared<MemorySecrets>(), std::make_shared<MemorySecrets>()};
    // The preset's name differs from the "Tolvex Cloud" that labels fall back to, so a test can
    // tell which of the two was used.
    SharedData shared = test::sharedDataWith(
        {{"presets", {{"CLOUD_PRESETS", json::array({{{"id", "tolvex"}, {"name", "Tolvex Cloud Pro"}}})}}}});
    LocalLlmModelManager models{testCatalog(), modelsDir.path(), HttpConfiguration{}, false};
};

// One row of the provider table: the state to set up, then the four expected answers. They are
// strings filled in by position, so a swapped pair compiles without complaint.
struct Resolution {
    std::string name;
    bool credential;
    // Kept as json so that a case can save values that are not text, such as 5 or an empty array.
    json settings;
    std::string assist, dictation, interpreter, main;
    bool emptyCatalogue = false;
};

TEST_F(TranslatorTest, ResolvesEachFeaturesProvider) {
    // Without a choice of its own, dictation follows the assistant, while the assistant and the
    // interpreter follow the main provider. For example, apiProvider "cloud" with assistProvider
    // "local" and an empty dictationProvider gives "local" for the assistant and dictation, and
    // "cloud" for the interpreter and main. A provider that was asked for by name is kept even
    // when it cannot work yet, with the credential or the model missing.
    const std::vector<Resolution> cases{
        {"no credential, the cloud chosen, no local model: the cloud's road, which asks for the sign-in",
         false,
         {{"apiProvider", "cloud"},
          {"assistProvider", "cloud"},
          {"dictationProvider", "cloud"},
          {"interpreterProvider", "cloud:tolvex"},
          {"localLlmModel", "missing"}},
         "cloud",
         "cloud",
         "cloud",
         "cloud"},
        {"maker cloud chosen wins over an installed instruct model",
         true,
         {{"apiProvider", "cloud"}, {"assistProvider", "default"}, {"localLlmModel", "chat"}},
         "cloud",
         "cloud",
         "cloud",
         "cloud"},
        {"a model that is not instruct: what follows a local main provider stays here too",
         true,
         {{"apiProvider", "local"},
          {"assistProvider", "default"},
          {"interpreterProvider", "default"},
          {"localLlmModel", "plain"}},
         "local",
         "local",
         "local",
         "local"},
        {"asked local without the model installed: it stays here, signed in or not",
         true,
         {{"apiProvider", "local"},
          {"assistProvider", "local"},
          {"interpreterProvider", "local"},
          {"localLlmModel", "missing"}},
         "local",
         "local",
         "local",
         "local"},
        {"dictation asks for the cloud on its own",
         true,
         {{"apiProvider", "local"},
          {"assistProvider", "local"},
          {"dictationProvider", "cloud"},
          {"localLlmModel", "chat"}},
         "local",
         "cloud",
         "local",
         "local"},
        {"dictation set to the empty text follows the assistant",
         true,
         {{"apiProvider", "cloud"}, {"assistProvider", "local"}, {"dictationProvider", ""}, {"localLlmModel", "chat"}},
         "local",
         "local",
         "cloud",
         "cloud"},
        {"dictation set to default follows the assistant",
         true,
         {{"apiProvider", "local"},
          {"assistProvider", "cloud"},
          {"dictationProvider", "default"},
          {"localLlmModel", "chat"}},
         "cloud",
         "cloud",
         "local",
         "local"},
        {"the interpreter names the cloud preset",
         true,
         {{"apiProvider", "local"}, {"interpreterProvider", "cloud:tolvex"}, {"localLlmModel", "chat"}},
         "local",
         "local",
         "cloud",
         "local"},
        {"another active preset: the maker cloud is not chosen",
         true,
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "openrouter"}, {"localLlmModel", "chat"}},
         "local",
         "local",
         "local",
         "local"},
        {"values that are not text count as default, and follow a local main provider",
         true,
         {{"apiProvider", "local"},
          {"assistProvider", 5},
          {"dictationProvider", true},
          {"interpreterProvider", json::array()},
          {"localLlmModel", "plain"}},
         "local",
         "local",
         "local",
         "local"},
        {"an unknown model id is the catalogue's first",
         true,
         {{"apiProvider", "local"}, {"assistProvider", "Пётр 🚀"}, {"localLlmModel", "gone"}},
         "local",
         "local",
         "local",
         "local"},
        {"an empty catalogue has no local model, and local stays local",
         true,
         {{"apiProvider", "local"}, {"assistProvider", "local"}, {"interpreterProvider", "local"}},
         "local",
         "local",
         "local",
         "local",
         true},
        {"an empty catalogue without credential: the cloud's road",
         false,
         {{"apiProvider", "cloud"}, {"assistProvider", "cloud"}},
         "cloud",
         "cloud",
         "cloud",
         "cloud",
         true},
    };
    const LocalLlmCatalog noEntries(std::vector<LocalLlmModel>{});
    // Handed to the translators by pointer, so it is declared outside the loop and outlives them.
    LocalLlmModelManager noModels{noEntries, modelsDir.path(), HttpConfiguration{}, false};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        WithCredential credential(test.credential);
        // Every case starts from a new, empty configuration, so a key that it does not name is
        // really unset and not left over from the case before.
        test::TempDir caseFolder;
        SettingsStore settings(caseFolder / "config.json", {}, std::make_shared<MemorySecrets>(),
                               std::make_shared<MemorySecrets>());
        settings.save(test.settings.get<SettingsMap>());
        Translator translator(shared, settings, test.emptyCatalogue ? &noModels : &models,
                              [](const LocalLlmModel&) { return EngineDevice::cpu; });
        EXPECT_EQ(translator.assistProvider(), test.assist);
        EXPECT_EQ(translator.dictationProvider(), test.dictation);
        EXPECT_EQ(translator.interpreterProvider(), test.interpreter);
        EXPECT_EQ(translator.mainProvider(), test.main);
    }
}

TEST_F(TranslatorTest, AnEmptyCatalogueIsNeverInstalledAndFailsLocalRequests) {
    // Must be in place before the translator is built, because the manager it then makes for
    // itself is given no folder.
    const test::ScopedEnv dataRoot("TOLVEX_DATA_ROOT", folder.path().string());
    shared = test::sharedDataWith(json::object());
    Translator translator = make(nullptr);  // its own manager over the shared data's (empty) catalogue
    EXPECT_FALSE(translator.local().isReady());
    EXPECT_FALSE(translator.local().isInstruct());
    {
        // Nothing is saved in this test, so the credential alone decides: "cloud" with it and
        // "local" without it, as the checks after this block show. A saved "cloud" would stay even
        // without a credential, as in the first case of the table.
        WithCredential credential(true);
        EXPECT_EQ(translator.assistProvider(), "cloud");
        EXPECT_EQ(translator.mainProvider(), "cloud");
    }
    WithCredential none(false);
    EXPECT_EQ(translator.assistProvider(), "local");
    EXPECT_EQ(translator.interpreterProvider(), "local");
    // Naming "local" as the provider needs no model; the lack of one shows only when the client is
    // used.
    try {
        translator.client("local").chatCompletion("s", "u", {}, 8, 0.5, RequestPriority::user, {});
        ADD_FAILURE() << "a local request without a model must fail";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.localNotDownloaded");
    }
}

TEST_F(TranslatorTest, ClientsFollowTheIdAndTheOverrideComesFirst) {
    Translator translator = make(&models);
    WithCredential credential(true);
    store.save({{"apiProvider", "local"}, {"localLlmModel", "chat"}});
    EXPECT_EQ(&translator.client("local"), &translator.local());
    // Only "local" leads to the local client here. "default" and the empty id give the cloud
    // although the main provider is "local" at this point, so they are not looked up in the
    // settings; a call without an id is.
    for (const std::string id : {"default", "cloud", "cloud:tolvex", ""})
        EXPECT_EQ(&translator.client(id), &translator.cloud()) << id;
    EXPECT_EQ(&translator.client(), &translator.local());  // mainProvider is "local"
    // The same translator follows the new setting, so the main provider is read again for each
    // call.
    store.save({{"apiProvider", "cloud"}});
    EXPECT_EQ(&translator.client(), &translator.cloud());

    std::vector<std::string> asked;
    // Answers "cloud" with the local client, a result that the normal choice would not give, so
    // the address proves that the override won. A null result falls back to the normal choice.
    translator.setClientOverride([&](const std::string& id) -> ModelClient* {
        asked.push_back(id);
        return id == "cloud" ? &translator.local() : nullptr;
    });
    EXPECT_EQ(&translator.client("cloud"), &translator.local());
    EXPECT_EQ(&translator.client("local"), &translator.local());
    EXPECT_EQ(&translator.client("default"), &translator.cloud());
    // The override is asked once per call and gets the id as the caller wrote it, "default"
    // included.
    EXPECT_EQ(asked, (std::vector<std::string>{"cloud", "local", "default"}));
}

TEST_F(TranslatorTest, LabelsNameTheSourceOnly) {
    Translator translator = make(&models);
    EXPECT_EQ(translator.providerLabel("local"), (Translator::Label{"Tolvex Offline", ""}));
    EXPECT_EQ(translator.providerLabel("cloud"), (Translator::Label{"Tolvex Cloud Pro", ""}));
    EXPECT_EQ(translator.providerLabel("cloud:tolvex"), (Translator::Label{"Tolvex Cloud Pro", ""}));
    {
        // With nothing saved and no credential the main provider is "local", and a call without an
        // id takes its label from there.
        WithCredential none(false);
        EXPECT_EQ(translator.providerLabel(), (Translator::Label{"Tolvex Offline", ""}));
    }
    // Three ways to have no usable name: no presets at all, no preset with the id "tolvex", and a
    // name that is not text. Each must give the fixed label.
    for (const json& presets : {json::array(), json::array({{{"id", "openrouter"}, {"name", "OpenRouter"}}}),
                                json::array({{{"id", "tolvex"}, {"name", 7}}})}) {
        shared = test::sharedDataWith({{"presets", {{"CLOUD_PRESETS", presets}}}});
        EXPECT_EQ(make(&models).providerLabel("cloud"), (Translator::Label{"Tolvex Cloud", ""})) << presets;
    }
}

}  // namespace
}  // namespace tolvex
