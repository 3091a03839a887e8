/*
 * Verifies the pickers for language models, translation and speech against the settings they read
 * and write. Each table row fills a draft, compares the option list and shown value of the select
 * object, then operates the matching picker in a window and reads the draft back. Further tests
 * cover the notes under the speech pickers, the text about missing files, and the agreement
 * between the pickers and the source that the state itself reports. The cloud credential is
 * process-wide, so it is set before a row runs and cleared after each test.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Files/FileBytes.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/GrammarModelSelect.hpp"
#include "PageKit/SpeechSourceSelect.hpp"
#include "PageKit/TranslatorModelSelect.hpp"
#include "SettingsWindow/ModelPicker.hpp"
#include "SettingsWindow/TabBadges.hpp"
#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/qt/DrivenWindow.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

// The setting a picker of the rows below stands for.
const SettingsKeys::TextSetting& pickerSetting(std::string_view key) {
    // Compares keys and returns a reference to the setting itself, which stays valid after the
    // loop. The translator has no entry here, because it is handled apart.
    for (const auto* setting : {&SettingsKeys::assistProvider, &SettingsKeys::dictationProvider,
                                &SettingsKeys::interpreterProvider, &SettingsKeys::dictationAsrProvider})
        if (setting->key == key) return *setting;
    // A mistyped key in a table row fails loudly instead of testing some other setting.
    throw std::invalid_argument("no picker for " + std::string(key));
}

// Local language models "chat" (instruct) and "base" (not), downloaded, and "gone" (instruct, not downloaded).
class ModelPickerTest : public test::AppStateFixture {
protected:
    void SetUp() override {
        auto root = json::parse(readFileBytes(SharedData::resourceFile()));
        auto& local = root["localLlm"];
        // A copy, taken before the next statement empties the array it comes from. It supplies the
        // fields that the test models do not override.
        const auto shipped = local["LOCAL_LLM_MODELS"][0];
        local["LOCAL_LLM_MODELS"] = json::array();
        for (const std::string id : {"chat", "base", "gone"}) {
            auto model = shipped;
            model["id"] = id;
            // Only "base" is not an instruct model, which makes it the one that text correction
            // must refuse and the interpreter may use.
            model["instruct"] = id != "base";
            model["files"] = {{{"name", id + ".gguf"}, {"bytes", 16}}};
            local["LOCAL_LLM_MODELS"].push_back(model);
        }
        // Rows that store no `localLlmModel` therefore run with "chat", which is on disk.
        local["DEFAULT_LOCAL_LLM"] = "chat";
        local["RETIRED_LOCAL_LLM"] = json::array();
        auto environment = this->environment();
        environment.shared = sharedOf(root);
        state = make(std::move(environment));
        const auto folder = state->models().modelsDir() / "llm";
        std::filesystem::create_directories(folder);
        // Each file holds 16 characters, matching the 16 bytes that the catalogue entry declares.
        // "gone" gets no file and so counts as not downloaded.
        for (const char* name : {"chat.gguf", "base.gguf"}) std::ofstream(folder / name) << "0123456789abcdef";
    }
    // The credential lives outside the state object, so without this a later test would start
    // signed in.
    void TearDown() override { CloudAccess::set("", std::nullopt); }

    static void credential(bool held) {
        CloudAccess::set(AppState::serviceURL(), held ? std::optional<std::string>("pass") : std::nullopt);
    }

    // The recogniser's files on disk, and its status as the state tells it.
    void whisper(bool model, bool vad, bool downloading) {
        // Only adds files and never removes any: a caller that wants fewer than the call before
        // must clear the folder first.
        const auto& models = state->models().whisperModels();
        std::filesystem::create_directories(models.dir());
        if (model) std::ofstream(models.modelPath()) << "model";
        // Filled to the size that the catalogue declares, and at least one byte, so a declared
        // size of 0 still leaves a file that is not empty.
        if (vad)
            std::ofstream(models.vadPath())
                << std::string(std::size_t(std::max<std::int64_t>(models.vad().size, 1)), 'v');
        WhisperModelStatus status;
        // Installed means both files. The status is set by hand, so it can also say "downloading"
        // while nothing is on disk.
        status.installed = model && vad;
        status.downloading = downloading;
        state->models().whisperStatus.set(status);
    }

    std::unique_ptr<test::CountingState> state;
};

// The two parts of an option that the tests compare, with equality over both.
struct Option {
    std::string title;
    bool enabled;
    bool operator==(const Option&) const = default;
    // GoogleTest finds this by name and uses it in failure messages, so a mismatch prints titles
    // instead of raw bytes.
    friend void PrintTo(const Option& option, std::ostream* out) {
        *out << option.title << (option.enabled ? "" : " (disabled)");
    }
};

// Keeps the order, so comparing lists also checks that the local entry comes before the cloud one.
std::vector<Option> listed(const std::vector<DSOption<std::string>>& options) {
    std::vector<Option> list;
    for (const auto& option : options) list.push_back({option.title, option.enabled});
    return list;
}

const std::string offline = "Tolvex Offline";
const std::string notDownloaded = "Tolvex Offline \u2014 not downloaded";
const std::string noGrammar = "Tolvex Offline \u2014 cannot correct text";
const std::string cloud = "Tolvex Cloud";

TEST_F(ModelPickerTest, EachPickerShowsWhatWouldRunAndAPickWritesTheDraft) {
    struct Row {
        const char* name;
        std::string picker;  // a provider setting, "translator", or a speech-source setting
        bool credential;
        SettingsMap stored;
        std::string shown;
        std::vector<Option> options;
        // Read without a check in the language-model branch, so those rows must set it; the others
        // leave it empty.
        std::optional<bool> fits;  // language-model pickers only
        // The list has two entries, local above cloud, so Down from local picks the cloud and Up
        // from the cloud picks local.
        Qt::Key move;              // from the shown row in the open list, then Return
        SettingsMap after;         // entries of the draft after the pick
    };
    // A disabled entry cannot be picked. With "gone" stored, both Down and Up from the cloud end
    // on the cloud again, and Up from the disabled "base" entry also lands there. Speech differs:
    // its local entry stays enabled although no recogniser is on disk, so it can be chosen before
    // the download.
    const std::vector<Row> rows{
        {"no credential: the local model whatever is stored",
         "assistProvider",
         false,
         {{"assistProvider", "cloud:tolvex"}},
         "local",
         {{offline, true}, {cloud, true}},
         true,
         Qt::Key_Down,
         {{"assistProvider", "cloud:tolvex"}}},
        {"no credential, the model missing: the cloud chosen waits for the sign-in and does not fit",
         "assistProvider",
         false,
         {{"localLlmModel", "gone"}},
         "cloud:tolvex",
         {{notDownloaded, false}, {cloud, true}},
         false,
         Qt::Key_Down,
         {{"assistProvider", "cloud:tolvex"}}},
        {"a stored local base model stays local, signed in, and does not fit",
         "dictationProvider",
         true,
         {{"localLlmModel", "base"}, {"dictationProvider", "local"}},
         "local",
         {{noGrammar, false}, {cloud, true}},
         false,
         Qt::Key_Up,
         {{"dictationProvider", "cloud:tolvex"}}},
        {"a default follows the main provider's maker cloud",
         "assistProvider",
         true,
         {{"assistProvider", "default"}, {"apiProvider", "cloud"}},
         "cloud:tolvex",
         {{offline, true}, {cloud, true}},
         true,
         Qt::Key_Up,
         {{"assistProvider", "local"}}},
        {"a default, else the local model when it serves",
         "assistProvider",
         true,
         {{"assistProvider", "default"}, {"apiProvider", "local"}},
         "local",
         {{offline, true}, {cloud, true}},
         true,
         Qt::Key_Down,
         {{"assistProvider", "cloud:tolvex"}}},
        {"a default dictation follows a missing assist provider",
         "dictationProvider",
         true,
         {{"dictationProvider", "default"}, {"apiProvider", "cloud"}},
         "cloud:tolvex",
         {{offline, true}, {cloud, true}},
         true,
         Qt::Key_Up,
         {{"dictationProvider", "local"}}},
        {"the interpreter takes a base model, without a note",
         "interpreterProvider",
         true,
         {{"localLlmModel", "base"}, {"interpreterProvider", "local"}},
         "local",
         {{offline, true}, {cloud, true}},
         true,
         Qt::Key_Down,
         {{"interpreterProvider", "cloud:tolvex"}}},
        {"translation: another cloud preset shows the local model",
         "translator",
         true,
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "mine"}},
         "local",
         {{offline, true}, {cloud, true}},
         std::nullopt,
         Qt::Key_Down,
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "tolvex"}}},
        {"translation: the local pick keeps the preset",
         "translator",
         false,
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "tolvex"}, {"localLlmModel", "gone"}},
         "cloud:tolvex",
         {{notDownloaded, false}, {cloud, true}},
         std::nullopt,
         Qt::Key_Up,
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "tolvex"}}},
        {"speech: a stored default shows local",
         "dictationAsrProvider",
         false,
         {{"dictationAsrProvider", "default"}},
         "local",
         {{notDownloaded, true}, {cloud, true}},
         std::nullopt,
         Qt::Key_Down,
         {{"dictationAsrProvider", "cloud"}}},
        {"speech: cloud picks local",
         "dictationAsrProvider",
         false,
         {{"dictationAsrProvider", "cloud"}},
         "cloud",
         {{notDownloaded, true}, {cloud, true}},
         std::nullopt,
         Qt::Key_Up,
         {{"dictationAsrProvider", "local"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        credential(row.credential);
        // Each row gets its own draft and nothing is saved, so no row sees the picks of the one
        // before.
        SettingsDraft draft(state->settings());
        for (const auto& [key, value] : row.stored) draft.set(key, value);
        // Three kinds of picker share the table: the word "translator", a key with this ending for
        // speech, and the remaining keys for language models.
        const bool speech = row.picker.ends_with("AsrProvider");
        ModelPicker* picker = nullptr;
        if (row.picker == "translator") {
            // The select is computed from the draft's values before any pick, so it describes the
            // same situation that the picker built below has to show.
            const TranslatorModelSelect select(state->ui(), state->models(), draft.values());
            EXPECT_EQ(select.shownValue(), row.shown);
            EXPECT_EQ(listed(select.options()), row.options);
            picker = ModelPicker::translator(state->ui(), state->models(), draft);
        } else if (speech) {
            const SpeechSourceSelect select(state->ui(), state->models(), draft.values(), pickerSetting(row.picker),
                                            false);
            // This select tells its source as a yes or no, so the row's text is reduced to the
            // same form.
            EXPECT_EQ(select.cloud(), row.shown == "cloud");
            EXPECT_EQ(listed(select.options()), row.options);
            picker = ModelPicker::speechSource(state->ui(), state->models(), draft, pickerSetting(row.picker), false);
        } else {
            const GrammarModelSelect select(state->ui(), state->models(), draft.values(), pickerSetting(row.picker));
            EXPECT_EQ(select.shownValue(), row.shown);
            EXPECT_EQ(listed(select.options()), row.options);
            // Whether the model that would run can do the job: false both for the base model asked
            // to correct text and for a missing local model without a credential.
            EXPECT_EQ(select.fits(), *row.fits);
            picker = ModelPicker::grammar(state->ui(), state->models(), draft, pickerSetting(row.picker));
        }
        // Declared after the draft and so destroyed before it; the picker inside never outlives
        // the draft it was built over.
        test::DrivenWindow window({480, 200});
        window.column()->addWidget(picker);
        window.showActive();
        // Showing writes nothing.
        for (const auto& [key, value] : row.stored) EXPECT_EQ(draft.value(key), value) << key;
        // The select must exist before it can be clicked; a missing one ends the test here.
        ASSERT_NE(picker->select(), nullptr);
        window.click(picker->select());
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        // Moves from the shown entry; Return then takes the entry reached.
        window.key(row.move);
        window.key(Qt::Key_Return);
        // Lets events still queued by the pick run before the draft is read.
        QApplication::processEvents();
        // Only the listed entries are compared. The translator rows list two, because that pick
        // sets the provider and the preset together.
        for (const auto& [key, value] : row.after) EXPECT_EQ(draft.value(key), value) << key;
    }
}

TEST_F(ModelPickerTest, TheNoteUnderASpeechPickerFollowsTheSource) {
    struct Row {
        bool voice;
        const char* stored;
        const char* note;  // text key
        bool warning;      // the cloud voice's warning above the note
        const char* cloudTitle;
    };
    // The warning belongs to the cloud voice alone: the recogniser on the cloud has a note but no
    // warning, and a voice stored as "default" counts as local and has none either.
    const std::vector<Row> rows{
        {false, "local", "speech.localNote", false, "Tolvex Cloud"},
        {false, "cloud", "speech.cloudNote", false, "Tolvex Cloud"},
        {true, "default", "speech.voiceLocalNote", false, "Tolvex Cloud \u00B7 Extra Quality (beta)"},
        {true, "cloud", "sub.extraVoiceBeta", true, "Tolvex Cloud \u00B7 Extra Quality (beta)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.voice ? "voice " : "recogniser ") + row.stored);
        SettingsDraft draft(state->settings());
        // The voice is the cloud's only with the interpreter there.
        const auto& setting = row.voice ? SettingsKeys::interpreterTtsProvider : SettingsKeys::dictationAsrProvider;
        // Set for the recogniser rows as well, where the dictation setting still decides the
        // source by itself.
        draft.set("interpreterProvider", "cloud");
        draft.set(std::string(setting.key), row.stored);
        const SpeechSourceSelect select(state->ui(), state->models(), draft.values(), setting, row.voice);
        // The second entry is the cloud one; its title carries the quality remark only for the
        // voice.
        EXPECT_EQ(select.options().at(1).title, row.cloudTitle);
        test::DrivenWindow window({480, 200});
        auto* picker = ModelPicker::speechSource(state->ui(), state->models(), draft, setting, row.voice);
        window.column()->addWidget(picker);
        window.showActive();
        std::vector<std::string> notes;
        // Collects every plain label in the picker, so the comparison proves that there is exactly
        // one note and that it has the right text.
        for (auto* label : picker->findChildren<KitLabel*>()) notes.push_back(label->text());
        EXPECT_EQ(notes, std::vector<std::string>{state->ui().t()(row.note)});
        // The warning is the only label of this class expected in the picker, so counting is
        // enough.
        EXPECT_EQ(picker->findChildren<DSLabel*>().size(), row.warning ? 1u : 0u);
    }
}

TEST_F(ModelPickerTest, TheMissingModelTextNamesWhatTheChosenSourceLacks) {
    struct Row {
        const char* source;
        bool model, vad, downloading;
        std::optional<std::string> text;  // a text key; none: nothing is missing
    };
    // The local source needs the recogniser, while the cloud source needs only the voice-activity
    // file: without the model, "cloud" misses nothing and "local" does. A running download is
    // reported before anything missing, for both sources. "default" is treated as local.
    const std::vector<Row> rows{
        {"local", true, true, false, std::nullopt},
        {"local", false, true, false, "voice.whisperMissing"},
        {"local", false, false, true, "models.whisperDownloading"},
        {"default", false, true, false, "voice.whisperMissing"},
        {"cloud", false, true, false, std::nullopt},
        {"cloud", true, false, false, "speech.vadMissing"},
        {"cloud", false, false, true, "models.whisperDownloading"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.source) + (row.model ? " model" : "") + (row.vad ? " vad" : "") +
                     (row.downloading ? " downloading" : ""));
        // Clears the files of the row before, since `whisper` only adds them.
        std::filesystem::remove_all(state->models().whisperModels().dir());
        whisper(row.model, row.vad, row.downloading);
        // A plain map is enough here; the function reads values and needs no draft.
        const SettingsMap values{{"dictationAsrProvider", row.source}};
        // Nothing missing is told by an empty text.
        EXPECT_EQ(SpeechSourceSelect::missingText(state->ui(), state->models(), values,
                                                  SettingsKeys::dictationAsrProvider, "voice.whisperMissing"),
                  row.text ? state->ui().t()(*row.text) : std::string());
    }
}

// The pickers, the missing-model line and the tab's badge tell where recognition runs as the dictation and the
// interpreter decide it, for every stored form: the interpreter's follows its one choice whatever its own setting
// holds.
TEST_F(ModelPickerTest, TheSpeechPickersTellTheSourceTheWorkUses) {
    whisper(false, true, false);  // only the voice-activity model: the cloud can run, this computer cannot
    // Includes forms that are no valid choice: wrong letter case, a number, a boolean and an
    // absent value. The point is that all readers agree on them.
    const std::vector<std::optional<json>> forms{"cloud", "local", "Cloud", "default", 1, true, std::nullopt};
    struct Row {
        const SettingsKeys::TextSetting& setting;
        std::vector<std::optional<json>> providers;  // the interpreter's choice, for its recognition
    };
    // Dictation depends on its own setting, so one absent provider will do. The interpreter's
    // recognition is crossed with five providers, which gives 7 + 35 = 42 combinations.
    const std::vector<Row> rows{
        {SettingsKeys::dictationAsrProvider, {std::nullopt}},
        {SettingsKeys::interpreterAsrProvider, {"local", "cloud", "cloud:tolvex", "default", std::nullopt}},
    };
    for (const auto& row : rows) {
        for (const auto& provider : row.providers) {
            for (const auto& form : forms) {
                // Only for the trace message, so that an absent form can be told from a stored
                // one.
                const json shownForm = form.value_or(json("(absent)"));
                SCOPED_TRACE(std::string(row.setting.key) + " " + shownForm.dump() + " with interpreterProvider " +
                             provider.value_or(json("(absent)")).dump());
                // Both keys are written on every pass, with null for an absent form, so nothing is
                // left over from the combination before. It goes to the saved settings and not to
                // a draft, because the state's own answer is compared too.
                state->settings().store().save({{std::string(row.setting.key), form.value_or(nullptr)},
                                                {"interpreterProvider", provider.value_or(nullptr)}});
                // Created after the save, so that the draft and the state start from the same
                // stored values.
                const SettingsDraft draft(state->settings());
                // The expected answer is asked of the state and not listed in the table: the test
                // demands agreement, whatever the rule for a form is.
                const bool cloud = state->models().speechSource(row.setting) == SpeechSource::cloud;
                EXPECT_EQ(SpeechSourceSelect(state->ui(), state->models(), draft.values(), row.setting, false).cloud(),
                          cloud);
                // With only the voice-activity file on disk, the cloud lacks nothing and the local
                // source lacks its recogniser.
                EXPECT_EQ(SpeechSourceSelect::missingText(state->ui(), state->models(), draft.values(), row.setting,
                                                          "voice.whisperMissing"),
                          cloud ? std::string() : state->ui().t()("voice.whisperMissing"));
                // For the same reason the badge may call the model ready exactly when the source
                // is the cloud.
                EXPECT_EQ(TabBadges::speechModelReady(state->models(), draft, row.setting), cloud);
            }
        }
    }
}

}  // namespace
}  // namespace tolvex
