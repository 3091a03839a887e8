/*
 * Checks two decisions of the dictation clean-up without recording or sending anything: whether
 * the settings ask for it, and which text and language the recognised pieces give so far. Each
 * test runs a table of cases on the shared fixture and puts the settings or pieces straight in
 * before asking. The two do not depend on each other: the first looks at stored settings alone,
 * the second at the list of pieces alone.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Dictation/DictationService.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"

namespace tolvex::test {
namespace {

using Piece = DictationPieces::Piece;

class DictationCleanupSettings : public DictationFixture {};

TEST_F(DictationCleanupSettings, CleansUpWhenProofreadingUnlessTheCleanupIsSwitchedOff) {
    struct Case {
        std::string name;
        nlohmann::json mode;
        nlohmann::json cleanup;
        bool cleansUp;
    };
    // Only the Boolean false switches the clean-up off: "no", 0 and a null value count as not set,
    // which means on. The mode has no such default; anything but the text "proofread" leaves the
    // clean-up off.
    const std::vector<Case> cases = {
        {"proofread, the switch unset", "proofread", nullptr, true},
        {"proofread, switched on", "proofread", true, true},
        {"proofread, switched off", "proofread", false, false},
        {"proofread, the switch not a Boolean", "proofread", "no", true},
        {"proofread, the number 1", "proofread", 1, true},
        {"proofread, the number 0 is no Boolean either", "proofread", 0, true},
        {"another mode", "raw", true, false},
        {"the mode unset", nullptr, true, false},
        {"the mode not a text", 1, true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fresh();
        state->settings().store().save({{"dictationMode", test.mode}, {"dictationCleanup", test.cleanup}});
        EXPECT_EQ(service->cleanup().cleansUp(), test.cleansUp);
    }
}

TEST_F(DictationCleanupSettings, TextSoFarJoinsTheRecognisedPiecesUpToTheFirstStillUnrecognised) {
    struct Case {
        std::string name;
        std::vector<Piece> pieces;
        std::string text;
        std::optional<std::string> language;
    };
    const auto piece = [](std::optional<std::string> text, std::optional<std::string> language) {
        return Piece{{}, std::move(text), std::move(language)};
    };
    // A blank text and a missing one differ: the blank piece is skipped and the join goes on,
    // while the missing one ends it, even though a later piece has text. Pieces must agree on the
    // language, and a piece with text but no language breaks the agreement as well.
    const std::vector<Case> cases = {
        {"no pieces", {}, "", std::nullopt},
        {"one language, the start capitalised",
         {piece("мы идём домой.", "ru"), piece("Уже темно.", "ru")},
         "Мы идём домой. Уже темно.",
         "ru"},
        {"a blank piece is passed over, its language too",
         {piece("Мы идём.", "ru"), piece(" \n", "en"), piece("Уже темно.", "ru")},
         "Мы идём. Уже темно.",
         "ru"},
        {"an unrecognised piece ends the text",
         {piece("Мы идём.", "ru"), piece(std::nullopt, std::nullopt), piece("Уже темно.", "ru")},
         "Мы идём.",
         "ru"},
        {"languages that differ give none",
         {piece("We go.", "en"), piece("Мы идём.", "ru")},
         "We go. Мы идём.",
         std::nullopt},
        {"a piece without a language gives none",
         {piece("We go.", "en"), piece("Home.", std::nullopt)},
         "We go. Home.",
         std::nullopt},
        {"CJK pieces join without a space",
         {piece("我们回家。", "zh"), piece("天黑了。", "zh")},
         "我们回家。天黑了。",
         "zh"},
        {"a piece's own white space stays", {piece("Мы идём. ", "ru"), piece("Уже 🌙.", "ru")}, "Мы идём. Уже 🌙.", "ru"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        service->cutting().piecesForTesting() = test.pieces;
        const auto soFar = service->cutting().textSoFar();
        EXPECT_EQ(soFar.text, test.text);
        EXPECT_EQ(soFar.language, test.language);
    }
}

}  // namespace
}  // namespace tolvex::test
