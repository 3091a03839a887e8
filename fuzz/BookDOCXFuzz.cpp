// Feeds arbitrary bytes to the DOCX reader through the parse entry, as an archive or (odd first byte) as the main
// document and core properties stored from pieces of the input: every input gives a finished book or is refused,
// without a hang, a crash or a read past its input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/BookDOCXInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        tolvex::test::bookDOCXInputProblem(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "book_docx: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
