// tolvex_test_recorder: records a sweep through the segmented audio writer, as the interpreter does.
//
//   tolvex_test_recorder FIRST.m4a SECONDS [--hold READY]
//
// Writes SECONDS of test::sweep at 16 kHz and 32 kbit/s in blocks of a tenth of a second into parts of the default
// length, beginning with FIRST.m4a. Without --hold it then closes the writer and exits 0; with it, it creates the
// file READY and waits, the part still open, until a signal ends it.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>

#include "Storage/SegmentedAudioWriter.hpp"
#include "support/Sweep.hpp"

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--hold")) {
        std::fprintf(stderr, "usage: tolvex_test_recorder FIRST.m4a SECONDS [--hold READY]\n");
        return 64;
    }
    constexpr double rate = 16'000;
    const auto samples = tolvex::test::sweep(static_cast<std::size_t>(std::atof(argv[2]) * rate), rate);
    tolvex::SegmentedAudioWriter writer(argv[1], rate, 32'000);
    const std::span<const float> all(samples);
    for (std::size_t at = 0; at < all.size(); at += 1'600) {
        writer.write(all.subspan(at, std::min<std::size_t>(1'600, all.size() - at)));
    }
    if (argc == 3) return 0;
    std::ofstream(argv[4]) << "ready\n";
    for (;;) pause();
}
