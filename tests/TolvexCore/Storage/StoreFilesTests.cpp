#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "Cloud/AccountStore.hpp"
#include "Concurrency/ManualClock.hpp"
#include "ModelFiles/DeviceSpeedStore.hpp"
#include "Storage/HistoryStore.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Storage/SessionPrinters.hpp"
#include "support/SpecialFiles.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Make = std::function<void(const fs::path&)>;

// What a store may find in a file's place: damaged contents, and the things that are no file at all.
const std::vector<std::pair<std::string, Make>> damagedFiles{
    {"damaged contents", [](const fs::path& path) { std::ofstream(path) << "{\"cut"; }},
    {"fifo", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    {"folder", [](const fs::path& path) { fs::create_directory(path); }},
    {"socket", test::makeSocketFile},
};

fs::file_type typeOf(const fs::path& path) {
    std::error_code ignored;
    return fs::symlink_status(path, ignored).type();
}

std::vector<fs::path> startingWith(const fs::path& folder, const std::string& start) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(folder)) {
        if (item.path().filename().string().starts_with(start)) found.push_back(item.path());
    }
    return found;
}

class StoreFilesTest : public ::testing::Test {
protected:
    ManualClock clock{std::chrono::sys_days{std::chrono::year{2026} / 1 / 31} + 12h};
    test::TempDir dir;

    HistoryEntry entry(std::string id) {
        return {std::move(id), HistoryEntry::Kind::dictation, clock.date(), "", "Dictated", {}, {}, {}};
    }

    InterpreterSession session(std::string id) {
        return {std::move(id),
                "",
                std::nullopt,
                "2026-01-31T09:15:00.123Z",
                "2026-01-31T09:15:00.123Z",
                "en",
                "de",
                {{1, "Hello there", "Hallo", std::nullopt, std::nullopt}},
                std::nullopt,
                std::nullopt,
                std::nullopt};
    }
};

// Whatever stands in a store's file, the read ends at once and the store treats it as it treats damaged contents:
// told where the store tells, the rest shown, and the thing itself kept (moved aside by the history's next write).
TEST_F(StoreFilesTest, WhatIsNoFileReadsAtOnceAsDamaged) {
    for (const auto& [what, make] : damagedFiles) {
        SCOPED_TRACE(what);
        const fs::path folder = dir / what;
        fs::create_directory(folder);

        const fs::path historyFile = folder / "history.json";
        make(historyFile);
        const fs::file_type made = typeOf(historyFile);
        HistoryStore history(folder, clock);
        std::vector<HistoryEntry> entries{entry("stale")};
        bool told = false;
        EXPECT_TRUE(test::endsPromptly(
            [&] {
                entries = history.entries(30);
                told = history.takeUnreadNotice();
            },
            historyFile));
        EXPECT_TRUE(entries.empty());
        EXPECT_TRUE(told);
        history.add(entry("new"), 30);
        EXPECT_EQ(history.entries(30).size(), 1u);
        const auto aside = startingWith(folder, "history.json.bad-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(typeOf(aside[0]), made);

        const fs::path sessions = folder / "sessions";
        InterpreterSessionStore store(sessions, clock);
        store.save(session("1-good"));
        make(sessions / "2-bad.json");
        std::vector<InterpreterSessionSummary> listed;
        std::optional<InterpreterSession> bad = session("stale");
        EXPECT_TRUE(test::endsPromptly(
            [&] {
                listed = store.list();
                bad = store.get("2-bad");
            },
            sessions / "2-bad.json"));
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].id, "1-good");
        EXPECT_EQ(bad, std::nullopt);

        const fs::path accountFile = folder / "account.json";
        make(accountFile);
        AccountStore accounts(nullptr, accountFile, "https://service.example");
        std::optional<AccountStore::Account> account = AccountStore::Account{"stale", "stale", std::nullopt};
        EXPECT_TRUE(test::endsPromptly([&] { account = accounts.account(); }, accountFile));
        EXPECT_EQ(account, std::nullopt);

        const fs::path speedsFile = folder / DeviceSpeedStore::fileName;
        make(speedsFile);
        DeviceSpeedStore speeds(speedsFile);
        std::size_t records = 1;
        EXPECT_TRUE(test::endsPromptly([&] { records = speeds.all().size(); }, speedsFile));
        EXPECT_EQ(records, 0u);

        for (const auto& kept : {sessions / "2-bad.json", accountFile, speedsFile})
            EXPECT_NE(typeOf(kept), fs::file_type::not_found) << kept;
    }
}

// A write cut short by a killed run leaves a temporary file; clearing the history, signing out and the session
// store's start-up clean-up each remove their own.
TEST_F(StoreFilesTest, ClearingAndStartingUpRemoveWhatKilledWritersLeft) {
    HistoryStore history(dir.path(), clock);
    history.add(entry("a"), 30);
    const fs::path historyLeft = test::killedWriterLeftover(dir / "history.json");
    ASSERT_FALSE(historyLeft.empty()) << "no writer was caught mid-write";
    EXPECT_TRUE(history.clear());
    EXPECT_FALSE(fs::exists(historyLeft));

    const fs::path accountLeft = test::killedWriterLeftover(dir / "account.json");
    ASSERT_FALSE(accountLeft.empty()) << "no writer was caught mid-write";
    AccountStore(nullptr, dir / "account.json", "https://service.example").forget();
    EXPECT_FALSE(fs::exists(accountLeft));

    const fs::path sessions = dir / "sessions";
    InterpreterSessionStore store(sessions, clock);
    store.save(session("1-a"));
    const fs::path sessionLeft = test::killedWriterLeftover(sessions / "1-a.json");
    ASSERT_FALSE(sessionLeft.empty()) << "no writer was caught mid-write";
    InterpreterSessionStore(sessions, clock).removeOrphanRecordings();
    EXPECT_FALSE(fs::exists(sessionLeft));
    EXPECT_EQ(store.get("1-a"), session("1-a"));
}

}  // namespace
}  // namespace tolvex
