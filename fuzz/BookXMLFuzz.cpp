// Feeds arbitrary bytes to the XML preparation of book documents: the entity guard must never pass a document in
// which the reader meets an entity declaration, a rewritten document must be UTF-8 declaring so, and nothing may
// hang, crash or read past its input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/BookXMLInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        tolvex::test::bookXMLInputProblem(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "book_xml: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
