// Feeds arbitrary bytes to the FB2 reader, plain or as the member of an archive (the first byte chooses): every
// input must give a finished book or one of the reader's errors, and a cover within its cap, without a hang, a
// crash or a read past its input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/BookFB2Input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        tolvex::test::bookFB2InputProblem(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "book_fb2: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
