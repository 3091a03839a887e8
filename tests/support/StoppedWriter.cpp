#include "support/StoppedWriter.hpp"

#include <sys/wait.h>

#include <csignal>

#include "support/SpecialFiles.hpp"

namespace tolvex::test {

namespace fs = std::filesystem;

StoppedWriter::StoppedWriter(const fs::path& target) {
    for (int attempt = 0; attempt < 20 && pid_ < 0; ++attempt) {
        if (const auto caught = catchWriter(target, largeContents(), SIGSTOP, true)) {
            pid_ = caught->pid;
            temporary_ = caught->temporary;
        }
    }
}

StoppedWriter::~StoppedWriter() { end(); }

void StoppedWriter::end() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace tolvex::test
