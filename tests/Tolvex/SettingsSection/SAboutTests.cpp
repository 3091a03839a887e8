/*
 * Drives the about page through its widgets: a test starts the fixture's state, builds the page
 * over parts of it, then reads controls or sends clicks and compares the outcome with the state,
 * the saved config or the list of opened subpages. Expected words come from the same translator
 * the page is given, so the checks don't repeat the wording. start() has to come before
 * page<SAbout>, which is built from state, and a test that starts several times drops its window
 * at the end of each pass.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/SAbout.hpp"
#include "SettingsSection/SNest.hpp"
#include "SettingsSection/SRow.hpp"
#include "State/BuildIdentity.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"

namespace tolvex::test {
namespace {

namespace fs = std::filesystem;

class SAboutTest : public SettingsPageFixture {
protected:
    // Reads the translator out of state, so it works only after start().
    std::string text(const std::string& key, const TextParams& values = {}) const {
        return state->ui().t()(key, values);
    }
    // Gives nullptr when no such button is on the page; the header test relies on that to check
    // that a button is absent.
    AButton* button(const char* anchor) {
        for (auto* found : controls<AButton>())
            if (found->objectName() == anchor) return found;
        return nullptr;
    }
    std::vector<APill*> pills() { return controls<APill>(); }
};

// As the background check reads it: only a stored true turns it on.
TEST_F(SAboutTest, TheAutomaticCheckReadsOffUnlessOnAndIsSavedAtOnce) {
    // The text "true" and the number 1 would pass a loose test for truth, yet both must show as
    // off. The nullptr row stands for a config without the key.
    for (const auto& [name, stored, shown] :
         std::vector<std::tuple<const char*, nlohmann::json, bool>>{{"none", nullptr, false},
                                                                    {"a text", "true", false},
                                                                    {"the number 1", 1, false},
                                                                    {"off", false, false},
                                                                    {"on", true, true}}) {
        SCOPED_TRACE(name);
        // A null entry becomes an empty object, so "none" tests a missing key and not a stored
        // null.
        start(stored.is_null() ? nlohmann::json::object() : nlohmann::json{{"updateCheck", stored}});
        page<SAbout>(state->ui(), state->settings(), state->updates(), state->models(), state->services(),
                     state->links(), state->account());
        ASSERT_TRUE(toggle("s.ab.auto"));
        EXPECT_EQ(toggle("s.ab.auto")->toggleSwitch()->isOn(), shown);
        flip("s.ab.auto");
        // The flip starts from what is shown, not from what is stored: the text "true" shows as
        // off, so after one flip the config holds the boolean true.
        EXPECT_EQ(config()["updateCheck"], !shown);
        EXPECT_EQ(toggle("s.ab.auto")->toggleSwitch()->isOn(), !shown);
        // Nothing is left pending in the draft, which shows the flip was saved at once and not
        // kept as an edit.
        EXPECT_TRUE(draft->changes().empty());
        window.reset();
    }
}

// When the write fails, the user's choice must survive as an edit in the draft and the switch must
// keep showing it, whether or not the draft saves by itself.
TEST_F(SAboutTest, AnAutomaticCheckTheFileDoesNotTakeStaysAnEdit) {
    for (const bool autosaving : {true, false}) {
        SCOPED_TRACE(autosaving ? "autosaving draft" : "draft that waits");
        start();
        // Swapped before the page is built, so the page works over this draft from the start.
        if (!autosaving) draft = std::make_unique<SettingsDraft>(state->settings());
        page<SAbout>(state->ui(), state->settings(), state->updates(), state->models(), state->services(),
                     state->links(), state->account());
        const fs::path file = support() / "config.json";
        // A non-empty directory takes the place of config.json. A file can't be written or renamed
        // over it, so the save fails without relying on permissions, which an administrator
        // account would bypass.
        fs::remove(file);
        fs::create_directories(file / "inside");
        flip("s.ab.auto");
        EXPECT_EQ(draft->changes(), (SettingsMap{{"updateCheck", true}}));
        EXPECT_TRUE(toggle("s.ab.auto")->toggleSwitch()->isOn());
        // Only the autosaving draft reports the failure as its own; the settings hold the error in
        // both passes.
        EXPECT_EQ(draft->saveFailure().has_value(), autosaving);
        EXPECT_TRUE(state->settings().lastSave().error.has_value());
        // The path is now a directory with content, which a plain remove would refuse; it has to
        // go before the next pass starts with its own config.
        fs::remove_all(file);
        window.reset();
    }
}

TEST_F(SAboutTest, TheHeaderShowsTheVersionAndTheUpdateState) {
    const UpdateFeed newer{.version = "99.1", .url = "https://tolvex.app/download/linux/99.1"};
    // An empty pill means that no pill may be shown. download tells which of two buttons is
    // expected: true for the download button, false for the check button, never both.
    struct Row {
        const char* name;
        std::optional<UpdateFeed> update;
        UpdatesState::Check check;
        std::optional<std::pair<APill::Kind, std::string>> pill;
        bool download;
    };
    // Comes before the rows because their expected texts are translated through state.
    start();
    // The last row sets a known update together with a failed check: the update wins, so the pill
    // stays a warning with the version and the download button remains.
    const std::vector<Row> rows{
        {"before any check", std::nullopt, UpdatesState::Check::idle, std::nullopt, false},
        {"while checking", std::nullopt, UpdatesState::Check::checking, std::nullopt, false},
        {"up to date", std::nullopt, UpdatesState::Check::upToDate, {{APill::Kind::ok, text("upd.none")}}, false},
        {"failed", std::nullopt, UpdatesState::Check::failed, {{APill::Kind::neu, text("upd.failed")}}, false},
        {"an update",
         newer,
         UpdatesState::Check::idle,
         {{APill::Kind::warn, text("s.ab.available", {{"version", "99.1"}})}},
         true},
        {"an update, the last check failed",
         newer,
         UpdatesState::Check::failed,
         {{APill::Kind::warn, text("s.ab.available", {{"version", "99.1"}})}},
         true},
    };
    page<SAbout>(state->ui(), state->settings(), state->updates(), state->models(), state->services(), state->links(),
                 state->account());
    std::vector<std::string> titles;
    for (auto* label : controls<KitLabel>()) titles.push_back(label->text());
    EXPECT_NE(std::ranges::find(titles, "Tolvex " + BuildIdentity::version()), titles.end());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The page follows the state as it changes, without being made anew.
        state->updates().update.set(row.update);
        state->updates().updateCheck.set(row.check);
        // Lets the page catch up with both changes before its controls are counted.
        QApplication::processEvents();
        const auto shown = pills();
        // Stops the test on a wrong count, since shown[0] is read next.
        ASSERT_EQ(shown.size(), row.pill ? 1u : 0u);
        if (row.pill) {
            EXPECT_EQ(shown[0]->kind(), row.pill->first);
            EXPECT_EQ(shown[0]->text(), row.pill->second);
        }
        AButton* download = button("about.download");
        AButton* check = button("about.check");
        ASSERT_EQ(download != nullptr, row.download);
        EXPECT_EQ(check != nullptr, !row.download);
        if (download) {
            EXPECT_EQ(download->buttonStyle().kind, AButtonStyle::Kind::primary);
            EXPECT_EQ(nameOf(download).toStdString(), text("s.ab.download", {{"version", "99.1"}}));
        }
        const bool checking = row.check == UpdatesState::Check::checking;
        if (check) {
            EXPECT_EQ(check->isEnabled(), !checking);
        }
        // The spinner is there only during a check, the same state in which the check button is
        // disabled.
        EXPECT_EQ(controls<Spinner>().size(), checking ? 1u : 0u);
    }
}

TEST_F(SAboutTest, TheLicencesRowOpensTheNotices) {
    start();
    page<SAbout>(state->ui(), state->settings(), state->updates(), state->models(), state->services(), state->links(),
                 state->account());
    SNest* notices = nullptr;
    for (auto* nest : controls<SNest>())
        if (nest->objectName() == "about.licenses") notices = nest;
    ASSERT_TRUE(notices);
    EXPECT_EQ(nameOf(notices).toStdString(), text("s.licenses"));
    notices->click();
    // Exactly one entry: a click on the arrow must not count a second time as a click on the row
    // around it.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, SettingsSubpage::Kind::licenses);
}

// The whole row leads to the notices, not only its small arrow: its title, its description and the room between.
TEST_F(SAboutTest, AClickAnywhereOnTheLicencesRowOpensTheNotices) {
    start();
    page<SAbout>(state->ui(), state->settings(), state->updates(), state->models(), state->services(), state->links(),
                 state->account());
    // Found afresh for each click: the page lays its rows out again as its data sizes come in.
    const auto rowTitled = [&](const std::string& key) -> SRow* {
        for (auto* found : controls<SRow>())
            if (found->titleView()->text() == text(key)) return found;
        return nullptr;
    };
    // Turns the centre of a part into the row's own coordinates, because the clicks are sent to
    // the row and not to the part.
    const auto inRow = [](SRow* row, QWidget* part) { return part->mapTo(row, part->rect().center()); };
    using Place = std::function<QPoint(SRow*)>;
    // The third place is 20 pixels left of the row's right-hand control at half height, the fourth
    // is close to the top left corner, away from any text.
    const std::vector<Place> places = {
        [&](SRow* row) { return inRow(row, row->titleView()); },
        [&](SRow* row) { return inRow(row, row->descView()); },
        [](SRow* row) { return QPoint(row->right()->x() - 20, row->height() / 2); },
        [](SRow*) { return QPoint(4, 4); },
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        opened.clear();
        SRow* notices = rowTitled("s.licenses");
        // The description is needed as well, since the second place is worked out from it.
        ASSERT_TRUE(notices && notices->descView());
        EXPECT_EQ(notices->cursor().shape(), Qt::PointingHandCursor);
        clickAt(notices, places[i](notices));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].kind, SettingsSubpage::Kind::licenses);
    }
    // A press that leaves the row before it is let go opens nothing, and other rows lead nowhere.
    opened.clear();
    SRow* notices = rowTitled("s.licenses");
    const QPoint between = places[2](notices);
    QTest::mousePress(notices, Qt::LeftButton, {}, between);
    // The release goes to the same row but lies 30 pixels below its bottom edge, as when the
    // pointer is dragged off before letting go.
    QTest::mouseRelease(notices, Qt::LeftButton, {}, QPoint(between.x(), notices->height() + 30));
    SRow* terms = rowTitled("s.ab.terms");
    ASSERT_TRUE(terms);
    clickAt(terms, inRow(terms, terms->titleView()));
    // Covers both the abandoned press and the click on the terms row, as opened was cleared before
    // them.
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace tolvex::test
