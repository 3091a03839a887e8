/*
 * Pins down how a SettingsDraft holds edits over a SettingsStore and when they reach the file. The
 * main fixture's writer records a change set, saves it to a real config.json in a temporary folder
 * and turns an exception into false. With an autosave set, an edit goes to the writer at once and
 * a successful write names its keys; without one, edits wait for save(). A successful write also
 * refreshes the draft from the store, so values saved elsewhere appear then. The last fixture
 * writes through the app state instead, which gives a reason for a failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Desktop/Hotkey.hpp"
#include "Localization/Localizer.hpp"
#include "Settings/MemorySecrets.hpp"
#include "State/SettingsDraft.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Keys = std::set<std::string>;

// The seven hotkeys differ here, so a fresh draft starts without a clash. Tests lean on these
// values, for example "system" as the theme and Alt+Y as the combination that the grammar hotkey
// is made to collide with.
const SettingsMap draftDefaults = json::parse(R"({
    "theme": "system", "updateCheck": true, "whisperIdleMinutes": 10, "ttsRate": 1.0,
    "hotkey": "CommandOrControl+Alt+Y", "grammarHotkey": "CommandOrControl+Alt+G",
    "inlineCheckHotkey": "CommandOrControl+Alt+P", "inlineCompleteHotkey": "CommandOrControl+Alt+C",
    "dictationHotkey": "CommandOrControl+Shift+Space", "interpreterHotkey": "CommandOrControl+Alt+I",
    "interpreterMuteHotkey": "CommandOrControl+Alt+M"})")
                                      .get<SettingsMap>();

// Puts a folder that holds a file where a settings file goes, so that nothing can be written there;
// unblockSettingsFile takes it away again.
void blockSettingsFile(const fs::path& file) {
    // The file has to go first, because a directory cannot be created under a path that is a
    // regular file. The inner folder keeps the blocking one from being empty, so renaming a
    // finished file over it fails as well.
    fs::remove(file);
    fs::create_directories(file / "in-the-way");
}

void unblockSettingsFile(const fs::path& file) { fs::remove_all(file); }

// A store over config.json in a temporary folder, and drafts over it whose writer records each change set. The
// development snapshot switches are unset unless a test sets them.
class SettingsDraftTest : public testing::Test {
protected:
    // A draft; with `autosave`, each call of its autosave is recorded in `autosaved`.
    std::unique_ptr<SettingsDraft> open(bool autosave) {
        auto draft = std::make_unique<SettingsDraft>(store, writer);
        if (autosave) draft->setAutosave([this](const Keys& keys) { autosaved.push_back(keys); });
        return draft;
    }
    // Parses the file anew on each call, so checks see what is on disk and not what the store
    // holds in memory.
    json file() const { return json::parse(test::readFile(config)); }
    void forget() {
        writes.clear();
        autosaved.clear();
    }

    // Members are built in this order and destroyed in reverse: the switches are unset before a
    // draft is opened, the folder exists before the path and the store that use it, and the store
    // is gone before the folder.
    test::ScopedDebugEnvironment debug{{"TOLVEX_SNAPSHOT", std::nullopt}, {"TOLVEX_SNAPSHOT_DRAFT", std::nullopt}};
    test::TempDir folder;
    fs::path config = folder / "config.json";
    SettingsStore store{config, draftDefaults, std::make_shared<MemorySecrets>(), std::make_shared<MemorySecrets>()};
    std::vector<SettingsMap> writes;  // every change set handed to the writer
    std::vector<Keys> autosaved;
    SettingsDraft::Writer writer = [this](const SettingsMap& changes) {
        // Recorded before the attempt, so a write that fails still counts in writes.
        writes.push_back(changes);
        try {
            store.save(changes);
            return true;
        } catch (const std::exception&) {
            // The exception's text is lost here, which is why a draft over this writer reports a
            // failure with an empty reason.
            return false;
        }
    };
};

TEST_F(SettingsDraftTest, AFreshDraftHoldsTheStoreAndSavesAnEmptySet) {
    auto draft = open(false);
    EXPECT_EQ(draft->values(), store.all());
    EXPECT_TRUE(draft->changes().empty());
    EXPECT_FALSE(draft->hasDuplicateHotkeys());
    EXPECT_EQ(draft->save(), Keys{});
    // One call with an empty map, not no call: save() goes to the writer even when nothing was
    // edited.
    EXPECT_EQ(writes, std::vector<SettingsMap>{SettingsMap{}});
}

TEST_F(SettingsDraftTest, ReadersTakeTheirTypeOrTheFallback) {
    struct Row {
        // An empty optional means that the key is absent, which is different from a JSON null,
        // though both end in the fallbacks.
        std::optional<json> value;
        std::string text;
        bool on;
        double number;
        // Halves round away from zero, so 2.5 reads as 3 and -2.5 as -3. Large values are held to
        // a billion either way, so 5e9 reads as 1'000'000'000.
        std::int64_t integer;
    };
    // Fallbacks: "fallback", 7.5 and 5.
    const std::vector<Row> rows{
        {json("abc"), "abc", false, 7.5, 5},
        {json(""), "", false, 7.5, 5},
        {json(true), "fallback", true, 7.5, 5},  // a number counts only a JSON number
        {json(false), "fallback", false, 7.5, 5},
        {json(1), "fallback", false, 1, 1},  // a switch counts only the JSON boolean
        {json(0), "fallback", false, 0, 0},
        {json(2), "fallback", false, 2, 2},
        {json(2.5), "fallback", false, 2.5, 3},
        {json(-2.5), "fallback", false, -2.5, -3},
        {json(5e9), "fallback", false, 5e9, 1'000'000'000},
        {json::array({1}), "fallback", false, 7.5, 5},
        {json(nullptr), "fallback", false, 7.5, 5},
        {std::nullopt, "fallback", false, 7.5, 5},
    };
    auto draft = open(false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? row.value->dump() : "missing");
        draft->set("k", row.value);
        EXPECT_EQ(draft->text({"k", "fallback"}), row.text);
        EXPECT_EQ(draft->flag({"k", false}), row.on);
        EXPECT_EQ(draft->number({"k", 7.5}), row.number);
        EXPECT_EQ(draft->integer({"k", 5}), row.integer);
    }
    // The last row left "k" unset, so it is the fallback that is read here, and it passes through
    // the same limit: -5e9 becomes -1'000'000'000.
    EXPECT_EQ(draft->integer({"k", -5e9}), -1'000'000'000);  // the reading is held to integers that can be stored
}

TEST_F(SettingsDraftTest, EachBindingWritesItsOwnTypeToTheFile) {
    struct Row {
        const char* key;
        std::function<void(SettingsDraft&)> write;
        json expected;
        // Needed beside the expected value because JSON numbers compare by value: 2 equals 2.0, so
        // equality alone would accept an integer where ttsRate must stay a floating-point number.
        std::function<bool(const json&)> type;
    };
    const std::vector<Row> rows{
        {"theme", [](SettingsDraft& d) { d.setText("theme", "dark"); }, "dark", &json::is_string},
        {"updateCheck", [](SettingsDraft& d) { d.setToggle("updateCheck", false); }, false, &json::is_boolean},
        {"ttsRate", [](SettingsDraft& d) { d.setDouble("ttsRate", 2.0); }, 2.0, &json::is_number_float},
        {"whisperIdleMinutes", [](SettingsDraft& d) { d.setInt("whisperIdleMinutes", 20); }, 20,
         &json::is_number_integer},
    };
    auto draft = open(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        forget();
        row.write(*draft);
        EXPECT_EQ(autosaved, std::vector<Keys>{{row.key}});
        // A copy, since file() returns a temporary that is gone at the end of the statement.
        const json stored = file()[row.key];
        EXPECT_EQ(stored, row.expected);
        EXPECT_TRUE(row.type(stored)) << stored.dump();
        EXPECT_TRUE(row.type(*draft->value(row.key)));
    }
    EXPECT_TRUE(draft->changes().empty());
}

// Numbers are compared by value whether integer or floating-point, also inside arrays and objects,
// while a Boolean never equals a number. So 600 then 600.0 writes nothing, but 1 then true is
// written.
TEST_F(SettingsDraftTest, ValueEqualityDecidesWhatIsAChange) {
    struct Row {
        json stored, written;
        bool change;
    };
    // In the last two rows the nested braces build objects, such as {"a": 1}, because the inner
    // pair starts with a string.
    const std::vector<Row> rows{
        {600, 600.0, false},
        {600.0, 600, false},
        {"a", "a", false},
        {"a", "A", true},
        {"1", 1, true},
        {true, 1, true},
        {1, true, true},
        {false, 0, true},
        {json::array({1, "x"}), json::array({1.0, "x"}), false},
        {json::array({1}), json::array({true}), true},
        {json::array({1}), json::array({1, 1}), true},
        {{{"a", 1}}, {{"a", 1.0}}, false},
        {{{"a", 0}}, {{"a", false}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored.dump() + " then " + row.written.dump());
        // Saved before the draft opens, so that this value is the baseline the edit is measured
        // against. It goes straight to the store and leaves no trace in writes.
        store.save({{"k", row.stored}});
        auto draft = open(true);
        forget();
        draft->set("k", row.written);
        EXPECT_EQ(draft->value("k"), row.written);
        if (row.change) {
            EXPECT_EQ(autosaved, std::vector<Keys>{{"k"}});
            EXPECT_EQ(file()["k"], row.written);  // in its own type: a Boolean is no number
        } else {
            EXPECT_TRUE(writes.empty());
            EXPECT_TRUE(autosaved.empty());
        }
        // Holds for both outcomes: either the edit equalled the baseline, or autosave wrote it and
        // the baseline moved along.
        EXPECT_TRUE(draft->changes().empty());
    }
}

TEST_F(SettingsDraftTest, ClearingAKeyIsNoChangeAndTheStoreBringsItBack) {
    for (const bool autosave : {true, false}) {
        SCOPED_TRACE(autosave ? "autosave" : "save");
        auto draft = open(autosave);
        forget();
        // Clearing removes the key from the draft only. It is not handed to the writer as a
        // deletion, so the store keeps its value.
        draft->set("theme", std::nullopt);
        EXPECT_FALSE(draft->value("theme"));
        EXPECT_TRUE(draft->changes().empty());
        EXPECT_TRUE(writes.empty());
        // Autosave writes only on a real change, so the switch is flipped from its present value;
        // save() writes even an empty set. Either way the refresh that follows fills the cleared
        // theme with "system" again.
        if (autosave)
            draft->setToggle("updateCheck", !draft->flag(SettingsKeys::updateCheck));
        else
            EXPECT_EQ(draft->save(), Keys{});
        EXPECT_EQ(draft->value("theme"), "system");
    }
}

// While two hotkeys clash, autosave withholds every edited hotkey but lets other settings through.
// The edit that ends the clash sends the withheld ones along in a single write.
TEST_F(SettingsDraftTest, ClashingHotkeysWaitUntilTheWriteThatEndsTheClash) {
    auto draft = open(true);
    draft->setText("grammarHotkey", "CommandOrControl+Alt+Y");  // the translate hotkey's
    EXPECT_TRUE(draft->hasDuplicateHotkeys());
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(autosaved.empty());
    EXPECT_EQ(draft->value("grammarHotkey"), "CommandOrControl+Alt+Y");

    draft->setText("theme", "dark");
    EXPECT_EQ(autosaved, std::vector<Keys>{{"theme"}});
    EXPECT_EQ(file()["theme"], "dark");
    // The file lacks the key altogether, since the store was never given a value for it and its
    // default is not written out.
    EXPECT_FALSE(file().contains("grammarHotkey"));
    EXPECT_EQ(draft->value("grammarHotkey"), "CommandOrControl+Alt+Y");  // still shown

    draft->setText("dictationHotkey", "Control+Alt+D");  // no clash of its own, but hotkeys wait
    EXPECT_EQ(autosaved.size(), 1u);
    EXPECT_EQ(draft->changes(),
              (SettingsMap{{"grammarHotkey", "CommandOrControl+Alt+Y"}, {"dictationHotkey", "Control+Alt+D"}}));

    // Moving the translate hotkey to Alt+T frees Alt+Y for the grammar hotkey. One write then
    // carries three keys; their order in the expected set is irrelevant because Keys is sorted.
    draft->setText("hotkey", "CommandOrControl+Alt+T");
    EXPECT_FALSE(draft->hasDuplicateHotkeys());
    EXPECT_EQ(autosaved, (std::vector<Keys>{{"theme"}, {"hotkey", "grammarHotkey", "dictationHotkey"}}));
    const json stored = file();
    EXPECT_EQ(stored["hotkey"], "CommandOrControl+Alt+T");
    EXPECT_EQ(stored["grammarHotkey"], "CommandOrControl+Alt+Y");
    EXPECT_EQ(stored["dictationHotkey"], "Control+Alt+D");
    EXPECT_TRUE(draft->changes().empty());
}

TEST_F(SettingsDraftTest, HotkeysClashByTheirKeyCaps) {
    // On this desktop Command and Control are both the Ctrl key.
    const Localizer english(UITexts{}, UILanguage::en);
    EXPECT_EQ(Hotkey::keycaps("CommandOrControl+K", english), (std::vector<std::string>{"Ctrl", "K"}));
    EXPECT_EQ(Hotkey::keycaps("Control+K", english), (std::vector<std::string>{"Ctrl", "K"}));
    struct Row {
        json first, second;
        bool clash;
    };
    // The caps are compared, not the stored text, so the order of modifiers, the case of the
    // letter and aliases such as Cmd and Command make no difference. Empty strings and values that
    // are no strings never clash, even when equal.
    const std::vector<Row> rows{
        {"CommandOrControl+K", "Control+K", true},
        {"CommandOrControl+Shift+Space", "Control+Shift+Space", true},
        {"Shift+Alt+K", "Alt+Shift+K", true},
        {"Cmd+Shift+k", "Command+Shift+K", true},
        {"CommandOrControl+Alt+K", "CommandOrControl+K", false},
        {"Control+K", "", false},
        {"", "", false},
        {5, 5, false},
    };
    auto draft = open(false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first.dump() + " and " + row.second.dump());
        // The other five hotkeys keep their defaults, so a row that expects no clash must avoid
        // those combinations too.
        draft->set("inlineCheckHotkey", row.first);
        draft->set("interpreterMuteHotkey", row.second);
        EXPECT_EQ(draft->hasDuplicateHotkeys(), row.clash);
    }
}

TEST_F(SettingsDraftTest, AFailedWriteKeepsItsEditsForTheNextWrite) {
    auto draft = open(true);
    int failureTold = 0;
    QObject::connect(draft.get(), &SettingsDraft::saveFailureChanged, [&] { ++failureTold; });
    blockSettingsFile(config);

    draft->setToggle("updateCheck", false);
    EXPECT_EQ(draft->value("updateCheck"), false);
    // The failure is present but its text is empty, which differs from the unset optional that
    // means no failure.
    EXPECT_EQ(draft->saveFailure(), "");  // no reason was given to this draft
    EXPECT_EQ(failureTold, 1);
    EXPECT_TRUE(autosaved.empty());
    EXPECT_EQ(draft->changes(), (SettingsMap{{"updateCheck", false}}));

    unblockSettingsFile(config);
    draft->setText("theme", "dark");
    // The failed edit was still among the changes, so the write for the theme takes it along and
    // autosave names both keys.
    EXPECT_EQ(autosaved, (std::vector<Keys>{{"theme", "updateCheck"}}));
    EXPECT_EQ(file()["updateCheck"], false);
    EXPECT_EQ(file()["theme"], "dark");
    EXPECT_FALSE(draft->saveFailure());
    // Told once when the failure appeared and once when it cleared.
    EXPECT_EQ(failureTold, 2);
    EXPECT_TRUE(draft->changes().empty());
}

TEST_F(SettingsDraftTest, AFailedSaveGoesToTheCallerAndLeavesTheDraft) {
    auto draft = open(false);
    draft->setText("theme", "dark");
    blockSettingsFile(config);
    // Without autosave the failure is thrown to the caller. The writer only returned false, so the
    // exception comes from the draft.
    EXPECT_THROW(draft->save(), std::runtime_error);
    EXPECT_EQ(draft->changes(), (SettingsMap{{"theme", "dark"}}));

    unblockSettingsFile(config);
    EXPECT_EQ(draft->save(), Keys{"theme"});
    EXPECT_EQ(file()["theme"], "dark");
    EXPECT_TRUE(draft->changes().empty());
}

TEST_F(SettingsDraftTest, AdoptTakesOnlyWhatAnotherWriterChanged) {
    for (const bool autosave : {false, true}) {
        SCOPED_TRACE(autosave ? "autosave" : "save");
        // The store outlives the draft of the first round, so the values changed there are put
        // back before the second draft opens.
        store.save({{"theme", "system"}, {"whisperIdleMinutes", 10}, {"updateCheck", true}});
        auto draft = open(autosave);
        // An edit the draft keeps in both modes: a hotkey withheld while it clashes.
        draft->setText("grammarHotkey", "CommandOrControl+Alt+Y");
        // With autosave this 15 is already in the store; without it, it is a pending edit. The
        // other writer's 20 replaces it in both cases.
        draft->setInt("whisperIdleMinutes", 15);
        // The update check is saved at once by its control and then adopted.
        draft->setToggle("updateCheck", false);
        store.save({{"whisperIdleMinutes", 20}, {"updateCheck", false}});
        forget();
        // A key is taken over only if the store's value has moved away from the draft's baseline.
        // The grammar hotkey has not moved there, so its edit stays, and a key unknown to both
        // sides stays absent.
        draft->adopt({"grammarHotkey", "whisperIdleMinutes", "updateCheck", "theme", "unknownKey"});
        EXPECT_EQ(draft->value("grammarHotkey"), "CommandOrControl+Alt+Y");
        EXPECT_EQ(draft->value("whisperIdleMinutes"), 20);
        EXPECT_EQ(draft->value("updateCheck"), false);
        EXPECT_FALSE(draft->value("unknownKey"));
        EXPECT_EQ(draft->changes(), (SettingsMap{{"grammarHotkey", "CommandOrControl+Alt+Y"}}));
        // Adopting only reads from the store; it neither writes nor reports an autosave.
        EXPECT_TRUE(writes.empty());
        EXPECT_TRUE(autosaved.empty());
    }
}

TEST_F(SettingsDraftTest, AnotherWritersSaveShowsAfterTheNextSave) {
    for (const bool autosave : {true, false}) {
        SCOPED_TRACE(autosave ? "autosave" : "save");
        store.save({{"theme", "system"}});
        auto draft = open(autosave);
        store.save({{"theme", "dark"}});
        // The draft does not follow the store by itself: it shows the value it was opened with
        // until its own next write.
        EXPECT_EQ(draft->value("theme"), "system");
        EXPECT_TRUE(draft->changes().empty());
        // Flipping the present value gives a real change in both rounds: true to false in the
        // first, false to true in the second.
        draft->setToggle("updateCheck", !draft->flag(SettingsKeys::updateCheck));
        if (!autosave) draft->save();
        EXPECT_EQ(draft->value("theme"), "dark");
    }
}

TEST_F(SettingsDraftTest, TheDevelopmentOverlayShowsWithoutCountingAsChanges) {
    struct Row {
        const char* what;
        std::optional<std::string> snapshot, overlay;
        json theme;
        bool extra;
    };
    const std::vector<Row> rows{
        {"an object", "/tmp/shots", R"({"theme": "dark", "extra": 1})", "dark", true},
        {"no snapshot", std::nullopt, R"({"theme": "dark", "extra": 1})", "system", false},
        {"not JSON", "/tmp/shots", "{theme", "system", false},
        {"not an object", "/tmp/shots", R"(["theme"])", "system", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Must be in place before the draft is opened, since the overlay is part of the values it
        // starts with. It counts only if both variables are set and the text parses to a JSON
        // object.
        test::ScopedDebugEnvironment overlay{{"TOLVEX_SNAPSHOT", row.snapshot}, {"TOLVEX_SNAPSHOT_DRAFT", row.overlay}};
        auto draft = open(false);
        EXPECT_EQ(draft->value("theme"), row.theme);
        EXPECT_EQ(draft->value("extra").has_value(), row.extra);
        // The overlay belongs to the baseline as well, so saving such a draft would not write it.
        EXPECT_TRUE(draft->changes().empty());
        // Adopting replaces the overlay with what the store gives: "extra" disappears and the
        // theme falls back to its default.
        draft->adopt({"extra", "theme"});  // the store has none of them
        EXPECT_FALSE(draft->value("extra"));
        EXPECT_EQ(draft->value("theme"), "system");
        EXPECT_TRUE(draft->changes().empty());
    }
}

TEST_F(SettingsDraftTest, WritesTellTheValuesAndSavesTheBaseline) {
    struct Row {
        bool autosave;
        std::function<void(SettingsDraft&)> act;
        int values, baseline;
    };
    // An edit tells the values once, and a successful write tells the values and the baseline once
    // each. An autosaved edit does both, hence 2 and 1. Adopting a theme that equals the baseline
    // tells nothing.
    const std::vector<Row> rows{
        {false, [](SettingsDraft& d) { d.setText("theme", "dark"); }, 1, 0},
        {true, [](SettingsDraft& d) { d.setText("theme", "dark"); }, 2, 1},
        {false, [](SettingsDraft& d) { d.adopt({"theme"}); }, 0, 0},
        {false, [](SettingsDraft& d) { d.save(); }, 1, 1},
    };
    for (const Row& row : rows) {
        auto draft = open(row.autosave);
        int values = 0, baseline = 0;
        // Connected after the draft is opened, so the counts start at the action. A connection to
        // a plain lambda is direct, so they are complete when the action returns.
        QObject::connect(draft.get(), &SettingsDraft::valuesChanged, [&] { ++values; });
        QObject::connect(draft.get(), &SettingsDraft::baselineChanged, [&] { ++baseline; });
        row.act(*draft);
        EXPECT_EQ(values, row.values);
        EXPECT_EQ(baseline, row.baseline);
    }
}

TEST(SettingsHotkeys, TheSevenHotkeysInTheirOrder) {
    std::vector<std::string> keys;
    for (const auto& hotkey : hotkeyLabels) keys.emplace_back(hotkey.key);
    // The vector makes the order part of the check, unlike the Keys sets used above.
    EXPECT_EQ(keys, (std::vector<std::string>{"hotkey", "grammarHotkey", "inlineCheckHotkey", "inlineCompleteHotkey",
                                              "dictationHotkey", "interpreterHotkey", "interpreterMuteHotkey"}));
    // Index 4 is the dictation hotkey.
    EXPECT_EQ(hotkeyLabels[4].label, "voice.title");
}

// A draft over the app state writes through its save and shows the reason the state gives.
class SettingsDraftStateTest : public test::AppStateFixture {};

TEST_F(SettingsDraftStateTest, AFailedWriteShowsTheStatesReasonUntilAWriteSucceeds) {
    auto state = make();
    SettingsDraft draft(state->settings());
    std::vector<Keys> autosaved;
    draft.setAutosave([&](const Keys& keys) { autosaved.push_back(keys); });
    const fs::path file = support() / "config.json";
    blockSettingsFile(file);

    // Flipped from the store's present value so that it is a real change; an equal value would
    // never reach the write that has to fail.
    draft.setToggle("updateCheck", !state->settings().store().flag(SettingsKeys::updateCheck));
    ASSERT_TRUE(state->settings().lastSave().error);
    EXPECT_EQ(draft.saveFailure(), state->settings().lastSave().error);
    EXPECT_TRUE(autosaved.empty());
    // A second draft without autosave, to show that the same reason reaches a caller of save() as
    // the text of the exception.
    SettingsDraft window(state->settings());
    window.setText("theme", "dark");
    try {
        window.save();
        // Reached only if save() did not throw; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "saved over the folder";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(failure.what(), *state->settings().lastSave().error);
    }

    unblockSettingsFile(file);
    // The test does not turn the event loop itself, so this is the draft's own write and not one
    // made by the state's timed retry. It carries the switch that failed earlier.
    draft.setText("theme", "dark");
    EXPECT_EQ(autosaved, (std::vector<Keys>{{"theme", "updateCheck"}}));
    EXPECT_FALSE(draft.saveFailure());
    EXPECT_FALSE(state->settings().lastSave().error);
    EXPECT_EQ(config()["theme"], "dark");
}

}  // namespace
}  // namespace tolvex
