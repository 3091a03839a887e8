#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books/BookLanguage.hpp"
#include "Text/Graphemes.hpp"
#include "support/FakeLanguageRecognizer.hpp"

namespace tolvex {
namespace {

using test::FakeLanguageRecognizer;
using Hypotheses = FakeLanguageRecognizer::Hypotheses;

std::string detected(const std::string& sample, const Hypotheses& hypotheses, std::string_view declared = "") {
    const FakeLanguageRecognizer recognizer({{sample, hypotheses}});
    return BookLanguage::detect(sample, declared, recognizer);
}

std::string padded(std::string text, std::size_t characters) {
    while (text::graphemeCount(text) < characters) text += "a";
    return text;
}

TEST(BookLanguage, NormalizesCodes) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {" RU ", "ru"},  {"zh-Hant-TW", "zh"}, {"und", ""},   {"mul", ""}, {"-x", "x"}, {"kaz", "ka"},
        {"en_GB", "en"}, {"pt-BR", "pt"},      {"rus", "ru"}, {"", ""},    {"--_", ""}, {"ZH_cn", "zh"},
    };
    for (const auto& [identifier, code] : cases) EXPECT_EQ(BookLanguage::normalizeCode(identifier), code) << identifier;
    EXPECT_EQ(BookLanguage::supportedCodes().size(), 38U);
}

TEST(BookLanguage, Rules) {
    const std::string russian = padded("Съешь ещё этих мягких булок, да выпей чаю. ", 150);
    const std::string withYi = russian + "ї";
    const std::string neutral = padded("Plain letters ", 150);
    const std::string short99 = padded("Short ", 99);
    const std::string short100 = padded("Short ", 100);
    struct Case {
        const char* what;
        std::string sample;
        Hypotheses hypotheses;
        std::string declared;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Ukrainian is dropped for Russian letters", russian, {{"uk", 0.8}, {"ru", 0.15}}, "", ""},
        {"a Ukrainian letter keeps it", withYi, {{"uk", 0.8}, {"ru", 0.15}}, "", "uk"},
        {"Kazakh without its letters is dropped", neutral, {{"kk", 0.9}}, "", ""},
        {"Kazakh with its letters", neutral + "ә", {{"kk", 0.9}}, "", "kk"},
        {"declared and backed", neutral, {{"fr", 0.6}, {"en", 0.3}}, "en-GB", "en"},
        {"declared too weakly, long", short100, {{"fr", 0.6}, {"en", 0.2}}, "en-GB", ""},
        {"declared too weakly, short", short99, {{"fr", 0.6}, {"en", 0.2}}, "en-GB", "en"},
        {"a language outside the set is not declared", short99, {}, "la", ""},
        {"a clear winner beats an unbacked declaration", neutral, {{"de", 0.9}}, "fr", "de"},
        {"0.72 wins", neutral, {{"de", 0.72}}, "", "de"},
        {"0.71 does not", neutral, {{"de", 0.71}}, "", ""},
        {"a lead of 0.15 is needed", neutral, {{"de", 0.8}, {"nl", 0.7}}, "", ""},
        {"an unsupported code is dropped, then the winner leads", neutral, {{"de", 0.8}, {"xx", 0.7}}, "", "de"},
        {"tags are normalised", neutral, {{"zh-Hant", 0.9}}, "", "zh"},
        {"of six hypotheses five count",
         neutral,
         {{"de", 0.1}, {"nl", 0.1}, {"fr", 0.1}, {"es", 0.1}, {"it", 0.1}, {"en", 0.9}},
         "",
         ""},
        {"the fifth counts", neutral, {{"de", 0.1}, {"nl", 0.1}, {"fr", 0.1}, {"es", 0.1}, {"en", 0.9}}, "", "en"},
        {"no hypotheses, short, declared", short99, {}, "RU", "ru"},
        {"no hypotheses, long", neutral, {}, "ru", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(detected(c.sample, c.hypotheses, c.declared), c.expected) << c.what;
}

std::vector<BookParagraph> paragraphsOf(std::size_t count, const std::function<std::string(std::size_t)>& text,
                                        bool headings = false) {
    std::vector<BookParagraph> paragraphs;
    for (std::size_t at = 0; at < count; ++at)
        paragraphs.push_back({static_cast<std::int64_t>(at), 0, text(at), headings, false});
    return paragraphs;
}

TEST(BookLanguage, Samples) {
    EXPECT_EQ(BookLanguage::sample({}, 0), "");
    const auto numbered = [](std::size_t at) { return "p" + std::to_string(at); };
    std::string expected;
    for (std::size_t at = 0; at < 100; ++at) expected += (at ? " p" : "p") + std::to_string(at);
    for (std::size_t at = 25; at < 100; ++at) expected += " p" + std::to_string(at);
    EXPECT_EQ(BookLanguage::sample(paragraphsOf(100, numbered), 0), expected);
    // Fewer than 40 from the start: the second pass steps 10 on.
    EXPECT_EQ(BookLanguage::sample(paragraphsOf(30, numbered), 2).substr(0, 3), "p2 ");
    EXPECT_EQ(BookLanguage::sample(paragraphsOf(30, numbered), 0), [&] {
        std::string text;
        for (std::size_t at = 0; at < 30; ++at) text += (at ? " p" : "p") + std::to_string(at);
        for (std::size_t at = 10; at < 30; ++at) text += " p" + std::to_string(at);
        return text;
    }());
    // Only headings: the first ten paragraphs, headings and all.
    EXPECT_EQ(BookLanguage::sample(paragraphsOf(12, numbered, true), 5), "p0 p1 p2 p3 p4 p5 p6 p7 p8 p9");
    // The first pass stops past 2,499 characters, the whole sample at 6,000.
    const std::vector<BookParagraph> big = paragraphsOf(10, [](std::size_t) { return std::string(1000, 'w'); });
    EXPECT_EQ(BookLanguage::sample(big, 0),
              std::string(1000, 'w') + " " + std::string(1000, 'w') + " " + std::string(1000, 'w'));
    const std::vector<BookParagraph> huge = paragraphsOf(1, [](std::size_t) {
        std::string text;
        for (int at = 0; at < 9000; ++at) text += "ж";
        return text;
    });
    EXPECT_EQ(text::graphemeCount(BookLanguage::sample(huge, 0)), 6000U);
}

TEST(BookLanguage, ReadsRussianAndUkrainianWithTheRealRecognizer) {
    const std::string russian =
        "Все счастливые семьи похожи друг на друга, каждая несчастливая семья несчастлива по-своему. Всё смешалось "
        "в доме Облонских. Жена узнала, что муж был в связи с бывшею в их доме француженкою-гувернанткой, и "
        "объявила мужу, что не может жить с ним в одном доме.";
    const std::string ukrainian =
        "Реве та стогне Дніпр широкий, сердитий вітер завива, додолу верби гне високі, горами хвилю підійма. І "
        "блідий місяць на ту пору із хмари де-де виглядав, неначе човен в синім морі, то виринав, то потопав.";
    EXPECT_EQ(BookLanguage::detect(russian, ""), "ru");
    EXPECT_EQ(BookLanguage::detect(ukrainian, ""), "uk");
    EXPECT_EQ(BookLanguage::detect(ukrainian, "ru"), "uk");
}

}  // namespace
}  // namespace tolvex
