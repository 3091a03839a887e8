// Feeds arbitrary bytes to the book archive reader (the first byte chooses small or default caps): every input
// must open or be refused, and every read must stay within the caps, without a hang, a crash or a read past its
// input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/BookZipInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        tolvex::test::bookZipInputProblem(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "book_zip: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
