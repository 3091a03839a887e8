#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "outsound/PayloadCut.hpp"

namespace tolvex::outsound {
namespace {

const std::string cutText(PayloadCut::shortest, 'A');

struct CutCase {
    const char* name;
    std::string line;
    std::optional<std::string> rest;  // nothing: the line is left whole
    std::string payload = cutText;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class PayloadCuts : public testing::TestWithParam<CutCase> {};

// Only a string the JSON lexer sees as a whole string of base64 characters is cut, and nothing else of the line.
TEST_P(PayloadCuts, CutTheFirstLongBase64StringOnly) {
    const auto cut = PayloadCut::of(GetParam().line);
    ASSERT_EQ(cut.has_value(), GetParam().rest.has_value());
    if (!cut) return;
    EXPECT_EQ(cut->rest, *GetParam().rest);
    EXPECT_EQ(cut->payload, GetParam().payload);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PayloadCuts,
    testing::Values(CutCase{"a payload", R"({"type":"play_pcm","pcm":")" + cutText + R"("})",
                            R"({"type":"play_pcm","pcm":"\u0000"})"},
                    CutCase{"the first of two", R"({"a":")" + cutText + R"(","b":")" + cutText + R"("})",
                            R"({"a":"\u0000","b":")" + cutText + R"("})"},
                    CutCase{"after escaped quotes", R"({"a":"\"\\\"","pcm":")" + cutText + R"("})",
                            R"({"a":"\"\\\"","pcm":"\u0000"})"},
                    // The base64 characters after the escaped quotes are inside the string that holds them.
                    CutCase{"inside a string with escapes", R"({"a":"\"\")" + cutText + R"("})", std::nullopt},
                    CutCase{"one character short", R"({"pcm":")" + cutText.substr(1) + R"("})", std::nullopt},
                    CutCase{"padding", R"({"pcm":")" + cutText.substr(4) + R"(AA=="})", R"({"pcm":"\u0000"})",
                            cutText.substr(4) + "AA=="},
                    CutCase{"a letter outside base64", R"({"pcm":"-)" + cutText + R"("})", std::nullopt},
                    CutCase{"a \u0000 anywhere", R"({"x":"\u0000","pcm":")" + cutText + R"("})", std::nullopt},
                    CutCase{"unterminated", R"({"pcm":")" + cutText, std::nullopt}));

}  // namespace
}  // namespace tolvex::outsound
