#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "Settings/MemorySecrets.hpp"
#include "Settings/SettingsStore.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// A store kept in memory takes every save, and neither its file nor its secret store hears of it.
TEST(SettingsStoreInMemory, SavesStayReadableAndTouchNeitherTheFileNorTheSecrets) {
    test::TempDir folder;
    const auto file = folder / "config.json";
    std::ofstream(file) << R"({"theme":"dark"})";
    auto keys = std::make_shared<MemorySecrets>();
    SettingsStore store(file, {{"theme", "light"}, {"cloudApiKey", ""}}, keys, std::make_shared<MemorySecrets>());
    store.keepInMemory();
    store.save({{"theme", "light"}, {"targetLanguage", "fr"}, {"cloudApiKey", "sk-secret"}});
    EXPECT_EQ(store.string("theme"), "light");
    EXPECT_EQ(store.string("targetLanguage"), "fr");
    EXPECT_EQ(store.string("cloudApiKey"), "sk-secret");
    EXPECT_EQ(test::readFile(file), R"({"theme":"dark"})");
    EXPECT_TRUE(keys->stored().empty());
}

}  // namespace
}  // namespace tolvex
