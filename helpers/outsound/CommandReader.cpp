#include "outsound/CommandReader.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "Text/LineSplitter.hpp"

namespace tolvex::outsound {

namespace {

constexpr std::size_t blockSize = 65'536;

}  // namespace

void readCommands(int fd, const std::function<void(Command)>& handle) {
    LineSplitter splitter(longestCommandLine);
    std::vector<char> block(blockSize);
    for (;;) {
        const ssize_t count = ::read(fd, block.data(), block.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        for (auto& line : splitter.append({block.data(), static_cast<std::size_t>(count)})) {
            if (line.empty()) continue;
            if (line.back() == '\r') line.pop_back();
            if (auto command = parseCommand(line)) handle(std::move(*command));
        }
    }
}

}  // namespace tolvex::outsound
