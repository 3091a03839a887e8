#include <gtest/gtest.h>

#include <string>

#include "Command.hpp"

namespace tolvex::fieldwatch {
namespace {

// "héllo 😀" as UTF-8, in base64.
constexpr char helloBase64[] = "aMOpbGxvIPCfmIA=";
constexpr char hello[] = "h\xC3\xA9llo \xF0\x9F\x98\x80";

std::string describe(const std::optional<Command>& command) {
    if (!command) return "ignored";
    return std::visit(
        [](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, StateCommand>) {
                return "state " + std::to_string(c.ghostVisible) + std::to_string(c.cardVisible);
            } else if constexpr (std::is_same_v<T, AutoCommand>) {
                return "auto " + std::to_string(c.automatic);
            } else if constexpr (std::is_same_v<T, TypeCommand>) {
                return "type " + std::to_string(c.deleteCount) + " [" + c.text + "]";
            } else if constexpr (std::is_same_v<T, ReplaceRangeCommand>) {
                return "replace " + std::to_string(c.start) + " " + std::to_string(c.length) + " " +
                       std::to_string(c.deleteCount) + " " + std::to_string(c.caret) + " [" + c.text + "]";
            } else if constexpr (std::is_same_v<T, InspectCommand>) {
                return "inspect [" + c.requestId + "]";
            } else {
                return "quit";
            }
        },
        *command);
}

struct LineCase {
    std::string line;
    std::string effect;
};

class CommandTable : public testing::TestWithParam<LineCase> {};

TEST_P(CommandTable, EachLineHasExactlyItsEffect) {
    EXPECT_EQ(describe(parseCommand(GetParam().line)), GetParam().effect) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandTable,
    testing::Values(LineCase{"STATE:1:0", "state 10"}, LineCase{"STATE:0:1", "state 01"},
                    LineCase{"STATE:1:1\n", "state 11"},
                    LineCase{"STATE:1", "state 10"},  // a single number is the ghost; the card reads as 0
                    LineCase{"STATE:", "state 00"}, LineCase{"STATE:x:1", "state 00"},
                    LineCase{"STATE:-3:2", "state 11"}, LineCase{"AUTO:1", "auto 1"}, LineCase{"AUTO:0", "auto 0"},
                    LineCase{"AUTO:yes", "auto 0"}, LineCase{"AUTO:7", "auto 1"},
                    LineCase{std::string("TYPE:2:") + helloBase64, std::string("type 2 [") + hello + "]"},
                    LineCase{"TYPE:0:", "type 0 []"}, LineCase{"TYPE:3", "ignored"},  // without the second colon
                    LineCase{"TYPE::YQ==", "type 0 [a]"}, LineCase{"TYPE:x:YQ==", "type 0 [a]"},
                    LineCase{"TYPE:1:YQ", "type 1 []"},         // unpadded base64 does not decode
                    LineCase{"TYPE:1:Y Q==", "type 1 []"},      // nor does anything outside the alphabet
                    LineCase{"TYPE:1:/w==", "type 1 []"},       // a lone 0xFF byte is not UTF-8
                    LineCase{"TYPE:1:7aCA", "type 1 []"},       // nor is an encoded surrogate
                    LineCase{"TYPE:1:YQ==\r\n", "type 1 [a]"},  // the line ends at its carriage return
                    LineCase{"TYPE:0:YQ==:YQ==", "type 0 []"},  // everything after the first colon is the text
                    LineCase{"REPLACE_RANGE:4:5:0:9:YQ==", "replace 4 5 0 9 [a]"},
                    LineCase{"REPLACE_RANGE:-1:0:-1:-1:", "replace -1 0 -1 -1 []"},
                    LineCase{"REPLACE_RANGE:4:5:0:YQ==", "ignored"},  // only three numbers followed by colons
                    LineCase{"REPLACE_RANGE:4:5x:0:9:YQ==", "ignored"}, LineCase{"REPLACE_RANGE:", "ignored"},
                    LineCase{"INSPECT:abc", "inspect [abc]"}, LineCase{"INSPECT:", "inspect []"},
                    LineCase{"INSPECT:a:b c\n", "inspect [a:b c]"}, LineCase{"INSPECT:\xFF\xFE", "inspect []"},
                    LineCase{"QUIT", "quit"}, LineCase{"QUITTING now", "quit"}, LineCase{"quit", "ignored"},
                    LineCase{"", "ignored"}, LineCase{"HELLO", "ignored"}, LineCase{" STATE:1:1", "ignored"},
                    LineCase{"\nSTATE:1:1", "ignored"}),
    [](const auto& info) { return "line" + std::to_string(info.index); });

TEST(Base64Text, DecodesStrictlyPaddedStandardBase64OfUtf8) {
    EXPECT_EQ(decodeBase64Text(helloBase64), hello);
    EXPECT_EQ(decodeBase64Text(""), "");
    EXPECT_EQ(decodeBase64Text("YWJj"), "abc");
    EXPECT_EQ(decodeBase64Text("YWI="), "ab");
    EXPECT_EQ(decodeBase64Text("YW=j"), "");  // padding only at the end
    EXPECT_EQ(decodeBase64Text("YQ==\n"), "");
    EXPECT_EQ(decodeBase64Text("Y-_="), "");  // the URL alphabet is not standard
}

}  // namespace
}  // namespace tolvex::fieldwatch
