#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "outsound/Command.hpp"

namespace tolvex::outsound {
namespace {

struct DuckCase {
    const char* line;
    bool enabled;
    float volume;
};

void PrintTo(const DuckCase& c, std::ostream* out) { *out << c.line; }

class DuckCommandParsing : public testing::TestWithParam<DuckCase> {};

TEST_P(DuckCommandParsing, ReadsEnabledAndVolume) {
    const auto command = parseCommand(GetParam().line);
    ASSERT_TRUE(command) << GetParam().line;
    const auto* duck = std::get_if<DuckCommand>(&*command);
    ASSERT_NE(duck, nullptr) << GetParam().line;
    EXPECT_EQ(duck->enabled, GetParam().enabled) << GetParam().line;
    EXPECT_FLOAT_EQ(duck->volume, GetParam().volume) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Lines, DuckCommandParsing,
                         testing::Values(DuckCase{R"({"type":"duck","enabled":true,"volume":0.35})", true, 0.35f},
                                         DuckCase{R"({"enabled":true,"type":"duck"})", true, 0.2f},
                                         DuckCase{R"({"type":"duck"})", false, 0.2f},
                                         DuckCase{R"({"type":"duck","enabled":false,"volume":1.5})", false, 1.5f},
                                         DuckCase{R"({"type":"duck","enabled":1,"volume":"0.5"})", false, 0.2f},
                                         DuckCase{R"({"type":"duck","enabled":true,"volume":null})", true, 0.2f},
                                         DuckCase{R"({"type":"duck","enabled":true,"volume":0})", true, 0.0f}));

TEST(CommandParsing, PlayCarriesTheDecodedPayloadOrNothingWhenItIsNotBase64) {
    const auto valid = parseCommand(R"({"type":"play_pcm","pcm":"AACAPw=="})");
    ASSERT_TRUE(valid);
    EXPECT_EQ(std::get<PlayCommand>(*valid).bytes, std::string("\x00\x00\x80\x3f", 4));

    for (const char* line : {R"({"type":"play_pcm","pcm":"AAC*Pw=="})", R"({"type":"play_pcm","pcm":"AACAPw"})"}) {
        const auto invalid = parseCommand(line);
        ASSERT_TRUE(invalid) << line;
        EXPECT_EQ(std::get<PlayCommand>(*invalid).bytes, std::nullopt) << line;
    }
    for (const char* line : {R"({"type":"play_pcm"})", R"({"type":"play_pcm","pcm":7})"}) {
        const auto empty = parseCommand(line);
        ASSERT_TRUE(empty) << line;
        EXPECT_EQ(std::get<PlayCommand>(*empty).bytes, std::string()) << line;
    }
}

TEST(CommandParsing, StopNeedsNothingElse) {
    const auto command = parseCommand(R"({"type":"stop_speak","extra":[1,2]})");
    ASSERT_TRUE(command);
    EXPECT_TRUE(std::holds_alternative<StopCommand>(*command));
}

TEST(CommandParsing, IgnoresLinesThatAreNotKnownCommands) {
    for (const char* line : {"", "duck", "[]", R"("duck")", R"({"type":3})", R"({"kind":"duck"})", R"({"type":"Duck"})",
                             R"({"type":"pause"})", R"({"type":"duck")", "{\"type\":\"duck\",\"x\":\"\xff\"}"}) {
        EXPECT_FALSE(parseCommand(line)) << line;
    }
}

}  // namespace
}  // namespace tolvex::outsound
