#pragma once

#include <filesystem>
#include <functional>

namespace tolvex::test {

// Leaves a Unix-domain socket's file at `path`, as a server that bound it and ended does.
void makeSocketFile(const std::filesystem::path& path);

// Runs `read` on a thread of its own and tells whether it ended within a generous limit. When it did not, the FIFO
// at `fifo` is opened for writing and closed until the read ends, so that a failing test still finishes.
bool endsPromptly(const std::function<void()>& read, const std::filesystem::path& fifo);

// Starts a process that writes `target` atomically and kills it with SIGKILL while the write is under way; answers
// the temporary file the killed writer left beside `target`, or an empty path when no try caught it mid-write.
std::filesystem::path killedWriterLeftover(const std::filesystem::path& target);

}  // namespace tolvex::test
