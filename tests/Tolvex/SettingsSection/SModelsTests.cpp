/*
 * Opens the settings page that picks where each feature runs, works it with mouse clicks and popup
 * picks, and checks the settings store, the words shown and where widgets sit. A test calls start,
 * mostly with the settings it needs, and then open, which builds the page over the state. The
 * helpers search for widgets anew at each call, because a choice or a new model status makes the
 * page lay itself out again. Model statuses are set by hand through setInstalled, while deletions
 * go through the main queue, which until serves along with Qt's events.
 */
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "PageKit/SModelLine.hpp"
#include "PageKit/SModelStatus.hpp"
#include "SettingsSection/SLinkStrip.hpp"
#include "SettingsSection/SModelControl.hpp"
#include "SettingsSection/SModels.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SRow.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"
#include "Tolvex/State/ModelStatuses.hpp"
#include "support/AlertDriver.hpp"
#include "support/ModelFileFixtures.hpp"

namespace tolvex::test {
namespace {

namespace fs = std::filesystem;

// Both names are part of the segments' object names, such as "segment:Tolvex Cloud", so pick finds
// no segment once the page uses other words.
const std::string cloudName = "Tolvex Cloud";
const std::string localName = "Tolvex Offline";

class SModelsTest : public SettingsPageFixture {
protected:
    // The page is built from parts of `state`, so start has to come first, and a test that starts
    // again also opens again.
    SModels* open() {
        return page<SModels>(state->ui(), state->settings(), state->models(), state->workspace(), state->links(),
                             state->account());
    }

    // Serves the main queue and Qt's events until `done`, for at most ten seconds.
    bool until(const std::function<bool()>& done) {
        // A steady clock keeps the limit right even when the system time is changed during the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // Both queues are served before the condition is asked, so even one that already holds
            // costs a round and is judged after pending work has run.
            main->drain();
            QTest::qWait(1);
            if (done()) return true;
        }
        // A timeout is only reported here; callers wrap the call in an assertion to make it a
        // failure.
        return false;
    }

    void setInstalled(ModelEngine engine, bool installed, bool downloading = false) {
        // Pending events are run after the status changes, so that the rows for the new status
        // stand before a test looks for them.
        setModelStatus(*state, engine, installed, downloading);
        QApplication::processEvents();
    }
    void installAll() {
        for (const auto engine : ModelEngines::allCases) setInstalled(engine, true);
    }

    // The switch of the source row titled `title` (in English).
    ASegBase* sourceSwitch(const std::string& title) {
        // A miss gives null instead of failing here. pick turns that into a fatal failure,
        // showsCloud into an ordinary one.
        for (auto* found : controls<ASegBase>())
            if (nameOf(found).toStdString() == title) return found;
        return nullptr;
    }
    void pick(const std::string& title, bool cloud) {
        ASegBase* control = sourceSwitch(title);
        // A fatal assertion in a helper leaves only the helper: the calling test goes on with its
        // next line.
        ASSERT_TRUE(control) << title;
        // The search starts at this row's switch because the segments of every row carry the same
        // two object names.
        auto* segment =
            control->findChild<ASegment*>(QString::fromStdString("segment:" + (cloud ? cloudName : localName)));
        ASSERT_TRUE(segment);
        QTest::mouseClick(segment, Qt::LeftButton, {}, segment->rect().center());
        // Lets the page rebuild from the stored choice. Widgets found before the click may be gone
        // after it, so look them up again.
        QApplication::processEvents();
    }
    bool showsCloud(const std::string& title) {
        ASegBase* control = sourceSwitch(title);
        EXPECT_TRUE(control) << title;
        // The cloud is the segment with index 1. The null check is needed because EXPECT_TRUE
        // above reports a missing row but does not stop.
        return control && control->isSelected(1);
    }
    QWidget* anchored(const std::string& name) {
        // The whole object name has to match, for example "more.voice". Null is a result that
        // tests use to check that a menu is absent.
        for (auto* widget : controls<QWidget>())
            if (widget->objectName().toStdString() == name) return widget;
        return nullptr;
    }
    // Reads the store itself and not the page, so a key that was not written comes back as nullopt
    // and can be told from a stored value.
    std::optional<nlohmann::json> stored(const std::string& key) const { return state->settings().store()[key]; }

    // The description of the source row titled `title` (in English); empty when it has none.
    std::string description(const std::string& title) {
        for (auto* row : controls<SRow>()) {
            if (row->titleView()->text() != title) continue;
            return row->descView() ? row->descView()->document().toPlainText().toStdString() : std::string();
        }
        // Without this failure a misspelt title would look the same as a row that has no
        // description.
        ADD_FAILURE() << "no row " << title;
        return {};
    }
    // Where `widget` sits in the window.
    QRect placed(QWidget* widget) const { return {widget->mapTo(window.get(), QPoint(0, 0)), widget->size()}; }
    // The strip's words as the page shows them now.
    std::string stripWords() {
        const auto strips = controls<SLinkStrip>();
        EXPECT_EQ(strips.size(), 1U);
        if (strips.empty()) return {};
        // The link button holds the whole sentence and not just the link's words, so its text is
        // all that the strip says.
        return static_cast<SNoteLink*>(strips.front()->linkButton())
            ->textView()
            ->document()
            .toPlainText()
            .toStdString();
    }
};

TEST_F(SModelsTest, TheStripSaysWhereTheFeaturesRun) {
    struct Row {
        const char* name;
        nlohmann::json values;
        const char* text;
    };
    // Only apiProvider is given; with no setting of their own the other features take their place
    // from it.
    const nlohmann::json allLocal = {{"apiProvider", "local"}};
    // Dictation has two settings, dictationAsrProvider for recognition and dictationProvider for
    // the clean-up. Either of them in the cloud is enough to list dictation as sent, while
    // apiProvider "local" keeps the other three features on this computer.
    const std::vector<Row> rows{
        {"translation in the own cloud, the rest here",
         {{"apiProvider", "cloud"},
          {"activeCloudPreset", "tolvex"},
          {"assistProvider", "local"},
          {"dictationProvider", "local"},
          {"interpreterProvider", "local"}},
         "Sent to Tolvex Cloud: translation. The assistant, dictation, and the interpreter: on this computer, nothing "
         "of it leaves it."},
        {"the own cloud and every default following it",
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "tolvex"}},
         "Every feature runs in Tolvex Cloud: your texts and speech are sent to it."},
        {"this computer and every default following it", allLocal,
         "Every feature runs on this computer: nothing you say or write leaves it."},
        {"only dictation's recognition in the cloud",
         {{"apiProvider", "local"}, {"dictationAsrProvider", "cloud"}},
         "Sent to Tolvex Cloud: dictation. Translation, the assistant, and the interpreter: on this computer, nothing "
         "of it leaves it."},
        {"only dictation's clean-up in the cloud",
         {{"apiProvider", "local"}, {"dictationProvider", "cloud:tolvex"}},
         "Sent to Tolvex Cloud: dictation. Translation, the assistant, and the interpreter: on this computer, nothing "
         "of it leaves it."},
        // The strip says where the work goes: without a local model, another preset's choice goes to the own cloud
        // while signed in.
        {"another cloud preset without a local model",
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "other"}},
         "Every feature runs in Tolvex Cloud: your texts and speech are sent to it."},
    };
    start();
    // Signed in: the cloud's features run there.
    CloudAccess::set("http://127.0.0.1:9", "pass");
    // stripText is static and judges the settings it is handed, so the table needs neither a page
    // nor a new start for each row.
    for (const auto& row : rows) {
        EXPECT_EQ(SModels::stripText(state->ui(), state->models(), row.values.get<SettingsMap>()), row.text)
            << row.name;
    }
    // The page shows the sentence of its draft, and its link opens the privacy section.
    writeConfig(rows[0].values);
    start(rows[0].values);
    // The access is set again after the second start, so that the page is opened signed in
    // whatever start did to it.
    CloudAccess::set("http://127.0.0.1:9", "pass");
    open();
    auto* strip = window->findChild<SNoteLink*>();
    ASSERT_TRUE(strip);
    // The link's words follow the sentence after a space, so the expected text is the table's
    // sentence plus " More ›".
    EXPECT_EQ(strip->textView()->document().toPlainText().toStdString(), std::string(rows[0].text) + " More ›");
    // The middle of the strip lies in the sentence, not on the link's own words: the whole text
    // has to act as the link.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rect().center());
    EXPECT_EQ(state->workspace().settings(), SettingsSection::privacy);
    // The access is static and would outlive this test. Tests that expect to be signed out, such
    // as the next one, do not clear it themselves.
    CloudAccess::set("", std::nullopt);
}

// Signed out, what is set to the cloud waits for the sign-in and the strip says so, whatever its switches say; what
// is set to this computer says it stays here.
TEST_F(SModelsTest, SignedOutTheStripAsksForTheSignInForWhatIsSetToTheCloud) {
    struct Row {
        const char* name;
        nlohmann::json values;
        const char* text;
    };
    // In the second row dictationProvider is set to "local" on purpose: left out, the clean-up
    // would follow the assistant into the cloud and dictation would join the waiting list.
    // Translation and the interpreter stay here through apiProvider.
    const std::vector<Row> rows{
        {"the own cloud and every default following it",
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "tolvex"}},
         "Sign in to use Tolvex Cloud. Waiting for it: translation, the assistant, dictation, and the interpreter."},
        {"only the assistant in the cloud",
         {{"apiProvider", "local"}, {"assistProvider", "cloud:tolvex"}, {"dictationProvider", "local"}},
         "Sign in to use Tolvex Cloud. Waiting for it: the assistant."},
        {"every feature here",
         {{"apiProvider", "local"}},
         "Every feature runs on this computer: nothing you say or write leaves it."},
    };
    start();
    // No cloud access is set before this loop; that alone makes the same kind of settings read as
    // waiting and not as sent.
    for (const auto& row : rows)
        EXPECT_EQ(SModels::stripText(state->ui(), state->models(), row.values.get<SettingsMap>()), row.text)
            << row.name;
    // Its link starts the sign-in.
    writeConfig(rows[0].values);
    start(rows[0].values);
    std::vector<std::string> asked;
    // Replaces the sign-in with a recorder, on the state of the second start, which is the one the
    // page is opened over.
    state->account().operations.signInWithAccount = [&] { asked.push_back("signIn"); };
    open();
    auto* strip = window->findChild<SNoteLink*>();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->textView()->document().toPlainText().toStdString(), std::string(rows[0].text) + " Sign in ›");
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rect().center());
    EXPECT_EQ(asked, std::vector<std::string>{"signIn"});
    // The one click does two things: it starts the sign-in and moves the settings to the account
    // section.
    EXPECT_EQ(state->workspace().settings(), SettingsSection::account);
}

// Each case starts in the opposite place, clicks the switch once, and then checks both the stored
// keys and what the rebuilt switch shows.
TEST_F(SModelsTest, EachSwitchWritesItsFeaturesSettings) {
    struct Row {
        const char* title;
        nlohmann::json config;
        bool cloud;
        // Only the keys listed here are compared. A key mapped to nullopt would have to be absent
        // from the store.
        std::map<std::string, std::optional<std::string>> written;
    };
    // A feature may own several keys, and one click has to write them together. Translate to the
    // cloud also names the preset, and going back leaves that preset stored. The interpreter
    // writes three keys, of which interpreterTtsProvider becomes "local" in both directions, even
    // when the other two go to the cloud.
    const std::vector<Row> rows{
        {"Translate",
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "tolvex"}},
         false,
         {{"apiProvider", "local"}, {"activeCloudPreset", "tolvex"}}},
        {"Translate", {{"apiProvider", "local"}}, true, {{"apiProvider", "cloud"}, {"activeCloudPreset", "tolvex"}}},
        {"Assistant", {{"apiProvider", "local"}}, true, {{"assistProvider", "cloud:tolvex"}}},
        {"Assistant",
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "tolvex"}},
         false,
         {{"assistProvider", "local"}}},
        {"Dictation: speech recognition", {{"apiProvider", "local"}}, true, {{"dictationAsrProvider", "cloud"}}},
        {"Dictation: clean-up", {{"apiProvider", "local"}}, true, {{"dictationProvider", "cloud:tolvex"}}},
        {"Interpreter",
         {{"apiProvider", "local"}},
         true,
         {{"interpreterProvider", "cloud:tolvex"},
          {"interpreterAsrProvider", "cloud"},
          {"interpreterTtsProvider", "local"}}},
        {"Interpreter",
         {{"interpreterProvider", "cloud:tolvex"},
          {"interpreterAsrProvider", "cloud"},
          {"interpreterTtsProvider", "cloud"}},
         false,
         {{"interpreterProvider", "local"}, {"interpreterAsrProvider", "local"}, {"interpreterTtsProvider", "local"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.title) + (row.cloud ? " to the cloud" : " to this computer"));
        start(row.config);
        open();
        // Checks the starting point: if the switch already stood at the target, the click would
        // prove nothing.
        EXPECT_NE(showsCloud(row.title), row.cloud);
        pick(row.title, row.cloud);
        for (const auto& [key, value] : row.written) {
            // The expected string is wrapped as JSON because the store holds JSON values; an
            // absent key is compared as nullopt.
            EXPECT_EQ(stored(key), value ? std::optional<nlohmann::json>(*value) : std::nullopt) << key;
        }
        // The page lays itself out again from the stored choice.
        EXPECT_EQ(showsCloud(row.title), row.cloud);
    }
}

// A row without a choice of its own takes another row's and says which; choosing on it, even the place it shows, makes
// it its own, and a switch then moves only its own feature and the rows that say they follow it.
TEST_F(SModelsTest, ARowThatFollowsAnotherSaysSoAndKeepsAChoiceMadeOnIt) {
    const std::string followsTranslate = "Follows Translate until you choose here";
    start({{"apiProvider", "local"}});
    open();
    // Translate and speech recognition follow no other row, so they have no such description even
    // before anything is chosen.
    EXPECT_EQ(description("Translate"), "");
    EXPECT_EQ(description("Assistant"), followsTranslate);
    // The clean-up looks to the assistant first. As the assistant has no choice of its own yet,
    // the row named is the one the assistant follows, Translate.
    EXPECT_EQ(description("Dictation: clean-up"), followsTranslate);
    EXPECT_EQ(description("Dictation: speech recognition"), "");

    // The assistant is set to the place it already showed: it no longer follows, and the clean-up follows it.
    pick("Assistant", false);
    EXPECT_EQ(stored("assistProvider"), nlohmann::json("local"));
    EXPECT_EQ(description("Assistant"), "");
    EXPECT_EQ(description("Dictation: clean-up"), "Follows Assistant until you choose here");

    // Moves the place that the rows followed at the start. The assistant now has its own "local"
    // and stays, and the clean-up stays with it because it follows the assistant and not
    // Translate.
    pick("Translate", true);
    EXPECT_TRUE(showsCloud("Translate"));
    EXPECT_FALSE(showsCloud("Assistant"));
    EXPECT_FALSE(showsCloud("Dictation: clean-up"));

    pick("Dictation: clean-up", true);
    EXPECT_EQ(description("Dictation: clean-up"), "");
    // Moving the assistant to the cloud proves little, since the clean-up is there already. The
    // way back does: a clean-up that still followed would turn local with it.
    pick("Assistant", true);
    EXPECT_TRUE(showsCloud("Dictation: clean-up"));
    pick("Assistant", false);
    EXPECT_TRUE(showsCloud("Dictation: clean-up"));

    // In Russian the rows say it too, naming the row they follow as it is titled.
    switches({{"TOLVEX_UI_LANGUAGE", "ru"}});
    start({{"apiProvider", "local"}});
    open();
    EXPECT_EQ(description("Помощник"), "Как в строке «Перевод», пока вы не выберете здесь");
}

// The strip above the switches changes its text with them; the switches and the rows under it stay where they were,
// pixel for pixel, and the strip's ground covers the room it keeps.
TEST_F(SModelsTest, TheRowsStayPutWhenTheStripAboveChangesItsText) {
    start({{"apiProvider", "local"}});
    open();
    const std::string before = stripWords();
    ASSERT_TRUE(sourceSwitch("Interpreter"));
    // Takes the switch's parent, so that the picture compared below holds the row's surroundings
    // and not just its switch.
    const QRect interpreter = placed(sourceSwitch("Interpreter")->parentWidget());
    const QRect asr = placed(sourceSwitch("Dictation: speech recognition"));
    const QImage shownBefore = look(*window);

    pick("Dictation: speech recognition", true);
    // Fatal, because with unchanged words the rows would stay put anyway and the checks below
    // would pass without testing anything.
    ASSERT_NE(stripWords(), before);
    EXPECT_EQ(placed(sourceSwitch("Dictation: speech recognition")), asr);
    EXPECT_EQ(placed(sourceSwitch("Interpreter")->parentWidget()), interpreter);
    const QImage shownAfter = look(*window);
    // The same rectangle can be cut from both pictures because the line above checked that it did
    // not move. The interpreter's row is compared since its own choice did not change, while the
    // recognition switch has to look different.
    EXPECT_EQ(shownAfter.copy(interpreter), shownBefore.copy(interpreter));

    // Under the shorter text the strip's own ground goes on down to its foot.
    pick("Dictation: speech recognition", false);
    ASSERT_EQ(stripWords(), before);
    AStrip* ground = controls<SLinkStrip>().front();
    const QRect box = placed(ground);
    const QImage shownShort = look(*window);
    // Samples 3 pixels on either side of the strip's lower edge. With a bottom of 39, row 36 has
    // to be in the strip's colour and row 42 must not be; the last argument of near leaves room
    // for small colour differences.
    const QPoint nearFoot(box.center().x(), box.bottom() - 3);
    EXPECT_TRUE(near(shownShort.pixelColor(nearFoot), light(AStrip::stripColour(AStrip::Kind::info)), 3));
    EXPECT_FALSE(near(shownShort.pixelColor(box.center().x(), box.bottom() + 3),
                      light(AStrip::stripColour(AStrip::Kind::info)), 3));
}

TEST_F(SModelsTest, AModelRowOffersItsMenusOnlyOnceTheModelIsInstalled) {
    start();
    open();
    // A status stands in each of the three model rows from the start; the control with the menus
    // is added to it later and does not replace it.
    EXPECT_EQ(controls<SModelStatus>().size(), 3u);
    EXPECT_TRUE(controls<SModelControl>().empty());

    setInstalled(ModelEngine::translation, false, true);
    EXPECT_TRUE(controls<SModelControl>().empty()) << "a downloading model shows only its progress";

    installAll();
    EXPECT_EQ(controls<SModelControl>().size(), 3u);
    EXPECT_EQ(controls<SModelStatus>().size(), 3u);
    for (const auto engine : ModelEngines::allCases) {
        // The engine's raw value is the second half of the object names, as in "idle.voice" or
        // "more.recognition".
        const std::string name(rawValue(engine));
        EXPECT_TRUE(anchored("idle." + name)) << name;
        EXPECT_TRUE(anchored("more." + name)) << name;
        // This machine offers only its processor: no device menu.
        EXPECT_FALSE(anchored("device." + name)) << name;
    }
    // qobject_cast gives null for a widget of another class too, so the assertion covers both a
    // missing menu and one of the wrong kind.
    auto* more = qobject_cast<AMenu*>(anchored("more.voice"));
    ASSERT_TRUE(more);
    EXPECT_EQ(nameOf(more).toStdString(), "More for Voice");
    // Never measured: nothing to measure again, the row's own button offers the first measurement.
    EXPECT_EQ(popupTitles(*more), (std::vector<std::string>{"Delete model"}));
}

// "Measure again" stands in the menu only once the model has a measurement that completed.
TEST_F(SModelsTest, MeasureAgainIsOfferedOnlyAfterAMeasurement) {
    start();
    open();
    installAll();
    // A speed record names the model it belongs to, so the test takes the id of the very model
    // that the voice row shows.
    const std::string id = SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::voice).id;
    struct Case {
        const char* name;
        std::optional<bool> failed;  // none: no record
        std::vector<std::string> entries;
    };
    // The order matters: the page and its records stay through all cases. The first has to run
    // while there is no record, and the completed measurement comes last, on top of the failed
    // one.
    for (const auto& row : std::vector<Case>{{"never measured", std::nullopt, {"Delete model"}},
                                             {"measurement failed", true, {"Delete model"}},
                                             {"measured", false, {"Measure again", "Delete model"}}}) {
        SCOPED_TRACE(row.name);
        if (row.failed)
            state->models().deviceSpeeds().record(speedOf(ModelEngine::voice, id, EngineDevice::cpu, 0.8, *row.failed));
        // The menu is looked up again in each case, since a new record may have rebuilt the row.
        auto* more = qobject_cast<AMenu*>(anchored("more.voice"));
        ASSERT_TRUE(more);
        EXPECT_EQ(popupTitles(*more), row.entries);
    }
}

TEST_F(SModelsTest, WithTwoDevicesTheDeviceMenuNamesWhatTheAutomaticChoiceGives) {
    // The environment is changed before the page exists: this architecture together with a GPU
    // backend is what makes a second device, and with it the device menu, available.
    start({{"recognitionDevice", "gpu"}}, [](AppEnvironment& environment) {
        environment.architecture = CpuArchitecture::arm64;
        environment.gpuBackend = true;
    });
    open();
    installAll();
    auto* menu = qobject_cast<ADropdownBase*>(anchored("device.recognition"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Graphics card · always");
    // The words of the automatic entry depend on what the automatic choice gives, so the test asks
    // the control for them and does not spell them out.
    const auto automatic =
        SModelControl::automaticTitle(state->ui(), state->models(), state->settings(), ModelEngine::recognition);
    // The list begins with the menu's heading, and the automatic entry stands ahead of the two
    // fixed devices.
    EXPECT_EQ(popupTitles(*menu), (std::vector<std::string>{"Speech recognition: device", automatic, "",
                                                            "Processor · always", "Graphics card · always"}));
    ASSERT_TRUE(pickInPopup(*menu, automatic));
    // Going back to automatic is stored as the value "auto" in place of "gpu"; the key is not
    // removed.
    EXPECT_EQ(stored("recognitionDevice"), "auto");
}

TEST_F(SModelsTest, TheIdleMenuOffersTheCatalogueChoicesAndLeavesAnUnknownValueAlone) {
    // Seven minutes is not among the choices on offer, which are 5, 10, 30 and 60 minutes beside
    // "Immediately" and "Never".
    start({{"whisperIdleMinutes", 7}});
    open();
    installAll();
    auto* translation = qobject_cast<ADropdownBase*>(anchored("idle.translation"));
    auto* speech = qobject_cast<ADropdownBase*>(anchored("idle.recognition"));
    ASSERT_TRUE(translation && speech);
    // rfind with position 0 can only match at the start, so this is a prefix test; what follows in
    // the name is left open.
    EXPECT_EQ(nameOf(translation).toStdString().rfind("Translation: unload after", 0), 0u);
    // No stored value: the menu shows ten minutes.
    EXPECT_EQ(translation->title(), "10 minutes");
    EXPECT_EQ(popupTitles(*translation),
              (std::vector<std::string>{"Translation: unload after", "Immediately", "5 minutes", "10 minutes",
                                        "30 minutes", "60 minutes", "Never"}));
    EXPECT_EQ(speech->title(), "");
    // Opening the page must not replace the stored 7 with a choice the menu knows.
    EXPECT_EQ(stored("whisperIdleMinutes"), 7);
    ASSERT_TRUE(pickInPopup(*translation, "Never"));
    // "Never" is stored as -1. The translation menu writes localLlmIdleMinutes, the speech menu's
    // key is whisperIdleMinutes.
    EXPECT_EQ(stored("localLlmIdleMinutes"), -1);
}

TEST_F(SModelsTest, DeletingAsksFirstAndTheRowFallsBackToItsDownload) {
    start();
    open();
    installAll();
    // Refusing comes first, because it leaves the model in place for the pass that deletes it.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "deleted" : "kept");
        auto* more = qobject_cast<AMenu*>(anchored("more.voice"));
        ASSERT_TRUE(more);
        bool asked = false;
        // The handler is set before the pick, so it is ready when the dialog comes up.
        whenAlertShown([&](DialogPanel& panel) {
            asked = true;
            EXPECT_EQ(panel.alert()->messageText,
                      "Delete the model “" +
                          SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::voice).name +
                          "”?");
            // Buttons are found by index and not by their words: 0 deletes, 1 keeps the model.
            panel.findChild<QAbstractButton*>(QString("dialog.button.%1").arg(yes ? 0 : 1))->click();
        });
        ASSERT_TRUE(pickInPopup(*more, "Delete model"));
        // The dialog comes while the queues are served. The handler refers to this pass's locals,
        // so the wait also keeps them alive until it has run.
        ASSERT_TRUE(until([&] { return asked; }));
        if (yes) {
            // The manager finds no voice files and says so; the row offers the download again.
            ASSERT_TRUE(until([&] { return !anchored("more.voice"); }));
        } else {
            // Gives a removal that should not happen the chance to show before the menu is
            // checked.
            QApplication::processEvents();
            EXPECT_TRUE(anchored("more.voice"));
        }
    }
    // Only the voice model was deleted; another engine's row keeps its menu.
    EXPECT_TRUE(anchored("more.translation"));
}

// The question names the model of the row it was asked from, in the interface language.
TEST_F(SModelsTest, TheDeleteQuestionNamesTheModel) {
    struct Case {
        const char* language;
        ModelEngine engine;
        const char* before;
        const char* after;
    };
    for (const auto& row : std::vector<Case>{{"en", ModelEngine::translation, "Delete the model “", "”?"},
                                             {"en", ModelEngine::recognition, "Delete the model “", "”?"},
                                             {"ru", ModelEngine::voice, "Удалить модель «", "»?"}}) {
        const std::string engine(rawValue(row.engine));
        SCOPED_TRACE(std::string(row.language) + " " + engine);
        switches({{"TOLVEX_UI_LANGUAGE", row.language}});
        start();
        open();
        installAll();
        const std::string name = SModelLine::model(state->ui(), state->models(), state->settings(), row.engine).name;
        // With an empty name the comparison below would also pass for a question that names
        // nothing.
        ASSERT_FALSE(name.empty());
        auto* more = qobject_cast<AMenu*>(anchored("more." + engine));
        ASSERT_TRUE(more);
        std::string asked;
        whenAlertShown([&](DialogPanel& panel) {
            asked = panel.alert()->messageText;
            // Button 1 refuses, and the lookup by index works in both languages.
            panel.findChild<QAbstractButton*>("dialog.button.1")->click();
        });
        // The entry's title is taken from the text table, since it differs in the Russian case.
        ASSERT_TRUE(pickInPopup(*more, state->ui().t()("s.mo.delete")));
        // The copied message also serves as the sign that the handler has run.
        ASSERT_TRUE(until([&] { return !asked.empty(); }));
        EXPECT_EQ(asked, row.before + name + row.after);
    }
}

TEST_F(SModelsTest, DeletingTheSpeechModelRemovesItsFilesAndAppliesDictationAgain) {
    start();
    std::vector<std::set<std::string>> applied;
    // Each save hands over the set of keys it touched, so the list shows how many saves there were
    // and what each was for.
    state->settings().onSaved = [&](const std::set<std::string>& keys) { applied.push_back(keys); };
    const auto model = fs::path(state->models().whisperModels().modelPath());
    fs::create_directories(model.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the page opens.
    std::ofstream(model) << "weights";
    open();
    installAll();
    auto* more = qobject_cast<AMenu*>(anchored("more.recognition"));
    ASSERT_TRUE(more);
    whenAlertShown([](DialogPanel& panel) { panel.findChild<QAbstractButton*>("dialog.button.0")->click(); });
    ASSERT_TRUE(pickInPopup(*more, "Delete model"));
    ASSERT_TRUE(until([&] { return !applied.empty(); }));
    // Exactly one save with this single key is expected: dictation is applied again, and nothing
    // else is touched.
    EXPECT_EQ(applied, (std::vector<std::set<std::string>>{{"dictationEnabled"}}));
    // Checked without another wait, so the file has to be gone by the time the save is announced.
    EXPECT_FALSE(fs::exists(model));
    // The row may change later than the save, so its menu's disappearance is waited for.
    EXPECT_TRUE(until([&] { return !anchored("more.recognition"); }));
}

TEST_F(SModelsTest, TheNoteLeadsToTheLicences) {
    start();
    open();
    SNote* note = nullptr;
    // Notes without a link are passed over; should several have one, the last is taken.
    for (auto* found : controls<SNote>())
        if (found->linkButton()) note = found;
    ASSERT_TRUE(note);
    note->linkButton()->click();
    EXPECT_EQ(state->workspace().settings(), SettingsSection::about);
}

}  // namespace
}  // namespace tolvex::test
