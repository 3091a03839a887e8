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

// A payload long enough to be cut out of its line before parsing: 3,072 samples of 0.5.
std::string longPayload() {
    std::string text;
    for (int i = 0; i < 3072 / 3; ++i) text += "AAAAPwAAAD8AAAA/";
    return text;
}

struct LongLineCase {
    const char* name;
    std::string line;
    std::optional<std::optional<std::string>> bytes;  // outer nothing: not a command; inner: a play's payload
};

void PrintTo(const LongLineCase& c, std::ostream* out) { *out << c.name; }

class LongCommandLines : public testing::TestWithParam<LongLineCase> {};

// Lines with a long base64 string mean what the JSON parser makes of them as they stand, whichever string is
// the payload, whatever surrounds it.
TEST_P(LongCommandLines, MeanWhatTheWholeLineSays) {
    const auto command = parseCommand(GetParam().line);
    ASSERT_EQ(command.has_value(), GetParam().bytes.has_value());
    if (!command) return;
    const auto* play = std::get_if<PlayCommand>(&*command);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->bytes, *GetParam().bytes);
}

const std::string longBase64 = longPayload();
const std::string longSamples = [] {
    std::string bytes;
    for (int i = 0; i < 3072; ++i) bytes += std::string("\x00\x00\x00\x3f", 4);
    return bytes;
}();
const std::string shortBytes("\x00\x00\x80\x3f", 4);

INSTANTIATE_TEST_SUITE_P(
    Lines, LongCommandLines,
    testing::Values(
        LongLineCase{"plain", R"({"type":"play_pcm","pcm":")" + longBase64 + R"("})", longSamples},
        LongLineCase{"spaced, type last", "{ \"pcm\" :\t\"" + longBase64 + "\" , \"type\": \"play_pcm\" }",
                     longSamples},
        LongLineCase{"escaped quotes before",
                     R"({"note":"say \"hi\" \\","type":"play_pcm","pcm":")" + longBase64 + R"("})", longSamples},
        LongLineCase{"escape in the payload", R"({"type":"play_pcm","pcm":")" + longBase64 + R"(\/\/\/\/"})",
                     longSamples + std::string("\xff\xff\xff", 3)},
        LongLineCase{"another long string first",
                     R"({"type":"play_pcm","note":")" + longBase64 + R"(","pcm":"AACAPw=="})", shortBytes},
        LongLineCase{"a long key", R"({")" + longBase64 + R"(":1,"type":"play_pcm","pcm":"AACAPw=="})", shortBytes},
        LongLineCase{"a \u0000 elsewhere", R"({"type":"play_pcm","x":"\u0000","pcm":")" + longBase64 + R"("})",
                     longSamples},
        LongLineCase{"the stand-in's text elsewhere",
                     R"({"type":"play_pcm","pcm":"\u0000","x":")" + longBase64 + R"("})", std::optional<std::string>()},
        LongLineCase{"the last of two payloads",
                     R"({"type":"play_pcm","pcm":")" + longBase64 + R"(","pcm":"AACAPw=="})", shortBytes},
        LongLineCase{"not base64", R"({"type":"play_pcm","pcm":"*)" + longBase64 + R"("})",
                     std::optional<std::string>()},
        LongLineCase{"a control character", "{\"type\":\"play_pcm\",\"pcm\":\"\x01" + longBase64 + "\"}", std::nullopt},
        LongLineCase{"unterminated", R"({"type":"play_pcm","pcm":")" + longBase64, std::nullopt},
        LongLineCase{"not closed", R"({"type":"play_pcm","pcm":")" + longBase64 + R"(")", std::nullopt}));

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
