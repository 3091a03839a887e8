/*
 * Switches a store to memory-only use over a one-entry file, then checks that its entries change
 * while the file's bytes and the folder's contents do not.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Storage/HistoryStore.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// A history kept in memory reads its file, then adds, removes and clears in memory only.
TEST(HistoryStoreInMemory, ChangesStayInMemoryAndTheFileStaysAsItWas) {
    test::TempDir dir;
    const std::string stored =
        R"([{"date":"2026-01-31T12:00:00Z","id":"old","kind":"translation","result":"Hallo","source":"Hello"}])";
    std::ofstream(dir / "history.json") << stored;
    HistoryStore history(dir.path());
    history.keepInMemory();
    // The store runs on the real clock here, so the limit has to reach back to the stored entry of
    // January 2026: 100000 days is about 273 years.
    const int days = 100000;
    HistoryEntry entry;
    entry.id = "new";
    entry.kind = HistoryEntry::Kind::dictation;
    entry.date = std::chrono::system_clock::now();
    entry.result = "Dictated";
    ASSERT_EQ(history.add(entry, days), HistoryStore::Added::kept);
    EXPECT_EQ(history.entries(days).size(), 2U);
    EXPECT_TRUE(history.remove("old"));
    ASSERT_EQ(history.entries(days).size(), 1U);
    EXPECT_EQ(history.entries(days).front().id, "new");
    EXPECT_EQ(test::readFile(dir / "history.json"), stored);
    EXPECT_TRUE(history.clear());
    EXPECT_TRUE(history.entries(days).empty());
    EXPECT_EQ(test::readFile(dir / "history.json"), stored);
    // Counting the items in the folder also catches a copy set aside or a leftover temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace tolvex
