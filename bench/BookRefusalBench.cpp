// Refusing a plain-text book of 60 MB, 48 million letters, three times the text a book may hold: the file read and
// handed to the parse entry until it refuses the book. Printed: the median time and the growth of the process's
// peak memory over the first refusal. Goal: at most 0.5 s and 100 MB.
//
//   bench_book_refusal [rounds]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.hpp"
#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Files/FileBytes.hpp"

namespace {

using namespace tolvex;

constexpr double goalMilliseconds = 500;
constexpr double goalMegabytes = 100;
constexpr std::size_t fileBytes = 60'000'000;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

// Written a megabyte at a time, so that the file's text is never held before the reading.
std::filesystem::path writtenBook() {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tolvex-refusal-" + std::to_string(::getpid()) + ".txt");
    const std::string megabyte = bench::looping("Word after word, line after line.\n", 1'000'000);
    std::ofstream out(file, std::ios::binary);
    for (std::size_t written = 0; written < fileBytes; written += megabyte.size()) out << megabyte;
    return file;
}

// Whether the book in the file was refused as too large.
bool refused(const std::filesystem::path& file) {
    try {
        BookParsers::parse(readFileBytes(file), BookFormat::txt, file.string());
    } catch (const BookParseError& error) {
        return error.kind() == BookParseError::Kind::tooLarge;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::filesystem::path file = writtenBook();
    const double before = peakMegabytes();
    std::vector<double> times;
    bool allRefused = true;
    for (int round = 0; round < rounds; ++round)
        times.push_back(bench::milliseconds([&] { allRefused = refused(file) && allRefused; }));
    const double grown = peakMegabytes() - before;
    std::filesystem::remove(file);
    if (!allRefused) {
        std::printf("the 60 MB text was not refused as too large\n");
        return 1;
    }
    const double time = bench::median(times);
    std::printf("refusing a 60 MB text: %.0f ms, peak memory %.0f MB more (goal: at most %.0f ms and %.0f MB)\n", time,
                grown, goalMilliseconds, goalMegabytes);
    return time <= goalMilliseconds && grown <= goalMegabytes ? 0 : 1;
}
