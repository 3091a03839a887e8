// The checked-in inputs of the XML and markup fuzz targets, replayed through their entry functions by this build's
// compiler, so a regression shows in the ordinary suite too.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "support/BookHTMLInput.hpp"
#include "support/BookXMLInput.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

std::size_t replayed(const char* target, std::string (*problem)(std::string_view)) {
    const std::filesystem::path corpus = test::sourceDir() / "fuzz" / "corpus" / target;
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        ++inputs;
        EXPECT_EQ(problem(test::readFile(entry.path())), "") << entry.path();
    }
    return inputs;
}

TEST(BookMarkupCorpus, EveryXMLInputKeepsTheGuardAndTheReaderInAgreement) {
    EXPECT_GE(replayed("book_xml", &test::bookXMLInputProblem), 10U);
}

TEST(BookMarkupCorpus, EveryMarkupInputGivesThePlainRulesTokens) {
    EXPECT_GE(replayed("book_html", &test::bookHTMLInputProblem), 10U);
}

TEST(BookMarkupCorpus, ShortDocumentsOfQuotesAndTagsGiveThePlainRulesTokens) {
    // Quotes, brackets and a few name bytes, so that tag ends found after failed quote scans are common.
    const std::string alphabet = "<>\"'a/ b=";
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string document(length(random), ' ');
        for (char& byte : document) byte = alphabet[pick(random)];
        ASSERT_EQ(test::bookHTMLInputProblem(document), "") << document;
    }
}

}  // namespace
}  // namespace tolvex
