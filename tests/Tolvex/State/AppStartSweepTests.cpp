#include <gtest/gtest.h>

#include <filesystem>

#include "Tolvex/State/AppStateFixture.hpp"
#include "support/SpecialFiles.hpp"

namespace tolvex {
namespace {

using test::AppStateFixture;

// A write that a killed run cut short leaves its temporary file in the data folder; the next start removes it.
TEST_F(AppStateFixture, AStartRemovesWhatWritesOfAKilledRunLeftInTheDataFolder) {
    std::filesystem::create_directories(support());
    const auto left = test::killedWriterLeftover(support() / "history.json");
    ASSERT_FALSE(left.empty()) << "no writer was caught mid-write";
    const auto state = make();
    EXPECT_FALSE(std::filesystem::exists(left));
}

}  // namespace
}  // namespace tolvex
