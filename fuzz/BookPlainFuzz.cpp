// Feeds arbitrary bytes to the books library as a plain-text or Markdown file (the first byte chooses): every
// input must give a book of the finished shape or the refusal of an empty or oversized book, without a hang, a
// crash or a read past its input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/BookPlainInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        tolvex::test::bookPlainInputProblem(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "book_plain: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
