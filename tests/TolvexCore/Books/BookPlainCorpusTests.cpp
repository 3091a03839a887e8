// The checked-in inputs of the plain-text fuzz target, replayed through its entry function by this build's
// compiler, so a regression shows in the ordinary suite too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/BookPlainInput.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

TEST(BookPlainCorpus, EveryInputGivesAFinishedBookOrARefusal) {
    const std::filesystem::path corpus = test::sourceDir() / "fuzz" / "corpus" / "book_plain";
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        ++inputs;
        EXPECT_EQ(test::bookPlainInputProblem(test::readFile(entry.path())), "") << entry.path();
    }
    EXPECT_GE(inputs, 10U);
}

TEST(BookPlainCorpus, TheEntryFunctionFindsBrokenBooks) {
    // A book the entry must refuse or finish; a Markdown file of headings only still finishes.
    EXPECT_EQ(test::bookPlainInputProblem(std::string("\x01# A\n\n## B", 10)), "");
    EXPECT_EQ(test::bookPlainInputProblem(std::string("\x00\n\n", 3)), "");
    ParsedBook broken{"T", std::nullopt, "", {{0, "C", 0, false}}, {{0, 0, "", false, false}}, 0};
    EXPECT_EQ(test::brokenBookInvariant(broken), "paragraph 0 is empty");
    broken.paragraphs[0].text = "x";
    broken.bodyStartIndex = 1;
    EXPECT_EQ(test::brokenBookInvariant(broken), "body start outside the paragraphs");
}

}  // namespace
}  // namespace tolvex
