// The EPUB reader through the parse entry on a book whose spine names 50,000 aliases of one member that inflates
// one byte past the member cap (the reading ends after 512 MiB of inflating, without text), against zlib's raw
// inflate of 512 MiB of the same member. Printed: the median times, their ratio and the peak resident memory.
// Goals: at most 1.5 times raw inflate, the peak at most 1 GiB.
//
//   bench_book_epub [rounds]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.hpp"
#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/BookZip.hpp"
#include "RawInflate.hpp"
#include "support/BookEPUBInput.hpp"
#include "support/ZipWriter.hpp"

namespace {

using namespace tolvex;

constexpr double ratioGoal = 1.5;
constexpr double peakGoalMb = 1024;

// Keeps a result alive so that the compiler cannot drop the work that made it.
volatile std::size_t sink;

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string book = test::epubAliasBomb();
    const std::string bomb =
        test::rawDeflate(std::string(static_cast<std::size_t>(BookZip::defaultMaxEntryBytes + 1), '\0'));
    bool refused = true;
    const auto ours = [&] {
        try {
            sink = BookParsers::parse(book, BookFormat::epub, "bomb.epub").paragraphs.size();
            refused = false;
        } catch (const BookParseError& error) {
            refused = refused && error.kind() == BookParseError::Kind::emptyText;
        }
    };
    // A buffer of its own for each read, as each member read gives bytes of its own.
    const auto direct = [&] {
        for (std::int64_t done = 0; done < BookZip::defaultMaxTotalBytes; done += BookZip::defaultMaxEntryBytes) {
            std::string output(static_cast<std::size_t>(BookZip::defaultMaxEntryBytes), '\0');
            sink = bench::rawInflate(bomb, output);
        }
    };
    const bench::Turns turns = bench::timeInTurns(rounds, std::chrono::milliseconds(0), ours, direct);
    const double ratio = bench::median(turns.ours) / bench::median(turns.direct);
    std::printf("alias bomb: parse %.1f ms, raw inflate of 512 MiB %.1f ms: %.2f (goal: at most %.1f)%s\n",
                bench::median(turns.ours), bench::median(turns.direct), ratio, ratioGoal,
                refused ? "" : "; the book was not refused as empty");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024;
    std::printf("peak resident memory %.0f MiB (goal: at most %.0f MiB)\n", peakMb, peakGoalMb);
    return refused && ratio <= ratioGoal && peakMb <= peakGoalMb ? 0 : 1;
}
