/*
 * Checks which plural category a count falls into for a language, and which categories a language
 * has at all. The table pins the counts where each family's rule changes, and the later tests pin
 * the category lists. The last test ties both together by running a range of counts through
 * category() and looking each result up in categories(). A changed rule therefore has to agree
 * with its list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Localization/PluralRules.hpp"

namespace tolvex {
namespace {

using L = UILanguage;

struct RuleCase {
    UILanguage language;
    std::int64_t count;
    const char* category;
};

// Each row is a test of its own, so one wrong count does not hide the others.
class PluralCategory : public testing::TestWithParam<RuleCase> {};

TEST_P(PluralCategory, FollowsTheLanguagesRule) {
    const auto& c = GetParam();
    EXPECT_EQ(PluralRules::category(c.language, c.count), c.category) << rawValue(c.language) << " " << c.count;
}

// Most rows sit on a boundary. In Russian 21 ends in 1 and is "one", but 11 and 111 end in 11 and
// are "many". Arabic also goes by the last two digits from 3 on: 103 is "few" like 3, 111 is
// "many" like 11, while 100 and 102 are "other". In Romanian 119 is "few" because of its 19, but
// 101 is not "one". The smallest int64 has no positive counterpart in that type, so a rule that
// drops the sign by plain negation would overflow there.
INSTANTIATE_TEST_SUITE_P(
    Families, PluralCategory,
    testing::Values(
        // East Slavic: last digit and last two digits.
        RuleCase{L::ru, 1, "one"}, RuleCase{L::ru, 21, "one"}, RuleCase{L::ru, 22, "few"}, RuleCase{L::ru, 25, "many"},
        RuleCase{L::ru, 11, "many"}, RuleCase{L::ru, 12, "many"}, RuleCase{L::ru, 0, "many"},
        RuleCase{L::ru, 111, "many"}, RuleCase{L::uk, 101, "one"}, RuleCase{L::uk, 104, "few"},
        RuleCase{L::uk, 114, "many"}, RuleCase{L::ru, -21, "one"},
        // Polish: only 1 itself is "one".
        RuleCase{L::pl, 1, "one"}, RuleCase{L::pl, 21, "many"}, RuleCase{L::pl, 22, "few"}, RuleCase{L::pl, 12, "many"},
        RuleCase{L::pl, 0, "many"},
        // Czech and Slovak.
        RuleCase{L::cs, 1, "one"}, RuleCase{L::cs, 2, "few"}, RuleCase{L::sk, 4, "few"}, RuleCase{L::sk, 5, "other"},
        RuleCase{L::cs, 0, "other"}, RuleCase{L::cs, 22, "other"},
        // French and Hindi: 0 and 1 are "one".
        RuleCase{L::fr, 0, "one"}, RuleCase{L::fr, 1, "one"}, RuleCase{L::hi, 2, "other"},
        // Arabic: all six.
        RuleCase{L::ar, 0, "zero"}, RuleCase{L::ar, 1, "one"}, RuleCase{L::ar, 2, "two"}, RuleCase{L::ar, 3, "few"},
        RuleCase{L::ar, 10, "few"}, RuleCase{L::ar, 11, "many"}, RuleCase{L::ar, 99, "many"},
        RuleCase{L::ar, 100, "other"}, RuleCase{L::ar, 102, "other"}, RuleCase{L::ar, 103, "few"},
        RuleCase{L::ar, 111, "many"},
        // Croatian: the East Slavic rule with "other" for the rest.
        RuleCase{L::hr, 21, "one"}, RuleCase{L::hr, 11, "other"}, RuleCase{L::hr, 22, "few"},
        RuleCase{L::hr, 25, "other"},
        // Romanian.
        RuleCase{L::ro, 0, "few"}, RuleCase{L::ro, 1, "one"}, RuleCase{L::ro, 2, "few"}, RuleCase{L::ro, 19, "few"},
        RuleCase{L::ro, 20, "other"}, RuleCase{L::ro, 101, "other"}, RuleCase{L::ro, 119, "few"},
        // Slovenian: by the last two digits.
        RuleCase{L::sl, 1, "one"}, RuleCase{L::sl, 101, "one"}, RuleCase{L::sl, 2, "two"}, RuleCase{L::sl, 102, "two"},
        RuleCase{L::sl, 3, "few"}, RuleCase{L::sl, 4, "few"}, RuleCase{L::sl, 5, "other"}, RuleCase{L::sl, 11, "other"},
        // No plural forms.
        RuleCase{L::ja, 1, "other"}, RuleCase{L::ko, 0, "other"}, RuleCase{L::id, 2, "other"},
        RuleCase{L::vi, 1, "other"},
        // "one" for 1 alone, the sign ignored.
        RuleCase{L::en, 1, "one"}, RuleCase{L::en, 0, "other"}, RuleCase{L::en, -1, "one"}, RuleCase{L::de, 2, "other"},
        RuleCase{L::sv, 1, "one"}, RuleCase{L::en, std::numeric_limits<std::int64_t>::min(), "other"},
        RuleCase{L::ru, std::numeric_limits<std::int64_t>::min(), "many"}));  // ...808

// The vectors are compared whole, so the order of the categories counts as well as their names.
TEST(PluralRules, CategoriesOfEachFamily) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(PluralRules::categories(L::ru), (V{"one", "few", "many", "other"}));
    EXPECT_EQ(PluralRules::categories(L::pl), (V{"one", "few", "many", "other"}));
    EXPECT_EQ(PluralRules::categories(L::ro), (V{"one", "few", "other"}));
    EXPECT_EQ(PluralRules::categories(L::sl), (V{"one", "two", "few", "other"}));
    EXPECT_EQ(PluralRules::categories(L::ar), (V{"zero", "one", "two", "few", "many", "other"}));
    EXPECT_EQ(PluralRules::categories(L::ja), (V{"other"}));
    EXPECT_EQ(PluralRules::categories(L::fr), (V{"one", "other"}));
    EXPECT_EQ(PluralRules::categories(L::hu), (V{"one", "other"}));
}

// A text table lists the forms of categories(); a count must never need a form outside it.
TEST(PluralRules, EveryCategoryIsOneTheLanguageUses) {
    // Walks the full language list, so a newly added language is checked without a new row here.
    for (auto language : UILanguages::allCases) {
        auto used = PluralRules::categories(language);
        // The range takes in negative counts, zero and every pair of last two digits several times
        // over, which is what the rules in the table above turn on.
        for (std::int64_t count = -250; count <= 1250; ++count) {
            auto category = PluralRules::category(language, count);
            // The assertion ends the test at the first mismatch, so one wrong rule does not print
            // hundreds of failures.
            ASSERT_NE(std::find(used.begin(), used.end(), category), used.end())
                << rawValue(language) << " " << count << " gives " << category;
        }
    }
}

}  // namespace
}  // namespace tolvex
