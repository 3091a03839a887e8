#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "Text/LineReader.hpp"

namespace tolvex {
namespace {

// Everything a reader gives over a pipe fed with `pieces`, one write each, then closed; a mark written as "#".
std::vector<std::string> readAll(const std::vector<std::string>& pieces, std::size_t maxLine) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        for (const auto& piece : pieces) EXPECT_EQ(::write(fds[1], piece.data(), piece.size()), ssize_t(piece.size()));
        ::close(fds[1]);
    });
    std::vector<std::string> read;
    LineReader reader(fds[0], maxLine);
    while (const auto line = reader.next()) read.push_back(line->tooLong ? "#" : line->text);
    EXPECT_EQ(reader.next(), std::nullopt);  // and stays ended
    writer.join();
    ::close(fds[0]);
    return read;
}

TEST(LineReader, GivesLinesAndMarksInOrderUntilTheInputEnds) {
    const std::string longLine(200'000, 'x');  // more than one block
    EXPECT_EQ(readAll({"one\ntw", "o\n\n", longLine, "\nthree\r\nunfinished"}, 100'000),
              (std::vector<std::string>{"one", "two", "", "#", "three\r"}));
    EXPECT_EQ(readAll({longLine + "\nlast\n"}, 200'000), (std::vector<std::string>{longLine, "last"}));
}

}  // namespace
}  // namespace tolvex
