/*
 * Checks that the scans which take footnote marks and web addresses out of narrated text agree
 * with the regular expressions that define them. Short samples go through both and the answers are
 * compared. Very long texts go through the scans alone, against results written out here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books/NarrationMarks.hpp"
#include "Text/Regex.hpp"

namespace tolvex {
namespace {

// The patterns the marks are defined by; on texts of ordinary length the one-pass scans answer what they answer.
const std::vector<std::string> markSamples{
    "",
    "See [12] and [3–5], www.example.com",
    " a\n\t b [ 2 ] [1, 4] https://x.y/z c ",
    "[",
    "[]",
    "[ ]",
    "[1",
    "[1]",
    "[1 ]",
    "[ 1 ]",
    "[1-]",
    "[1-2-3]",
    "[1 — 2 , 3]",
    "[1,,2]",
    "[a]",
    "[[1]]",
    "x[1]y",
    "[1][2]",
    "[1] [2]",
    "[١٢]",
    "[1\u00A02]",
    "[1\u20282]",
    "[ \u3000 7 ]",
    "[12",
    "http://",
    "http://a",
    "https://",
    "https://a",
    "httpss://a",
    "http:/a",
    "xhttp://a",
    "(https://a.b)",
    "http://https://x",
    "www.https://x",
    "http://a\u00A0b",
    "https://a\u2028b",
    "HTTP://a",
    "www.",
    "www.a",
    "wwww.a",
    "www.www.a",
    "ww.a www.b",
    "http://ß",
    "a https://😀 b",
    "http://a[1]",
};

TEST(NarrationMarks, AnswerWhatTheirPatternsAnswer) {
    const text::Regex footnote("\\[\\s*\\d+(?:\\s*[-–—,]\\s*\\d+)*\\s*\\]");
    const text::Regex address("https?://\\S+");
    const text::Regex bareAddress("www\\.\\S+");
    for (const std::string& sample : markSamples) {
        SCOPED_TRACE(sample);
        EXPECT_EQ(NarrationMarks::withoutFootnotes(sample), footnote.replaceAll(sample, " "));
        EXPECT_EQ(NarrationMarks::withoutRunsFrom(sample, {"https://", "http://"}), address.replaceAll(sample, " "));
        EXPECT_EQ(NarrationMarks::withoutRunsFrom(sample, {"www."}), bareAddress.replaceAll(sample, " "));
    }
}

// Runs far longer than the pattern engine's stack takes, each in one pass.
TEST(NarrationMarks, LongRunsAreScannedOnce) {
    const std::string spaces(1'000'000, ' ');
    EXPECT_EQ(NarrationMarks::withoutFootnotes("a[" + spaces + "1" + spaces + "]b"), "a b");
    // A bracket that turns out to be no footnote comes back unchanged, with all its spaces.
    EXPECT_EQ(NarrationMarks::withoutFootnotes("[" + spaces + "x"), "[" + spaces + "x");
    EXPECT_EQ(NarrationMarks::withoutFootnotes(std::string(100'000, '[')), std::string(100'000, '['));
    // The space put in place of the address stands between the two already around it, hence three.
    EXPECT_EQ(NarrationMarks::withoutRunsFrom("a https://" + std::string(1'000'000, 'x') + " b", {"https://"}),
              "a   b");
    // The repeated openers hold no white space, so the first match takes all 400,000 characters
    // and a single space remains.
    const std::string openers = [] {
        std::string text;
        for (int i = 0; i < 100'000; ++i) text += "www.";
        return text;
    }();
    EXPECT_EQ(NarrationMarks::withoutRunsFrom(openers, {"www."}), " ");
}

}  // namespace
}  // namespace tolvex
