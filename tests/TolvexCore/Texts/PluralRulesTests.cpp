#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Texts/PluralRules.hpp"

namespace tolvex {
namespace {

using L = UILanguage;

struct PluralCase {
    UILanguage language;
    std::int64_t count;
    const char* category;
};

class PluralCategory : public testing::TestWithParam<PluralCase> {};

TEST_P(PluralCategory, FollowsTheLanguagesRule) {
    const auto& c = GetParam();
    EXPECT_EQ(PluralRules::category(c.language, c.count), c.category)
        << rawValue(c.language) << " " << c.count;
}

INSTANTIATE_TEST_SUITE_P(
    Families, PluralCategory,
    testing::Values(
        // East Slavic: last digit and last two digits.
        PluralCase{L::ru, 1, "one"}, PluralCase{L::ru, 21, "one"}, PluralCase{L::ru, 22, "few"},
        PluralCase{L::ru, 25, "many"}, PluralCase{L::ru, 11, "many"}, PluralCase{L::ru, 12, "many"},
        PluralCase{L::ru, 0, "many"}, PluralCase{L::ru, 111, "many"}, PluralCase{L::uk, 101, "one"},
        PluralCase{L::uk, 104, "few"}, PluralCase{L::uk, 114, "many"}, PluralCase{L::ru, -21, "one"},
        // Polish: only 1 itself is "one".
        PluralCase{L::pl, 1, "one"}, PluralCase{L::pl, 21, "many"}, PluralCase{L::pl, 22, "few"},
        PluralCase{L::pl, 12, "many"}, PluralCase{L::pl, 0, "many"},
        // Czech and Slovak.
        PluralCase{L::cs, 1, "one"}, PluralCase{L::cs, 2, "few"}, PluralCase{L::sk, 4, "few"},
        PluralCase{L::sk, 5, "other"}, PluralCase{L::cs, 0, "other"}, PluralCase{L::cs, 22, "other"},
        // French and Hindi: 0 and 1 are "one".
        PluralCase{L::fr, 0, "one"}, PluralCase{L::fr, 1, "one"}, PluralCase{L::hi, 2, "other"},
        // Arabic: all six.
        PluralCase{L::ar, 0, "zero"}, PluralCase{L::ar, 1, "one"}, PluralCase{L::ar, 2, "two"},
        PluralCase{L::ar, 3, "few"}, PluralCase{L::ar, 10, "few"}, PluralCase{L::ar, 11, "many"},
        PluralCase{L::ar, 99, "many"}, PluralCase{L::ar, 100, "other"}, PluralCase{L::ar, 102, "other"},
        PluralCase{L::ar, 103, "few"}, PluralCase{L::ar, 111, "many"},
        // Croatian: the East Slavic rule with "other" for the rest.
        PluralCase{L::hr, 21, "one"}, PluralCase{L::hr, 11, "other"}, PluralCase{L::hr, 22, "few"},
        PluralCase{L::hr, 25, "other"},
        // Romanian.
        PluralCase{L::ro, 0, "few"}, PluralCase{L::ro, 1, "one"}, PluralCase{L::ro, 2, "few"},
        PluralCase{L::ro, 19, "few"}, PluralCase{L::ro, 20, "other"}, PluralCase{L::ro, 101, "other"},
        PluralCase{L::ro, 119, "few"},
        // Slovenian: by the last two digits.
        PluralCase{L::sl, 1, "one"}, PluralCase{L::sl, 101, "one"}, PluralCase{L::sl, 2, "two"},
        PluralCase{L::sl, 102, "two"}, PluralCase{L::sl, 3, "few"}, PluralCase{L::sl, 4, "few"},
        PluralCase{L::sl, 5, "other"}, PluralCase{L::sl, 11, "other"},
        // No plural forms.
        PluralCase{L::ja, 1, "other"}, PluralCase{L::ko, 0, "other"}, PluralCase{L::id, 2, "other"},
        PluralCase{L::vi, 1, "other"},
        // "one" for 1 alone, the sign ignored.
        PluralCase{L::en, 1, "one"}, PluralCase{L::en, 0, "other"}, PluralCase{L::en, -1, "one"},
        PluralCase{L::de, 2, "other"}, PluralCase{L::sv, 1, "one"},
        PluralCase{L::en, std::numeric_limits<std::int64_t>::min(), "other"},
        PluralCase{L::ru, std::numeric_limits<std::int64_t>::min(), "many"}));  // ...808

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
    for (auto language : UILanguages::allCases) {
        auto used = PluralRules::categories(language);
        for (std::int64_t count = -250; count <= 1250; ++count) {
            auto category = PluralRules::category(language, count);
            ASSERT_NE(std::find(used.begin(), used.end(), category), used.end())
                << rawValue(language) << " " << count << " gives " << category;
        }
    }
}

}  // namespace
}  // namespace tolvex
