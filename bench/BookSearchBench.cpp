// A search over a book of 16,000,000 UTF-16 units for a word that only its last paragraph holds, in Latin, Cyrillic
// and Chinese prose (there a one-character word), against folding the whole text once with the toolkit (the least any
// search that ignores case and accents must do). Printed: the median of each and their ratio. Goal: at most twice the
// fold.
//
//   bench_book_search [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.hpp"
#include "Books/Reader/BookSearch.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Utf16.hpp"

namespace {

using namespace tolvex;

constexpr double goalRatio = 2;
constexpr std::size_t bookUnits = 16'000'000;

// Keeps a result alive so that the compiler cannot drop the work that made it.
volatile std::size_t sink;

std::vector<BookParagraph> book(const std::string& prose, const std::string& last) {
    std::vector<BookParagraph> paragraphs;
    const std::size_t units = text::utf16Length(prose);
    for (std::size_t total = 0; total + units < bookUnits; total += units)
        paragraphs.push_back({.id = std::int64_t(paragraphs.size()), .text = prose});
    paragraphs.push_back({.id = std::int64_t(paragraphs.size()), .text = last});
    return paragraphs;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const struct {
        const char* name;
        std::string prose;
        std::string last;
        std::string query;
    } kinds[]{
        {"Latin",
         "When we finally reached the old station in the rain, the last train had already left, and nobody on the "
         "platform knew when the next one would come.",
         "At the very end the Zephyrine lantern went out.", "zephyrine"},
        {"Cyrillic",
         "Когда мы наконец дошли до старой станции под дождём, последний поезд уже ушёл, и никто на платформе не "
         "знал, когда придёт следующий.",
         "В самом конце погас Ёлочный фонарь.", "елочный"},
        {"Chinese", "我们终于在雨中到达了老车站，最后一班火车已经开走了，站台上没有人知道下一班什么时候来。",
         "最后那盏龙灯熄灭了。", "龙"},
    };
    bool met = true;
    for (const auto& kind : kinds) {
        const std::vector<BookParagraph> paragraphs = book(kind.prose, kind.last);
        std::string whole;
        for (const auto& paragraph : paragraphs) whole += paragraph.text + "\n";
        std::vector<double> searches, folds;
        for (int round = 0; round < rounds; ++round) {
            searches.push_back(bench::milliseconds(
                [&] { sink = BookSearch::find(kind.query, paragraphs, BookSearch::limit).hits.size(); }));
            folds.push_back(bench::milliseconds([&] { sink = text::folded(whole).size(); }));
        }
        if (BookSearch::find(kind.query, paragraphs, BookSearch::limit).hits.size() != 1) {
            std::printf("%s: the word was not found once\n", kind.name);
            return 1;
        }
        const double search = bench::median(searches), fold = bench::median(folds);
        std::printf("%-8s search %.0f ms, one fold %.0f ms: ratio %.2f (goal: at most %.1f)\n", kind.name, search, fold,
                    search / fold, goalRatio);
        met = met && search / fold <= goalRatio;
    }
    return met ? 0 : 1;
}
