// The parse entry reading plain-text and Markdown books of 100 kB, 1 MB and 10 MB: prose in paragraphs, one line
// per paragraph without blank lines, Cyrillic in windows-1251, and Markdown full of links, images and bracket runs.
// Printed: the median time per MB of each. Goal: the 10 MB book at most twice the time per MB of the 100 kB one,
// that is, work linear in the file. Then a 60 MB Markdown file of lone "#" lines, read or refused through the entry,
// goal: under 3 s; and a 20 MB one of "# a" lines, each a heading with text, with the chapters it gives, against a
// plain text of as many one-letter paragraphs (goal: at most twice its time).
//
//   bench_book_parse [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.hpp"
#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"

namespace {

using namespace tolvex;

constexpr double goalRatio = 2;
constexpr double goalHashLinesMs = 3000;
constexpr std::size_t hashLinesBytes = 60'000'000;
constexpr std::size_t headingLinesBytes = 20'000'000;

// Keeps a result alive so that the compiler cannot drop the work that made it.
volatile std::size_t sink;

double msPerMb(const std::string& bytes, BookFormat format, int rounds) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round)
        times.push_back(
            bench::milliseconds([&] { sink = BookParsers::parse(bytes, format, "bench.txt").paragraphs.size(); }));
    return bench::median(times) / (static_cast<double>(bytes.size()) / 1'000'000);
}

// The median time of the entry over a file made of one line repeated, and the chapters of its book (0
// when the entry refuses it). Lone "#" lines are headings without text: nothing to keep, so the entry refuses the
// file as empty, after reading every line.
double lineRunMs(std::string_view line, std::size_t size, BookFormat format, int rounds, std::size_t& chapters) {
    const std::string bytes = bench::looping(std::string(line), size);
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round)
        times.push_back(bench::milliseconds([&] {
            try {
                chapters = BookParsers::parse(bytes, format, "bench.md").chapters.size();
            } catch (const BookParseError&) {
                chapters = 0;
            }
        }));
    return bench::median(times);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string prose =
        "When we finally reached the old station in the rain, the last train had already left, and nobody on the "
        "platform knew when the next one would come.";
    const struct {
        const char* name;
        BookFormat format;
        std::string piece;
    } kinds[]{
        {"paragraphs", BookFormat::txt, "Chapter 7\n\n" + prose + "\n\n" + prose + " " + prose + "\n\n"},
        {"one line each", BookFormat::txt, prose + " " + prose + "\n"},
        {"windows-1251", BookFormat::txt,
         "\xC3\xEB\xE0\xE2\xE0 1\n\n\xCA\xEE\xF8\xEA\xE0 \xE8 \xEF\xE5\xF1 \xE6\xE8\xEB\xE8 \xE2\xEC\xE5\xF1\xF2\xE5."
         "\n\n"},
        {"markdown", BookFormat::md,
         "## Part\n\nSee [the site](http://x) and ![pic](a.png) with **bold** [[[ ![ [x]( \n\n"},
    };
    bool met = true;
    for (const auto& kind : kinds) {
        std::vector<double> perMb;
        for (const std::size_t bytes : {100'000, 1'000'000, 10'000'000}) {
            perMb.push_back(msPerMb(bench::looping(kind.piece, bytes), kind.format, rounds));
            std::printf("%-14s %9zu bytes: %.1f ms per MB\n", kind.name, bytes, perMb.back());
        }
        const double ratio = perMb.back() / perMb.front();
        std::printf("%-14s 10 MB against 100 kB per MB: %.2f (goal: at most %.1f)\n", kind.name, ratio, goalRatio);
        met = met && ratio <= goalRatio;
    }
    std::size_t chapters = 0;
    const double hashLines = lineRunMs("#\n", hashLinesBytes, BookFormat::md, rounds, chapters);
    std::printf("markdown of lone \"#\" lines, 60 MB: %.0f ms (goal: under %.0f)\n", hashLines, goalHashLinesMs);
    const double headingLines = lineRunMs("# a\n", headingLinesBytes, BookFormat::md, rounds, chapters);
    std::printf("markdown of \"# a\" lines, 20 MB: %.0f ms, %zu chapters\n", headingLines, chapters);
    const double letters = lineRunMs("a\n\n", headingLinesBytes * 3 / 4, BookFormat::txt, rounds, chapters);
    std::printf("plain text of as many one-letter paragraphs: %.0f ms; ratio %.2f (goal: at most %.1f)\n", letters,
                headingLines / letters, goalRatio);
    met = met && hashLines < goalHashLinesMs && headingLines <= goalRatio * letters;
    return met ? 0 : 1;
}
