// Feeds arbitrary bytes to the EPUB reader: as the archive itself (even first byte), or as the pieces of an EPUB of
// stored members it assembles (odd first byte), so that mutations reach the package, the tables of contents and
// the chapters' markup. Every input must give a book of the finished shape or one of the readers' errors, without
// a hang, a crash or a read past its input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/BookEPUBInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        tolvex::test::bookEPUBInputProblem(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "book_epub: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
