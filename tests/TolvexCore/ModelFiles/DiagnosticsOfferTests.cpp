/*
 * Checks when diagnostics are offered for a model and how a refusal is remembered. A refusal is
 * stored as an "engine/model" text, the list of them is read back from JSON, and the decision
 * looks the model up in that list.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ModelFiles/DiagnosticsOffer.hpp"

namespace tolvex {
namespace {

using nlohmann::json;
using Entries = std::vector<std::string>;
const std::vector<EngineDevice> both{EngineDevice::cpu, EngineDevice::gpu};

TEST(DiagnosticsOffer, DeclinedReadsOnlyTextsOfAnArray) {
    EXPECT_EQ(DiagnosticsOffer::declined(std::nullopt), Entries{});
    EXPECT_EQ(DiagnosticsOffer::declined(json("voice/v1")), Entries{});
    EXPECT_EQ(DiagnosticsOffer::declined(json::object()), Entries{});
    // Items that are not texts are skipped one by one. Order and duplicates stay as they are.
    EXPECT_EQ(DiagnosticsOffer::declined(json::parse(R"(["voice/v1", 3, null, "voice/v1", ["x"], "recognition/b"])")),
              (Entries{"voice/v1", "voice/v1", "recognition/b"}));
}

TEST(DiagnosticsOffer, Due) {
    const Entries declined{"voice/v1"};
    // The first call is due. Each later one changes a single condition that alone rules the offer
    // out: a declined entry, either flag, or having only one device.
    EXPECT_TRUE(DiagnosticsOffer::due(ModelEngine::recognition, "v1", false, both, declined, false));
    EXPECT_FALSE(DiagnosticsOffer::due(ModelEngine::voice, "v1", false, both, declined, false));
    EXPECT_FALSE(DiagnosticsOffer::due(ModelEngine::recognition, "v1", true, both, declined, false));
    EXPECT_FALSE(DiagnosticsOffer::due(ModelEngine::recognition, "v1", false, both, declined, true));
    EXPECT_FALSE(DiagnosticsOffer::due(ModelEngine::recognition, "v1", false, {EngineDevice::cpu}, {}, false));
}

TEST(DiagnosticsOffer, DeclineStoresAnEntryOnce) {
    EXPECT_EQ(DiagnosticsOffer::entry(ModelEngine::translation, "gemma-3"), "translation/gemma-3");
    auto once = DiagnosticsOffer::decline({"voice/v1"}, ModelEngine::translation, "gemma-3");
    EXPECT_EQ(once, (Entries{"voice/v1", "translation/gemma-3"}));
    // Declining again returns the list unchanged, so repeated refusals do not make it grow.
    EXPECT_EQ(DiagnosticsOffer::decline(once, ModelEngine::translation, "gemma-3"), once);
}

}  // namespace
}  // namespace tolvex
