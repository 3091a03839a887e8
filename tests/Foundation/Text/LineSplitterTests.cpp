/*
 * Feeds text to a LineSplitter chunk by chunk and compares what each chunk gives with a table. An
 * unfinished line is carried over in the splitter, so the chunks of a case must go to one splitter
 * in order. Both suites share the case type: the first uses append(), which leaves over-long lines
 * out, the second split(), which reports them as marks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Text/LineSplitter.hpp"

namespace tolvex {
namespace {

using Lines = std::vector<std::string>;

// The lines need one entry per chunk, an empty one where the chunk completes nothing, because the
// tests index both lists with the same counter.
struct SplitCase {
    const char* what;
    std::size_t maxLine;
    std::vector<std::string> chunks;
    std::vector<Lines> lines;  // what each chunk gives
};

class LineSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, GivesTheLinesEachChunkCompletes) {
    const auto& c = GetParam();
    LineSplitter splitter(c.maxLine);
    for (std::size_t i = 0; i < c.chunks.size(); ++i)
        EXPECT_EQ(splitter.append(c.chunks[i]), c.lines[i]) << c.what << " chunk " << i;
}

// With a limit of 5, "123456" is dropped and "12345" is kept: the line feed does not count towards
// the length. A carriage return is ordinary content and stays in the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplitting,
    testing::Values(
        SplitCase{"a line across chunks", 5, {"ab", "c\nde", "f\n"}, {{}, {"abc"}, {"def"}}},
        SplitCase{"an over-long line is dropped whole", 5, {"123456\nok\n", "12345\n"}, {{"ok"}, {"12345"}}},
        SplitCase{"an over-long unterminated line is dropped up to its line feed",
                  5,
                  {"123456", "zz", "78\nok\n"},
                  {{}, {}, {"ok"}}},
        SplitCase{"an over-long line grown from small pieces", 5, {"123", "456", "7\nab\n"}, {{}, {}, {"ab"}}},
        SplitCase{"empty lines and carriage returns", 5, {"\n\n", "a\r\n"}, {{"", ""}, {"a\r"}}},
        SplitCase{"many lines in one chunk", 5, {"x\ny\nz"}, {{"x", "y"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// What split() gives for each chunk, a line dropped for its length written as "#".
class LineMarking : public testing::TestWithParam<SplitCase> {};

TEST_P(LineMarking, MarksEachDroppedLineOnceWhereItStood) {
    const auto& c = GetParam();
    LineSplitter splitter(c.maxLine);
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
        Lines pieces;
        // The mark hides the text of an over-long entry, so the cases fix only where it stands.
        for (const auto& line : splitter.split(c.chunks[i])) pieces.push_back(line.tooLong ? "#" : line.text);
        EXPECT_EQ(pieces, c.lines[i]) << c.what << " chunk " << i;
    }
}

// In the second case "123" and "456" make 6 bytes, so the mark comes with the second chunk. "78"
// and "9" belong to the same line and give no second mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineMarking,
    testing::Values(SplitCase{"a long line among short ones", 5, {"ab\n1234567\ncd\n"}, {{"ab", "#", "cd"}}},
                    SplitCase{"marked as soon as it passes the limit, and only then",
                              5,
                              {"123", "456", "78", "9\nok\n"},
                              {{}, {"#"}, {}, {"ok"}}},
                    SplitCase{"a line as long as the limit", 5, {"12345", "\n"}, {{}, {"12345"}}},
                    SplitCase{"passing the limit in the chunk that ends it", 5, {"1234", "56\nx\n"}, {{}, {"#", "x"}}},
                    SplitCase{"a long line after a complete one", 5, {"ok\n123456"}, {{"ok", "#"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace tolvex
