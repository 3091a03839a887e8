/*
 * Checks how the pieces of a body become lines: they are joined, cut at line feeds, freed of one
 * carriage return before the cut and repaired where the UTF-8 is ill-formed, while empty lines are
 * dropped. linesOf reads a scripted stream to its end; the failure tests keep the reader, to see
 * that a call after the failure answers nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Net/ByteLines.hpp"
#include "support/ByteStreams.hpp"

namespace tolvex {
namespace {

using test::Endless;
using test::Pieces;
using test::readAll;

std::vector<std::string> linesOf(std::vector<std::string> pieces) {
    ByteLines lines(std::make_unique<Pieces>(std::move(pieces)));
    return readAll(lines);
}

struct SplitCase {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
};

TEST(ByteLines, CutsLinesAsLineFeedsArrive) {
    // Only the carriage return next to the line end goes: a\r\r\n keeps one of its two. In the
    // last case \xff ends a piece but not a line, so its replacement and ok form one line.
    const SplitCase cases[] = {
        {"carriage return before CR LF stays", {"a\r\r\nb"}, {"a\r", "b"}},
        {"only line ends give nothing", {"\r\n\r\n"}, {}},
        {"last line needs no line end", {"abc"}, {"abc"}},
        {"event stream blank lines are skipped", {"data: x\n\ndata: y\r\n\r\n"}, {"data: x", "data: y"}},
        {"CR LF split across pieces", {"a\r", "\nb\n"}, {"a", "b"}},
        {"line spread over many pieces", {"da", "ta: ", "{}", "\n"}, {"data: {}"}},
        {"stray carriage return inside a line", {"a\rb\n"}, {"a\rb"}},
        {"trailing carriage return at the end", {"x\r"}, {"x"}},
        {"lone carriage return at the end", {"x\n\r"}, {"x"}},
        {"empty body", {}, {}},
        {"ill-formed UTF-8 becomes U+FFFD", {"\xff", "ok\n"}, {"\xEF\xBF\xBDok"}},
    };
    for (const auto& test : cases) EXPECT_EQ(linesOf(test.pieces), test.lines) << test.name;
}

TEST(ByteLines, KeepsAnsweringNothingAfterTheEnd) {
    ByteLines lines(std::make_unique<Pieces>(std::vector<std::string>{"a\n"}));
    EXPECT_EQ(lines.next(), "a");
    EXPECT_EQ(lines.next(), std::nullopt);
    EXPECT_EQ(lines.next(), std::nullopt);
}

// bc has no line end when the stream fails, so the failure takes its place; a normal end of the
// body would have delivered it.
TEST(ByteLines, PassesAStreamFailureOnAndDropsThePartialLine) {
    bool released = false;
    ByteLines lines(std::make_unique<Pieces>(std::vector<std::string>{"a\nbc"}, true, &released));
    EXPECT_EQ(lines.next(), "a");
    EXPECT_THROW(lines.next(), std::runtime_error);
    EXPECT_TRUE(released);
    EXPECT_EQ(lines.next(), std::nullopt);
}

// The limit counts the content without its line end, so maxLineBytes characters plus \r\n still
// pass.
TEST(ByteLines, AcceptsALineOfExactlyTheLimit) {
    const std::string longest(ByteLines::maxLineBytes, 'x');
    EXPECT_EQ(linesOf({longest + "\r\n", "next\n"}), (std::vector<std::string>{longest, "next"}));
    EXPECT_EQ(linesOf({longest.substr(0, 1000), longest.substr(1000) + "\r"}), std::vector<std::string>{longest});
}

TEST(ByteLines, FailsALineBeyondTheLimitAndLetsTheStreamGo) {
    // With \r\r\n one carriage return is taken off and the other counts, which leaves the line two
    // bytes over.
    const std::string tooLong(ByteLines::maxLineBytes + 1, 'x');
    for (const auto& pieces :
         {std::vector<std::string>{"first\n", tooLong + "\n"}, std::vector<std::string>{"first\n", tooLong},
          std::vector<std::string>{"first\n", tooLong + "\r\r\n"}}) {
        bool released = false;
        ByteLines lines(std::make_unique<Pieces>(pieces, false, &released));
        EXPECT_EQ(lines.next(), "first");
        EXPECT_THROW(lines.next(), LineTooLong);
        EXPECT_TRUE(released);
        EXPECT_EQ(lines.next(), std::nullopt);
    }
}

TEST(ByteLines, StopsAnEndlessLineInsteadOfBufferingIt) {
    ByteLines lines(std::make_unique<Endless>());
    EXPECT_THROW(lines.next(), LineTooLong);
}

}  // namespace
}  // namespace tolvex
