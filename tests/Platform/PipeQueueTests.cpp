#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Platform/PipeQueue.hpp"

namespace tolvex::platform {
namespace {

using namespace std::chrono_literals;

struct Pipe {
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        read = UniqueFd(fds[0]);
        write = UniqueFd(fds[1]);
    }
    UniqueFd read;
    UniqueFd write;
};

// Everything the read end gives until its end, or until nothing came for `quiet`.
std::string readAll(int fd, std::chrono::milliseconds quiet = 5s) {
    std::string all;
    char buffer[65536];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(quiet.count())) <= 0) return all;
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) return all;
        all.append(buffer, static_cast<std::size_t>(count));
    }
}

bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

// A reader that takes nothing: the queue fills the pipe, then holds what fits beside it and refuses the rest, all
// without blocking; once the reader reads, everything queued arrives whole and in order, and finish() ends it.
TEST(PipeQueue, QueuesWithoutBlockingAndRefusesWhatDoesNotFit) {
    Pipe pipe;
    auto queue = PipeQueue::start(std::move(pipe.write), 1 << 20);
    std::string sent;
    const auto began = std::chrono::steady_clock::now();
    int refused = 0;
    for (int i = 0; i < 64; ++i) {
        const std::string piece(32 * 1024, static_cast<char>('a' + i % 26));
        const auto pushed = queue->push(piece);
        if (pushed == PipeQueue::Pushed::queued) sent += piece;
        if (pushed == PipeQueue::Pushed::full) ++refused;
        if (pushed == PipeQueue::Pushed::full) std::this_thread::sleep_for(1ms);  // the pipe takes its share first
    }
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);  // blocking, it would block for ever
    EXPECT_GT(refused, 0) << "2 MB do not fit beside a full pipe in a 1 MB queue";
    EXPECT_LE(queue->waiting(), std::size_t{1} << 20);
    queue->finish();
    EXPECT_EQ(queue->push("late"), PipeQueue::Pushed::closed);
    const std::string received = readAll(pipe.read.get());
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent) << "in order and whole";
}

// A reader that has gone ends the writing quietly: no signal, what waits is dropped, later pushes are refused.
TEST(PipeQueue, EndsWhenTheReaderHasGone) {
    Pipe pipe;
    auto queue = PipeQueue::start(std::move(pipe.write), 1 << 20);
    pipe.read.reset();
    EXPECT_EQ(queue->push("hello\n"), PipeQueue::Pushed::queued);
    EXPECT_TRUE(waitUntil([&] { return queue->push("more\n") == PipeQueue::Pushed::closed; }));
    EXPECT_EQ(queue->waiting(), 0u);
}

}  // namespace
}  // namespace tolvex::platform
