#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "outsound/CommandReader.hpp"

namespace tolvex::outsound {
namespace {

// Runs the reader over a pipe fed with `pieces`, one write each, then closed; answers what it handed on.
std::vector<Command> readFrom(const std::vector<std::string>& pieces) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::vector<Command> commands;
    std::thread reader([&] { readCommands(fds[0], [&](Command command) { commands.push_back(std::move(command)); }); });
    for (const auto& piece : pieces) EXPECT_EQ(::write(fds[1], piece.data(), piece.size()), ssize_t(piece.size()));
    ::close(fds[1]);
    reader.join();  // returns at the end of its input
    ::close(fds[0]);
    return commands;
}

TEST(CommandReader, HandsOnCommandsInOrderWhateverTheLineEndsAndPieces) {
    const auto commands = readFrom({"{\"type\":\"stop_speak\"}\r\n\n{\"type\":\"du", "ck\",\"enabled\":true}\n",
                                    "not json\n\r\n{\"type\":\"play_pcm\",\"pcm\":\"AAAAAA==\"}\n"});
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<StopCommand>(commands[0]));
    EXPECT_TRUE(std::get<DuckCommand>(commands[1]).enabled);
    EXPECT_EQ(std::get<PlayCommand>(commands[2]).bytes, std::string(4, '\0'));
}

TEST(CommandReader, DropsAnUnfinishedLastLine) {
    const auto commands = readFrom({"{\"type\":\"stop_speak\"}\n{\"type\":\"stop_speak\"}"});
    EXPECT_EQ(commands.size(), 1u);
}

}  // namespace
}  // namespace tolvex::outsound
