#include <gtest/gtest.h>

#include "Recognition/DictationText.hpp"

namespace tolvex {
namespace {

using Dictation::Scores;

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(DictationText, CleanTranscript) {
    const std::vector<TextCase> cases{
        {"[BLANK_AUDIO]", ""},
        {"(Music) Hello  world", "Hello world"},
        {"(АПЛОДИСМЕНТЫ) Привет", "Привет"},
        {"Продолжение следует...", ""},
        {"Он ушёл. Продолжение следует.", "Он ушёл."},
        {"Hello. Subtitles by ABC", "Hello."},
        {"ご視聴ありがとうございました", ""},
        {"  one\n\ttwo [noise] three  ", "one two three"},
        {"(music is playing) yes", "(music is playing) yes"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dictation::cleanTranscript(c.input), c.expected) << c.input;
}

TEST(DictationText, DropSubtitleCreditsUntilStable) {
    EXPECT_EQ(Dictation::dropSubtitleCredits("Good night. Subtitles by Anna. Спасибо за субтитры!"), "Good night.");
    EXPECT_EQ(Dictation::dropSubtitleCredits("Subtitles by the Amara.org community"), "");
    EXPECT_EQ(Dictation::dropSubtitleCredits("We left. Subtitles made by the Amara.org community"), "We left.");
    EXPECT_EQ(Dictation::dropSubtitleCredits("Dzień dobry. Napisy stworzone przez ABC."), "Dzień dobry.");
    EXPECT_EQ(Dictation::dropSubtitleCredits("ご視聴ありがとうございました。 Next part"), "Next part");
    EXPECT_EQ(Dictation::dropSubtitleCredits("Please subscribe"), "Please subscribe");
}

TEST(DictationText, TrimRepetitions) {
    const std::vector<TextCase> cases{
        {"a b c a b c a b c d", "a b c"},
        {"Yes. No. Yes. Maybe.", "Yes. No."},
        {"Hello,  world", "Hello, world"},
        {"", ""},
        {"the the", "the the"},
        {"go go go home", "go"},
        {"I said, Go! go? GO.", "I said, Go! go?"},
        {"... ... fine", "... ... fine"},
        {"x 1 2 3 4 5 6 7 8 1 2 3 4 5 6 7 8 1 2 3 4 5 6 7 8", "x 1 2 3 4 5 6 7 8"},
        {"1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9",
         "1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dictation::trimRepetitions(c.input), c.expected) << c.input;
}

TEST(DictationText, DropRepeatedEnd) {
    EXPECT_EQ(Dictation::dropRepeatedEnd("I went home. I went home."), "I went home.");
    EXPECT_EQ(Dictation::dropRepeatedEnd("I went home. i WENT home."), "I went home.");
    EXPECT_EQ(Dictation::dropRepeatedEnd("Yes. Yes."), "Yes. Yes.");
    EXPECT_EQ(Dictation::dropRepeatedEnd("One sentence only here."), "One sentence only here.");
}

TEST(DictationText, CapitalStart) {
    EXPECT_EQ(Dictation::capitalStart("  hello", std::nullopt), "  Hello");
    EXPECT_EQ(Dictation::capitalStart("iPhone is new", std::nullopt), "iPhone is new");
    EXPECT_EQ(Dictation::capitalStart("123 go", std::nullopt), "123 go");
    EXPECT_EQ(Dictation::capitalStart("istanbul", std::string("tr")), "İstanbul");
    EXPECT_EQ(Dictation::capitalStart("istanbul", std::nullopt), "Istanbul");
    EXPECT_EQ(Dictation::capitalStart("«привет»", std::string("ru")), "«Привет»");
    EXPECT_EQ(Dictation::capitalStart("...", std::nullopt), "...");
}

TEST(DictationText, Glue) {
    EXPECT_EQ(Dictation::glue(std::string("Hello"), "world"), " ");
    const std::vector<std::pair<std::optional<std::string>, std::string>> joined{
        {"Hello ", "world"}, {"(", "x"}, {"Hi", ", there"}, {"你好", "世界"}, {"好。", "Next"}, {std::nullopt, "x"},
        {"", "x"},           {"Hi", ""}, {"Hi", " there"},  {"Hi", "%"},      {"—", "x"}};
    for (const auto& [before, text] : joined) EXPECT_EQ(Dictation::glue(before, text), "") << text;
}

TEST(DictationText, LacksMarks) {
    for (const char* text : {"hello there", "Hello there", "123", "hello There.", "Hello there\")"})
        EXPECT_TRUE(Dictation::lacksMarks(text)) << text;
    for (const char* text : {"Hello there.", "iPhone sales rose.", "He said: “Go.”", "...", "Да?", "\"'"})
        EXPECT_FALSE(Dictation::lacksMarks(text)) << text;
}

TEST(DictationText, SpokenLanguage) {
    EXPECT_EQ(Dictation::spokenLanguage({"en", "en"}), "en");
    EXPECT_EQ(Dictation::spokenLanguage({"en", "de"}), std::nullopt);
    EXPECT_EQ(Dictation::spokenLanguage({"en", std::nullopt}), std::nullopt);
    EXPECT_EQ(Dictation::spokenLanguage({}), std::nullopt);
}

TEST(DictationText, PickLanguage) {
    EXPECT_EQ(Dictation::pickLanguage({}, "de", {"en"}), "de");
    EXPECT_EQ(Dictation::pickLanguage({{"en", 0.6}, {"de", 0.4}}, "de", {"en"}), "de");
    EXPECT_EQ(Dictation::pickLanguage({{"en", 0.75}, {"de", 0.2}}, "de", {"en"}), "en");
    EXPECT_EQ(Dictation::pickLanguage({{"en", 0.6}, {"de", 0.01}}, "de", {"en"}), "en");
    EXPECT_EQ(Dictation::pickLanguage({{"en", 0.3}, {"fr", 0.3}}, "de", {"en", "fr"}), "en");
    EXPECT_EQ(Dictation::pickLanguage({{"ru", 0.9}}, "de", {"en"}), "de");
}

TEST(DictationText, PickAutoLanguage) {
    const std::set<std::string> all{"en", "fr", "de", "ru"};
    EXPECT_EQ(Dictation::pickAutoLanguage({{"xx", 0.9}}, "en", {}, all), "en");
    EXPECT_EQ(Dictation::pickAutoLanguage({{"fr", 0.85}, {"en", 0.05}}, "en", {}, all), "fr");
    EXPECT_EQ(Dictation::pickAutoLanguage({{"fr", 0.85}, {"en", 0.15}}, "en", {}, all), "en");
    EXPECT_EQ(Dictation::pickAutoLanguage({{"de", 0.6}, {"en", 0.4}}, "en", {"de"}, all), "de");
    EXPECT_EQ(Dictation::pickAutoLanguage({{"de", 0.45}, {"en", 0.4}}, "en", {"de"}, all), "en");
}

TEST(DictationText, DraftLanguage) {
    EXPECT_EQ(Dictation::draftLanguage("auto", {}, std::nullopt), std::nullopt);
    EXPECT_EQ(Dictation::draftLanguage("auto", {}, std::string("fr")), "fr");
    EXPECT_EQ(Dictation::draftLanguage("de", {}, std::string("fr")), "de");
    EXPECT_EQ(Dictation::draftLanguage("de", {"en"}, std::nullopt), std::nullopt);
    EXPECT_EQ(Dictation::draftLanguage("de", {"en"}, std::string("en")), "en");
    EXPECT_EQ(Dictation::draftLanguage("de", {"en"}, std::string("fr")), std::nullopt);
}

TEST(DictationText, DraftDetectsAndHolds) {
    const int rate = 16000;
    EXPECT_TRUE(Dictation::draftDetects(false, true, 0, std::nullopt, rate));
    EXPECT_FALSE(Dictation::draftDetects(true, false, 99999, std::nullopt, rate));
    EXPECT_FALSE(Dictation::draftDetects(true, true, 31999, std::nullopt, rate));
    EXPECT_TRUE(Dictation::draftDetects(true, true, 32000, std::nullopt, rate));
    EXPECT_FALSE(Dictation::draftDetects(true, true, 47999, 32000, rate));
    EXPECT_TRUE(Dictation::draftDetects(true, true, 48000, 32000, rate));
    EXPECT_FALSE(Dictation::draftLanguageHolds(std::nullopt, 10, rate));
    EXPECT_FALSE(Dictation::draftLanguageHolds(31999, 10, rate));
    EXPECT_TRUE(Dictation::draftLanguageHolds(32000, 64000, rate));
    EXPECT_FALSE(Dictation::draftLanguageHolds(32000, 64001, rate));
}

TEST(DictationText, TopLanguageAndSystemLanguages) {
    EXPECT_EQ(Dictation::topLanguage({}), "");
    EXPECT_EQ(Dictation::topLanguage({{"de", 0.2}, {"en", 0.7}}), "en");
    const std::vector<std::string> supported{"en", "ru", "zh"};
    EXPECT_EQ(Dictation::languagesFromSystem({"en-US", "ru_RU", "zh-Hans-CN"}, supported),
              (std::pair<std::string, std::vector<std::string>>{"en", {"ru", "zh"}}));
    EXPECT_EQ(Dictation::languagesFromSystem({"fr-FR"}, supported),
              (std::pair<std::string, std::vector<std::string>>{"en", {}}));
    EXPECT_EQ(Dictation::languagesFromSystem({"RU", "en-US", "en-GB", "-"}, supported),
              (std::pair<std::string, std::vector<std::string>>{"ru", {"en"}}));
}

TEST(DictationText, TheTranslationTargetIsNeverTheLanguageSpokenWhileThereIsAnother) {
    struct Case {
        std::string main;
        std::vector<std::string> extras;
        std::string expected;
    };
    for (const auto& c : {Case{"ru", {"uk", "en"}, "uk"}, Case{"ru", {"ru", "de"}, "de"}, Case{"de", {}, "en"},
                          Case{"en", {"ja"}, "ja"}, Case{"en", {}, "ru"}, Case{"en", {"en"}, "ru"}}) {
        EXPECT_EQ(Dictation::translationTarget(c.main, c.extras, "ru"), c.expected) << c.main;
    }
}

}  // namespace
}  // namespace tolvex
