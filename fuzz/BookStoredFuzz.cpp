// Feeds arbitrary bytes to the reader model as a stored book, bookmark and appearance followed by arguments: every
// operation on them must keep its promises, without a hang, a crash, a read out of bounds or undefined behaviour.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/BookStoredInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        tolvex::test::bookStoredInputProblem(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "book_stored: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
