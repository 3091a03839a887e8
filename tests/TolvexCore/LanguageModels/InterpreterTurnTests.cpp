/*
 * Checks that two InterpreterTurn values are equal only when both strings match, by changing one
 * string at a time.
 */
#include <gtest/gtest.h>

#include "LanguageModels/InterpreterTurn.hpp"

namespace tolvex {
namespace {

TEST(InterpreterTurn, EqualByBothFields) {
    EXPECT_EQ((InterpreterTurn{"hallo", "hello"}), (InterpreterTurn{"hallo", "hello"}));
    EXPECT_NE((InterpreterTurn{"hallo", "hello"}), (InterpreterTurn{"hallo", "hi"}));
    EXPECT_NE((InterpreterTurn{"hallo", "hello"}), (InterpreterTurn{"hello", "hello"}));
}

}  // namespace
}  // namespace tolvex
