// The checked-in inputs of the FB2 fuzz target, replayed through its entry function by this build's compiler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/BookFB2Input.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

TEST(FB2Corpus, EveryInputGivesAFinishedBookOrTheReadersError) {
    const std::filesystem::path corpus = test::sourceDir() / "fuzz" / "corpus" / "book_fb2";
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        ++inputs;
        EXPECT_EQ(test::bookFB2InputProblem(test::readFile(entry.path())), "") << entry.path();
    }
    EXPECT_GE(inputs, 10U);
}

}  // namespace
}  // namespace tolvex
