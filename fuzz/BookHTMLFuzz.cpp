// Feeds arbitrary bytes to markup to text: the tokens must be those of the plain scanning rules, every operation
// must end, and nothing may crash or read past its input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/BookHTMLInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        tolvex::test::bookHTMLInputProblem(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "book_html: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
