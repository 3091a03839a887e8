#include "Output.hpp"

#include <cstdio>
#include <mutex>

namespace tolvex::fieldwatch {

void Output::line(std::string_view text) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace tolvex::fieldwatch
