#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "State/SettingsDraft.hpp"
#include "State/SettingsRetry.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/SmallDisk.hpp"

namespace tolvex::test {
namespace {

// Runs the Qt event loop, where the retry's timer goes off, until `done` or for at most `seconds`.
bool settingsWaitFor(const std::function<bool()>& done, int seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < seconds * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

TEST(SettingsRetryWaits, DoubleFromASecondUpToAMinuteAndStartAgainAfterASuccess) {
    int attempts = 0;
    SettingsRetry retry([&] {
        ++attempts;
        return false;
    });
    EXPECT_FALSE(retry.due());
    std::vector<long> waits;
    for (int failure = 0; failure < 9; ++failure) {
        retry.failed();
        waits.push_back(long(retry.wait().count()));
    }
    EXPECT_EQ(waits, (std::vector<long>{1000, 2000, 4000, 8000, 16'000, 32'000, 60'000, 60'000, 60'000}));
    EXPECT_TRUE(retry.due());
    retry.succeeded();
    EXPECT_FALSE(retry.due());
    retry.failed();
    EXPECT_EQ(retry.wait().count(), 1000);
    EXPECT_EQ(attempts, 0) << "nothing is tried before its wait is over";
}

class SettingsRetryTest : public AppStateFixture {
protected:
    std::string text(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }

    std::unique_ptr<CountingState> state;
};

// On a disk of its own that fills up or turns read-only, a failed write says why in the user's words, without the
// file system's words or the path, once however often it is tried; the state keeps trying on its own and writes the
// settings as soon as the disk takes them again.
TEST_F(SettingsRetryTest, AFullOrReadOnlyDiskIsSaidInTheUsersWordsAndTheSettingsAreWrittenOnceItClears) {
    struct Case {
        const char* name;
        std::function<bool(SmallDisk&)> spoil;
        std::function<void(SmallDisk&)> mend;
        const char* reason;
        const char* english;
    };
    const std::vector<Case> cases{
        {"a full disk", [](SmallDisk& disk) { return disk.fill(); }, [](SmallDisk& disk) { disk.free(); },
         "file.reason.diskFull", "Settings could not be saved: the disk is full. Tolvex keeps trying."},
        {"a read-only disk", [](SmallDisk& disk) { return disk.readOnly(true); },
         [](SmallDisk& disk) { disk.readOnly(false); }, "file.reason.readOnly",
         "Settings could not be saved: the disk is read-only. Tolvex keeps trying."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SmallDisk disk(support(), 512 * 1024);
        if (!disk.mounted()) GTEST_SKIP() << disk.failure();
        state = make();
        ASSERT_TRUE(state->settings().save({{"theme", "light"}}));
        ASSERT_TRUE(row.spoil(disk));
        int told = 0;
        state->settings().lastSave.onChange(state.get(), [&] { ++told; });

        EXPECT_FALSE(state->settings().save({{"theme", "dark"}}));
        EXPECT_FALSE(state->settings().save({{"activeStyle", "casual"}}));
        ASSERT_TRUE(state->settings().lastSave().error);
        EXPECT_EQ(*state->settings().lastSave().error, text("settings.notSaved", {{"reason", text(row.reason)}}));
        EXPECT_EQ(*state->settings().lastSave().error, row.english);
        EXPECT_EQ(state->settings().lastSave().error->find('/'), std::string::npos);
        EXPECT_EQ(told, 1) << "one word for the spell, not one per write";
        EXPECT_TRUE(state->settings().lastSave().unsaved);
        EXPECT_TRUE(state->settings().retry().due());
        EXPECT_EQ(config().value("theme", ""), "light");

        row.mend(disk);
        EXPECT_TRUE(settingsWaitFor([&] { return !state->settings().lastSave().unsaved; }, 10))
            << "the retry never wrote";
        EXPECT_EQ(config().value("theme", ""), "dark");
        EXPECT_EQ(config().value("activeStyle", ""), "casual");
        EXPECT_FALSE(state->settings().lastSave().error);
        EXPECT_FALSE(state->settings().retry().due());
        EXPECT_EQ(told, 2);
        state.reset();
    }
}

// An autosaving draft whose write failed takes its edits as saved, and names them to whoever applies them, once the
// state's own retry has written them.
TEST_F(SettingsRetryTest, AnAutosavingDraftIsTakenAsSavedOnceTheRetryWritesIt) {
    state = make();
    SettingsDraft draft(state->settings());
    std::vector<std::set<std::string>> applied;
    draft.setAutosave([&](const std::set<std::string>& keys) { applied.push_back(keys); });
    // A folder with something in it where the file goes: not even root can replace it.
    std::filesystem::remove(support() / "config.json");
    std::filesystem::create_directories(support() / "config.json/keep");

    draft.setText("theme", "dark");
    ASSERT_TRUE(draft.saveFailure());
    EXPECT_EQ(*draft.saveFailure(), text("settings.notSaved", {{"reason", text("settings.reason.other")}}));
    EXPECT_TRUE(applied.empty());

    std::filesystem::remove_all(support() / "config.json");
    ASSERT_TRUE(settingsWaitFor([&] { return !applied.empty(); }, 10));
    EXPECT_EQ(applied, (std::vector<std::set<std::string>>{{"theme"}}));
    EXPECT_FALSE(draft.saveFailure());
    EXPECT_TRUE(draft.changes().empty());
    EXPECT_EQ(config().value("theme", ""), "dark");
}

}  // namespace
}  // namespace tolvex::test
