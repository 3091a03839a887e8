#include <gtest/gtest.h>

#include "Localization/OptionSearch.hpp"

namespace tolvex {
namespace {

using Indices = std::vector<std::size_t>;

const std::vector<std::string> settings{"Voice/Speaking rate", "Interpreter/Voice", "Appearance"};

struct SearchCase {
    std::vector<std::string> labels;
    const char* query;
    Indices expected;
};

class Search : public testing::TestWithParam<SearchCase> {};

TEST_P(Search, KeepsLabelsWithEveryWordBestFirst) {
    EXPECT_EQ(OptionSearch::match(GetParam().labels, GetParam().query), GetParam().expected)
        << "query \"" << GetParam().query << "\"";
}

INSTANTIATE_TEST_SUITE_P(Cases, Search,
                         testing::Values(
                             // Last part begins with the lead word, then a word does, then the rest; label 2 lacks it.
                             SearchCase{settings, "voice", {1, 0}}, SearchCase{settings, "VOICE", {1, 0}},
                             SearchCase{settings, "rate spea", {0}}, SearchCase{settings, "oice", {0, 1}},
                             SearchCase{settings, "", {0, 1, 2}}, SearchCase{settings, " \t\u3000 ", {0, 1, 2}},
                             SearchCase{settings, "voice  interp", {1}}, SearchCase{settings, "nothing", {}},
                             // A space after the last "/" keeps the last part from beginning with the word.
                             SearchCase{{"Interpreter / Voice"}, "voice", {0}},
                             SearchCase{{"Rate/Voice", "Interpreter / Voice", "Voice"}, "voice", {0, 2, 1}},
                             // Trailing slashes: the last non-empty part counts; only slashes: the whole label.
                             SearchCase{{"Interpreter/", "Voice//"}, "voice", {1}}, SearchCase{{"//"}, "/", {0}},
                             // Words are split at anything that is neither a letter nor a digit.
                             SearchCase{{"Auto-stop after silence", "Stop"}, "stop", {1, 0}},
                             SearchCase{{"Model (7b)", "7b model"}, "7b", {1, 0}},
                             // Unicode case and letters.
                             SearchCase{{"Écran/Thème", "Réglages/Écran"}, "écran", {1, 0}},
                             SearchCase{{"Язык интерфейса"}, "ИНТЕР", {0}}, SearchCase{{}, "voice", {}}));

}  // namespace
}  // namespace tolvex
