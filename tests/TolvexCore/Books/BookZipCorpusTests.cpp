// The checked-in inputs of the archive fuzz target, replayed through its entry function by this build's compiler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/BookZipInput.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

TEST(BookZipCorpus, EveryInputOpensOrIsRefusedAndStaysWithinItsCaps) {
    const std::filesystem::path corpus = test::sourceDir() / "fuzz" / "corpus" / "book_zip";
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        ++inputs;
        EXPECT_EQ(test::bookZipInputProblem(test::readFile(entry.path())), "") << entry.path();
    }
    EXPECT_GE(inputs, 10U);
}

}  // namespace
}  // namespace tolvex
