// The FB2 reader on a plain book of 64 MiB whose one paragraph is far past the text cap, against zlib inflating
// 512 MiB (the most a zipped book may cost): the reading must end as too large without buffering the paragraph.
// Printed: the median times, their ratio and the peak resident memory. Goals: the parse at most as long as the
// inflating, the peak at most 1 GiB.
//
//   bench_fb2_parse [rounds]
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.hpp"
#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"

namespace {

using namespace tolvex;

constexpr double goalRatio = 1.0;
constexpr double goalPeakMb = 1024;
constexpr std::size_t bookBytes = 64 << 20;
constexpr std::size_t inflatedBytes = 512 << 20;

// Keeps a result alive so that the compiler cannot drop the work that made it.
volatile std::size_t sink;

std::string oneParagraphBook() {
    std::string book = "<?xml version=\"1.0\" encoding=\"utf-8\"?><FictionBook><body><p>";
    const std::string words = "Слово за словом, и снова слово.\n";
    while (book.size() < bookBytes - 32) book += words;
    return book + "</p></body></FictionBook>";
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string book = oneParagraphBook();
    std::string packed(compressBound(book.size()), '\0');
    uLongf packedSize = packed.size();
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(book.data()),
              book.size(), Z_DEFAULT_COMPRESSION);
    packed.resize(packedSize);

    const auto ours = [&] {
        try {
            sink = BookParsers::parse(book, BookFormat::fb2, "bench.fb2").paragraphs.size();
        } catch (const BookParseError& error) {
            sink = static_cast<std::size_t>(error.kind());
        }
    };
    // A buffer of its own for each 64 MiB, as each member read of an archive gives bytes of its own.
    const auto direct = [&] {
        for (std::size_t done = 0; done < inflatedBytes; done += book.size()) {
            std::string output(book.size(), '\0');
            uLongf made = output.size();
            uncompress(reinterpret_cast<Bytef*>(output.data()), &made, reinterpret_cast<const Bytef*>(packed.data()),
                       packed.size());
            sink = made;
        }
    };
    const bench::Turns turns = bench::timeInTurns(rounds, std::chrono::milliseconds(0), ours, direct);
    const double parse = bench::median(turns.ours);
    const double inflate = bench::median(turns.direct);
    std::printf("64 MiB paragraph: parse %.1f ms, inflating 512 MiB %.1f ms: %.2f (goal: at most %.1f)\n", parse,
                inflate, parse / inflate, goalRatio);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024;
    std::printf("peak resident memory %.0f MiB (goal: at most %.0f MiB)\n", peakMb, goalPeakMb);
    return parse / inflate <= goalRatio && peakMb <= goalPeakMb ? 0 : 1;
}
