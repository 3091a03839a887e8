/*
 * Pins the exact text that windowLine() builds from three sizes, each in the form sizeText()
 * gives, where a whole number such as 535 reads 535.0.
 */
#include <gtest/gtest.h>

#include "SelfCheck/InterpreterWindowCheck.hpp"

namespace tolvex {
namespace {

TEST(InterpreterWindowCheck, TheWindowLineGivesEachSizeWithAFractionDigit) {
    EXPECT_EQ(InterpreterWindowCheck::sizeText(QSize(535, 600)), "(535.0, 600.0)");
    EXPECT_EQ(InterpreterWindowCheck::windowLine(QSize(535, 600), QSize(700, 668), QSize(535, 600)),
              "[window] minSize (535.0, 600.0), contentMinSize (535.0, 600.0), frame (700.0, 668.0), resize to "
              "200×200 gives (535.0, 600.0)");
}

}  // namespace
}  // namespace tolvex
