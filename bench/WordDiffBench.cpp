// The word diff of a long text against its correction, as the correction page and the grammar card draw it: 10 kB
// and 100 kB of sentences corrected at both ends, corrected every 60 words (a text with words that occur once, and
// one of two words only), against a text that shares nothing, and against one that shares only white space and
// marks (the slowest: the work budget runs out). Printed: the median time of each, and of the same text against
// itself (reading the tokens, the part that grows with the text whatever the diff does).
//
//   bench_word_diff [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.hpp"
#include "TextEngine/WordDiff.hpp"

namespace {

using namespace tolvex;

// Sentences of 6 to 14 words, every word followed by `misspelt` once every `every` words (0: never); with
// `numbered`, each sentence starts with its number.
std::string sentences(const std::vector<std::string>& words, std::size_t bytes, bool numbered, int every = 0,
                      const std::string& misspelt = "") {
    std::mt19937 random(7);
    std::string text;
    for (int sentence = 0, word = 0; text.size() < bytes; ++sentence) {
        if (sentence > 0) text += sentence % 6 == 0 ? "\n\n" : " ";
        const auto length = 6 + random() % 9;
        for (unsigned k = 0; k < length; ++k, ++word) {
            if (k > 0) text += ' ';
            text += numbered && k == 0 ? std::to_string(sentence) : words[random() % words.size()];
            if (every > 0 && word % every == every - 1) text += misspelt;
        }
        text += '.';
    }
    return text;
}

const std::vector<std::string> latin{"the",  "river",  "old",   "station", "rain",   "train",  "nobody", "platform",
                                     "knew", "when",   "next",  "would",   "come",   "we",     "walked", "along",
                                     "mill", "bridge", "light", "quiet",   "street", "window", "letter", "friend"};
const std::vector<std::string> cyrillic{"река", "старый", "вокзал", "дождь", "поезд", "никто", "мост", "вечер"};
const std::vector<std::string> cjk{"我们", "火车", "下雨", "车站", "朋友", "早上", "咖啡", "桌子"};
const std::vector<std::string> twoWords{"a", "b"};

// The same without a character of the Latin ones: no spaces, no paragraph breaks, full stops of its own.
std::string cjkSentences(std::size_t bytes) {
    std::string text;
    for (const char c : sentences(cjk, bytes, false)) {
        if (c == '.')
            text += "。";
        else if (c != ' ' && c != '\n')
            text += c;
    }
    return text;
}

// Keeps a result alive so that the compiler cannot drop the work that made it.
volatile std::size_t sink;

double medianMs(const std::string& original, const std::string& corrected, int rounds) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        sink = diffTokens("a", "b").size();  // the last pair is remembered: forget it
        times.push_back(bench::milliseconds([&] { sink = diffTokens(original, corrected).size(); }));
    }
    return bench::median(times);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const std::size_t bytes : {10'000, 100'000}) {
        const std::string prose = sentences(latin, bytes, false);
        const std::string numbered = sentences(latin, bytes, true);
        const std::string pairs = sentences(twoWords, bytes, false);
        const std::vector<std::pair<const char*, std::pair<std::string, std::string>>> kinds{
            {"same text", {prose, prose}},
            {"both ends", {"Teh " + prose + " ende", "The " + prose + " end"}},
            {"throughout", {sentences(latin, bytes, true, 60, "x"), numbered}},
            {"two words throughout", {sentences(twoWords, bytes, false, 60, "x"), pairs}},
            {"nothing shared", {prose, cjkSentences(bytes)}},
            {"only spaces shared", {prose, sentences(cyrillic, bytes, false)}},
        };
        for (const auto& [name, texts] : kinds)
            std::printf("%-20s %7zu bytes: %8.2f ms\n", name, bytes, medianMs(texts.first, texts.second, rounds));
    }
    return 0;
}
