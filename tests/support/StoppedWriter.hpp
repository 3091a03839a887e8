#pragma once

#include <sys/types.h>

#include <filesystem>

namespace tolvex::test {

// A process that writes a file atomically, stopped (SIGSTOP) while its temporary file holds some of the bytes: a live
// writer for as long as this object lives, killed and reaped when it goes or at end().
class StoppedWriter {
public:
    explicit StoppedWriter(const std::filesystem::path& target);
    ~StoppedWriter();
    StoppedWriter(const StoppedWriter&) = delete;
    StoppedWriter& operator=(const StoppedWriter&) = delete;

    // The writer's temporary file; empty when no try caught the writer mid-write.
    const std::filesystem::path& temporary() const { return temporary_; }
    void end();

private:
    pid_t pid_ = -1;
    std::filesystem::path temporary_;
};

}  // namespace tolvex::test
