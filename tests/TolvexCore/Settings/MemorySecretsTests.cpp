/*
 * Checks the in-memory secret store and the three outcomes of its lookups: found with a text,
 * none, and unreachable. The tests start from a Secrets map, change it through set, remove and
 * removeAll, and compare what lookup and all then give back. A locked store fails reads and writes
 * alike, while a refusing one fails writes only and still answers lookups.
 */
#include <gtest/gtest.h>

#include "Settings/MemorySecrets.hpp"

namespace tolvex {
namespace {

TEST(SecretLookup, EqualityLooksAtTheTextOfFoundOnly) {
    EXPECT_EQ(SecretLookup::found("a"), SecretLookup::found("a"));
    EXPECT_NE(SecretLookup::found("a"), SecretLookup::found("b"));
    EXPECT_NE(SecretLookup::none(), SecretLookup::unreachable());
    // An empty secret still counts as found: value() holds an empty text here, while an
    // unreachable lookup has no value at all.
    EXPECT_EQ(SecretLookup::found("").value(), std::optional<std::string>(""));
    EXPECT_EQ(SecretLookup::unreachable().value(), std::nullopt);
}

// A failed comparison of lookups shows their kinds, and of a found secret its length, never its text.
TEST(SecretLookup, PrintsItsKindButNotTheSecret) {
    EXPECT_EQ(testing::PrintToString(SecretLookup::found("hunter2")), "found (7 bytes)");
    EXPECT_EQ(testing::PrintToString(SecretLookup::none()), "none");
    EXPECT_EQ(testing::PrintToString(SecretLookup::unreachable()), "unreachable");
}

TEST(MemorySecrets, StoresReplacesAndRemoves) {
    MemorySecrets store(Secrets{{"keep", "1"}});
    // The secret comes first and the name second; both are plain text, so swapped arguments would
    // still compile.
    EXPECT_TRUE(store.set("a", "name"));
    EXPECT_TRUE(store.set("b", "name"));
    EXPECT_TRUE(store.set("", "empty"));
    EXPECT_EQ(store.lookup("name"), SecretLookup::found("b"));
    EXPECT_EQ(store.lookup("empty"), SecretLookup::found(""));
    EXPECT_EQ(store.lookup("never"), SecretLookup::none());
    EXPECT_TRUE(store.remove("name"));
    // Removing a name that was never stored succeeds, as the name is absent afterwards either way.
    EXPECT_TRUE(store.remove("never"));
    EXPECT_EQ(store.all(), (Secrets{{"keep", "1"}, {"empty", ""}}));
    EXPECT_TRUE(store.removeAll());
    EXPECT_EQ(store.all(), Secrets{});
}

TEST(MemorySecrets, LockedStoreCannotBeReadOrChanged) {
    MemorySecrets store(Secrets{{"name", "a"}});
    store.setLocked(true);
    EXPECT_EQ(store.all(), std::nullopt);
    EXPECT_EQ(store.lookup("name"), SecretLookup::unreachable());
    // While locked, even an absent name is unreachable: none would claim knowledge that a locked
    // store cannot give.
    EXPECT_EQ(store.lookup("never"), SecretLookup::unreachable());
    EXPECT_FALSE(store.set("b", "name"));
    EXPECT_FALSE(store.remove("name"));
    EXPECT_FALSE(store.removeAll());
    // stored() shows the content despite the lock, which proves that the three failed writes
    // changed nothing.
    EXPECT_EQ(store.stored(), (Secrets{{"name", "a"}}));
    store.setLocked(false);
    EXPECT_EQ(store.lookup("name"), SecretLookup::found("a"));
}

TEST(MemorySecrets, RefusingStoreKeepsTheOldSecret) {
    MemorySecrets store(Secrets{{"name", "a"}});
    store.setRefuse(true);
    EXPECT_FALSE(store.set("b", "name"));
    EXPECT_FALSE(store.remove("name"));
    EXPECT_FALSE(store.removeAll());
    EXPECT_EQ(store.lookup("name"), SecretLookup::found("a"));
}

}  // namespace
}  // namespace tolvex
