#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tolvex::test {

// Leaves a Unix-domain socket's file at `path`, as a server that bound it and ended does.
void makeSocketFile(const std::filesystem::path& path);

// Runs `read` on a thread of its own and tells whether it ended within a generous limit. When it did not, the FIFO
// at `fifo` is opened for writing and closed until the read ends, so that a failing test still finishes.
bool endsPromptly(const std::function<void()>& read, const std::filesystem::path& fifo);

// Runs `write` on a thread of its own and tells whether it ended within a generous limit. When it did not, the FIFO
// at `fifo` is opened for reading and drained until the write ends, so that a failing test still finishes.
bool writeEndsPromptly(const std::function<void()>& write, const std::filesystem::path& fifo);

// Starts a process that writes `target` atomically and kills it with SIGKILL while the write is under way; answers
// the temporary file the killed writer left beside `target`, or an empty path when no try caught it mid-write.
std::filesystem::path killedWriterLeftover(const std::filesystem::path& target);

// A writer caught mid-write by catchWriter.
struct CaughtWriter {
    pid_t pid = -1;
    std::filesystem::path temporary;
};

// Starts a process that writes `bytes` to `target` atomically and sends it `signal` once its temporary file is there,
// holding some of the bytes when `written`; nothing when the write ended before it was caught.
std::optional<CaughtWriter> catchWriter(const std::filesystem::path& target, const std::string& bytes, int signal,
                                        bool written);

// 32 MB, enough that writing and syncing them takes a while; made once, before any fork, so a writer starts at once.
const std::string& largeContents();

}  // namespace tolvex::test
