// The checked-in inputs of the DOCX fuzz target, replayed through its entry function by this build's compiler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/BookDOCXInput.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

TEST(BookDOCXCorpus, EveryInputGivesAWholeBookOrIsRefused) {
    const std::filesystem::path corpus = test::sourceDir() / "fuzz" / "corpus" / "book_docx";
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        ++inputs;
        EXPECT_EQ(test::bookDOCXInputProblem(test::readFile(entry.path())), "") << entry.path();
    }
    EXPECT_GE(inputs, 5U);
}

}  // namespace
}  // namespace tolvex
