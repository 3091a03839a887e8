/*
 * Checks by table which application id is noted as the paste target and when a paste may still go
 * ahead. The first test covers the noting, the second the later comparison of that target with the
 * application in front.
 */
#include <gtest/gtest.h>

#include "Desktop/PasteTarget.hpp"

namespace tolvex {
namespace {

TEST(PasteTarget, TheFrontApplicationIsNotedWhenThereIsOne) {
    struct Case {
        std::optional<std::int32_t> front;
        std::int32_t noted;
    };
    // Zero and negative ids count as no application, just like a missing one, so the fallback 42
    // is noted.
    for (const auto& [front, noted] : {Case{501, 501}, Case{std::nullopt, 42}, Case{0, 42}, Case{-1, 42}}) {
        EXPECT_EQ(PasteTarget::noted(front, 42), noted);
    }
}

TEST(PasteTarget, PasteGoesOnlyToTheTargetInFront) {
    struct Case {
        std::int32_t target;
        std::optional<std::int32_t> front;
        bool mayPaste;
    };
    for (const auto& [target, front, mayPaste] : {
             Case{0, std::nullopt, true},
             Case{0, 502, true},
             Case{-1, 502, true},
             Case{501, 501, true},
             Case{501, std::nullopt, false},
             Case{501, 502, false},
         }) {
        EXPECT_EQ(PasteTarget::mayPaste(target, front), mayPaste) << target;
    }
    EXPECT_TRUE(PasteTarget::hidesThisApp(501, 700));
    EXPECT_FALSE(PasteTarget::hidesThisApp(700, 700));
}

}  // namespace
}  // namespace tolvex
