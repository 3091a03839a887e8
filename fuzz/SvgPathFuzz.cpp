// Feeds arbitrary bytes to the path reader: it must neither hang, crash nor read past its input, and an arc never
// adds more than four curves.
//   svgpath --write-seeds DIR   writes the icon texts and the reader's awkward cases to DIR, then exits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "Kit/A/AIcons.hpp"
#include "Kit/Style/SVGPathShape.hpp"

namespace {

const char* const awkward[] = {
    "M4 20h4L19 9l-4-4L4 16z l1 1",
    "3 4 5 6",
    "m1 1 2 2",
    "M5 12h.01",
    "M9 6a3 3 0 0 1 6 0",
    "M0 0A0 5 0 0 1 10 0",
    "M3 3A5 5 0 0 1 3 3L4 4",
    "M0 0A1 1 0 0 1 10 0",
    "M0 0S10 10 20 0",
    "M0 0Q1 1 2 2L5 5",
    "M1.5.5",
    "M-1-2",
    "M10-5",
    "M1e-5 2",
    "M1E5 2",
    "M1\t2 3 4",
    "M1 2L3 4Z5 6L7 8",
    "M10",
    "A1 1 0 0 1",
    "M1 1L1e999 5",
    "M0 0A1e999 1 0 0 1 10 0",
    "M0 0A5 5 1e999 0 1 10 0",
};

void writeSeeds(const std::string& folder) {
    int number = 0;
    const auto write = [&](std::string_view text) {
        std::ofstream(folder + "/seed-" + std::to_string(number++), std::ios::binary) << text;
    };
    for (const auto& [name, path] : tolvex::AIcons::paths()) write(path);
    for (const char* text : awkward) write(text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (*argc == 3 && std::string_view((*argv)[1]) == "--write-seeds") {
        writeSeeds((*argv)[2]);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto path = tolvex::SVGPathShape::parse(text);
    // An arc reads seven numbers, so it takes at least seven bytes; a C or S curve takes at least four for one curve.
    int curves = 0;
    for (int i = 0; i < path.elementCount(); ++i) curves += path.elementAt(i).isCurveTo();
    if (curves > 4 * (int(size) / 7 + 1)) std::abort();
    return 0;
}
