// The checked-in inputs of the stored-book fuzz target, replayed through its entry function by this build's
// compiler, so a regression in the reader model shows in the ordinary suite too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/BookStoredInput.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

TEST(BookStoredCorpus, EveryInputKeepsTheOperationsPromises) {
    const std::filesystem::path corpus = test::sourceDir() / "fuzz" / "corpus" / "book_stored";
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        ++inputs;
        EXPECT_EQ(test::bookStoredInputProblem(test::readFile(entry.path())), "") << entry.path();
    }
    EXPECT_GE(inputs, 8U);
}

TEST(BookStoredCorpus, TheChecksFindBrokenResults) {
    using Sections = std::vector<BookPageSection>;
    EXPECT_EQ(test::storedSectionsProblem(Sections{{0, 2}, {2, 3}}, 3), "");
    EXPECT_EQ(test::storedSectionsProblem(Sections{}, 0), "");
    EXPECT_EQ(test::storedSectionsProblem(Sections{{0, 2}, {3, 4}}, 4), "sections leave a gap or overlap");
    EXPECT_EQ(test::storedSectionsProblem(Sections{{0, 2}, {1, 4}}, 4), "sections leave a gap or overlap");
    EXPECT_EQ(test::storedSectionsProblem(Sections{{0, 0}, {0, 4}}, 4), "an empty section");
    EXPECT_EQ(test::storedSectionsProblem(Sections{{0, 2}}, 4), "sections do not reach the last paragraph");
    const BookParagraph paragraph{0, 0, "one two three", false, false};
    const auto made = BookSegmenter::segments(paragraph, 1, std::nullopt, 0);
    EXPECT_EQ(test::storedSegmentsProblem(made, 1, 3), "");
    EXPECT_EQ(test::storedSegmentsProblem(made, 0, 3), "segments not word after word");
    EXPECT_EQ(test::storedSegmentsProblem({}, 0, 3), "no segments for a paragraph with words");
}

}  // namespace
}  // namespace tolvex
