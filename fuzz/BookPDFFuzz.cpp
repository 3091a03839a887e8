// Feeds pages, an outline and titles cut from arbitrary bytes to the PDF text reader: every input is refused or
// gives a book that the finishing step makes whole, without a hang, a crash or a read past its input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/BookPDFInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        tolvex::test::bookPDFInputProblem(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "book_pdf: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
