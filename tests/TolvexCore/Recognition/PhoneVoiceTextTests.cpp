/*
 * Checks the text and length arithmetic that prepares speech input: counting units, choosing a
 * bucket, counting latent frames and cutting text. Units are the common measure, so limits apply
 * to the decomposed text and not to visible characters. The cutting tests are tables of input and
 * expected pieces, run through parameterised fixtures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Recognition/PhoneVoiceText.hpp"

namespace tolvex {
namespace {

using Pieces = std::vector<std::string>;

TEST(PhoneVoiceTextTests, CountsUnitsOnTheCompatibilityDecomposition) {
    EXPECT_EQ(PhoneVoiceText::units("caf\u00E9"), 5);  // precomposed é is e + combining accent
    EXPECT_EQ(PhoneVoiceText::units("\uFB01"), 2);     // the ligature ﬁ is f + i
    EXPECT_EQ(PhoneVoiceText::units("plain text"), 10);
    EXPECT_EQ(PhoneVoiceText::units(""), 0);
}

TEST(PhoneVoiceTextTests, PicksTheBucketAndTellsWhatFits) {
    EXPECT_EQ(PhoneVoiceText::bucket(-5), 128);
    EXPECT_EQ(PhoneVoiceText::bucket(128), 128);
    EXPECT_EQ(PhoneVoiceText::bucket(129), 256);
    // The larger bucket is also the answer for lengths it cannot hold, so the bucket alone does
    // not show that a text fits; fits() has to be asked as well.
    EXPECT_EQ(PhoneVoiceText::bucket(1000), 256);
    EXPECT_TRUE(PhoneVoiceText::fits(256, 256));
    // Each of the two lengths is held to 256 on its own, so a small one does not make up for a
    // large one.
    EXPECT_FALSE(PhoneVoiceText::fits(257, 10));
    EXPECT_FALSE(PhoneVoiceText::fits(10, 257));
}

TEST(PhoneVoiceTextTests, CountsLatentFrames) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Partial frames round up: 16000 / 512 = 31.25 gives 32. Below, 0.032 s is exactly 512 samples
    // and gives 1, while 0.0321 s is 513.6 samples and needs 2.
    EXPECT_EQ(PhoneVoiceText::latentFrames(1.0, 16000, 512), 32);
    EXPECT_EQ(PhoneVoiceText::latentFrames(0.032, 16000, 512), 1);
    EXPECT_EQ(PhoneVoiceText::latentFrames(0.0321, 16000, 512), 2);
    // Infinity and NaN must be caught before the conversion to an integer, which is undefined for
    // them in C++.
    for (const double seconds : {0.0, -1.0, infinity, std::nan("")}) {
        EXPECT_EQ(PhoneVoiceText::latentFrames(seconds, 16000, 512), 0) << seconds;
    }
    // A zero chunk size would otherwise be a divisor, so it gives no frames.
    EXPECT_EQ(PhoneVoiceText::latentFrames(1.0, 16000, 0), 0);
    EXPECT_EQ(PhoneVoiceText::latentFrames(1.0, 0, 512), 0);
}

// The limit is in units, so a piece may have fewer characters than maxUnits. Blank text gives no
// pieces.
struct Split {
    const char* text;
    int maxUnits;
    Pieces pieces;
};

class PhoneVoiceTextSplit : public testing::TestWithParam<Split> {};

TEST_P(PhoneVoiceTextSplit, CutsIntoPiecesThatFit) {
    EXPECT_EQ(PhoneVoiceText::splitForBucket(GetParam().text, GetParam().maxUnits), GetParam().pieces)
        << GetParam().text;
}

// Pieces are trimmed at the cut: "one two three four" with 10 has the head "one two th", goes back
// to the space and leaves "three four", which is exactly 10 units.
INSTANTIATE_TEST_SUITE_P(Cases, PhoneVoiceTextSplit,
                         testing::Values(Split{"  \n ", 10, {}}, Split{"  short one \n", 20, {"short one"}},
                                         // After the comma, not at the later space.
                                         Split{"one, two three four", 15, {"one,", "two three four"}},
                                         // Before the last space of the head.
                                         Split{"one two three four", 10, {"one two", "three four"}},
                                         // A word longer than the limit is cut between characters.
                                         Split{"abcdefghij", 4, {"abcd", "efgh", "ij"}},
                                         // Units count on the decomposition: each é is two.
                                         Split{"\u00E9\u00E9\u00E9", 4, {"\u00E9\u00E9", "\u00E9"}},
                                         // A single character above the limit still makes a piece.
                                         Split{"\uFB01x", 1, {"\uFB01", "x"}},
                                         // Full-width commas are breaks too; newlines are no space to cut at.
                                         Split{"\u4F60\u597D\uFF0C\u4E16\u754C\u4F60\u597D",
                                               5,
                                               {"\u4F60\u597D\uFF0C", "\u4E16\u754C\u4F60\u597D"}},
                                         Split{"abc\ndefgh", 5, {"abc\nd", "efgh"}}));

// An empty list means that the text cannot be halved, as with blank text or a single character.
struct Halving {
    const char* text;
    Pieces halves;
};

class PhoneVoiceTextHalves : public testing::TestWithParam<Halving> {};

TEST_P(PhoneVoiceTextHalves, CutsNearTheMiddle) {
    EXPECT_EQ(PhoneVoiceText::halves(GetParam().text), GetParam().halves) << GetParam().text;
}

// Punctuation stays with the left half. Without a break, the cut falls at half the length rounded
// down, so "abcde" gives 2 and 3 characters. A space is preferred even far from the middle, as in
// "a bcdefgh".
INSTANTIATE_TEST_SUITE_P(Cases, PhoneVoiceTextHalves,
                         testing::Values(Halving{"a", {}}, Halving{"  ", {}},
                                         Halving{" hello world ", {"hello", "world"}}, Halving{"ab, cd", {"ab,", "cd"}},
                                         Halving{"abc,def", {"abc,", "def"}}, Halving{"abcdef", {"abc", "def"}},
                                         Halving{"abcde", {"ab", "cde"}}, Halving{"a bcdefgh", {"a", "bcdefgh"}},
                                         Halving{"ab", {"a", "b"}}));

}  // namespace
}  // namespace tolvex
