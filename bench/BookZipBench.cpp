// The book archive reader against zlib's raw inflate of the same bytes: the live manual's English EPUB read whole,
// and 50,000 names of one member that inflates one byte past the member cap read to the end (which stops after
// 512 MiB of inflating). Printed: the median times, their ratios and the peak resident memory. Goals: the EPUB at
// most 1.1 times raw inflate, the aliases at most 1.5 times raw inflate of 512 MiB, the peak at most twice the
// archive plus three member caps.
//
//   bench_book_zip [rounds]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.hpp"
#include "Books/Formats/BookZip.hpp"
#include "RawInflate.hpp"
#include "support/TestPaths.hpp"
#include "support/ZipWriter.hpp"

namespace {

using namespace tolvex;

constexpr double epubGoal = 1.1;
constexpr double aliasGoal = 1.5;

// Keeps a result alive so that the compiler cannot drop the work that made it.
volatile std::size_t sink;

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int byte = width - 1; byte >= 0; --byte)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(byte)]);
    return value;
}

// A member's data in the archive, found through its local header.
std::string_view memberData(const std::string& archive, const BookZip::Entry& entry) {
    const auto local = static_cast<std::size_t>(entry.localHeaderOffset);
    const std::size_t start = local + 30 + littleEndian(archive, local + 26, 2) + littleEndian(archive, local + 28, 2);
    return std::string_view(archive).substr(start, static_cast<std::size_t>(entry.compressedSize));
}

double ratioOf(const bench::Turns& turns, const char* name, double goal) {
    const double ours = bench::median(turns.ours);
    const double direct = bench::median(turns.direct);
    std::printf("%-8s BookZip %.1f ms, raw inflate %.1f ms: %.2f (goal: at most %.1f)\n", name, ours, direct,
                ours / direct, goal);
    return ours / direct;
}

bool epubMeetsItsGoal(int rounds) {
    const std::string archive =
        test::readFile(test::corpusFile("live-manual-epub", "usr/share/doc/live-manual/epub/live-manual.en.epub"));
    const BookZip index(archive);
    const auto ours = [&] {
        BookZip zip(archive);
        for (const std::string& path : zip.allPaths()) sink = zip.data(path)->size();
    };
    const auto direct = [&] {
        for (const std::string& path : index.allPaths()) {
            const BookZip::Entry& entry = index.entriesByPath().at(path);
            const std::string_view data = memberData(archive, entry);
            std::string output(static_cast<std::size_t>(entry.uncompressedSize), '\0');
            sink = entry.method == 8 ? bench::rawInflate(data, output) : std::string(data).size();
        }
    };
    // A thousand reads per timing: one read of the whole book takes about a millisecond.
    const auto repeated = [](const std::function<void()>& work) {
        return [work] {
            for (int time = 0; time < 1000; ++time) work();
        };
    };
    return ratioOf(bench::timeInTurns(rounds, std::chrono::milliseconds(0), repeated(ours), repeated(direct)), "EPUB",
                   epubGoal) <= epubGoal;
}

std::string aliasBomb() {
    test::ZipArchive archive{.members = {test::deflatedMember(
                                 "0", std::string(static_cast<std::size_t>(BookZip::defaultMaxEntryBytes + 1), '\0'))}};
    const test::ZipMember bomb = archive.members.front();
    for (std::int64_t index = 1; index < BookZip::maxEntries; ++index) {
        archive.members.push_back(test::ZipMember{.name = std::to_string(index),
                                                  .method = 8,
                                                  .compressedSize = static_cast<std::uint32_t>(bomb.data.size()),
                                                  .uncompressedSize = bomb.uncompressedSize,
                                                  .localHeaderOffset = 0,
                                                  .writeLocal = false});
    }
    return archive.bytes();
}

bool aliasesMeetTheirGoal(int rounds) {
    const std::string archive = aliasBomb();
    const BookZip index(archive);
    const std::string_view bomb = memberData(archive, index.entriesByPath().at("0"));
    const auto ours = [&] {
        BookZip zip(archive);
        for (const std::string& path : zip.allPaths()) sink = zip.data(path).has_value();
    };
    // A buffer of its own for each read, as each member read gives bytes of its own.
    const auto direct = [&] {
        for (std::int64_t done = 0; done < BookZip::defaultMaxTotalBytes; done += BookZip::defaultMaxEntryBytes) {
            std::string output(static_cast<std::size_t>(BookZip::defaultMaxEntryBytes), '\0');
            sink = bench::rawInflate(bomb, output);
        }
    };
    const bool fast = ratioOf(bench::timeInTurns(rounds, std::chrono::milliseconds(0), ours, direct), "aliases",
                              aliasGoal) <= aliasGoal;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024;
    const double goalMb = (2.0 * static_cast<double>(archive.size()) + 3.0 * BookZip::defaultMaxEntryBytes) / (1 << 20);
    std::printf("peak resident memory %.0f MiB (goal: at most %.0f MiB)\n", peakMb, goalMb);
    return fast && peakMb <= goalMb;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bool aliases = aliasesMeetTheirGoal(rounds);
    const bool epub = epubMeetsItsGoal(rounds);
    return aliases && epub ? 0 : 1;
}
