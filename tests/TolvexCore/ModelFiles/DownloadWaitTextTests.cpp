/*
 * Compares the line shown while a download waits with the English texts, for each phase with and
 * without a reason and for the mirror. No text comes back while bytes arrive or when there is no
 * phase.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Localization/Localizer.hpp"
#include "ModelFiles/DownloadWaitText.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {
namespace {

TEST(DownloadWaitText, SaysThatItConnectsOrWhyItTriesAgainAndNothingWhileBytesCome) {
    const Localizer t(SharedData(SharedData::resourceFile()).texts(), UILanguage::en);
    struct Case {
        const char* name;
        std::optional<DownloadPhase> phase;
        std::optional<RetryReason> reason;
        bool fromMirror;
        std::optional<std::string> text;
    };
    // A retry without a reason falls back to the text of RetryReasons::other.
    const std::vector<Case> cases{
        {"connecting", DownloadPhase::connecting, std::nullopt, false, "Connecting to the model server…"},
        {"connecting to the mirror", DownloadPhase::connecting, std::nullopt, true, "Trying the mirror…"},
        {"retrying offline", DownloadPhase::retrying, RetryReason{RetryReasons::offline}, false,
         "Trying again: " + t(RetryReasons::offline)},
        {"retrying on a server's status", DownloadPhase::retrying, RetryReason{RetryReasons::http, {{"status", "503"}}},
         false, "Trying again: " + t(RetryReasons::http, {{"status", "503"}})},
        {"retrying without a reason", DownloadPhase::retrying, std::nullopt, false,
         "Trying again: " + t(RetryReasons::other)},
        {"receiving", DownloadPhase::receiving, std::nullopt, false, std::nullopt},
        {"no phase", std::nullopt, std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadWaitText::of(t, c.phase, c.reason, c.fromMirror), c.text) << c.name;
    // The expected text above comes from the same Localizer, so it would match even if the status
    // were left out; this makes sure the number is really filled in.
    EXPECT_NE(t(RetryReasons::http, {{"status", "503"}}).find("503"), std::string::npos);
}

}  // namespace
}  // namespace tolvex
