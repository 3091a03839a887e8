#include <gtest/gtest.h>

#include <string>

#include "Recognition/Hallucinations.hpp"

namespace tolvex {
namespace {

struct HallucinationCase {
    std::string text;
    bool expected;
};

TEST(Hallucinations, KnowsWhatRecognisersInventOnSilence) {
    for (const auto& [text, expected] : {
             HallucinationCase{"", true},
             HallucinationCase{"   ", true},
             HallucinationCase{"Thank you for watching!", true},
             HallucinationCase{"  thanks for watching…  ", true},
             HallucinationCase{"THANK YOU SO MUCH FOR WATCHING", true},
             HallucinationCase{"You.", true},
             HallucinationCase{"you know", false},
             HallucinationCase{"...", true},
             HallucinationCase{"?!", true},
             HallucinationCase{"- -", true},
             HallucinationCase{"Спасибо за просмотр!", true},
             HallucinationCase{"Субтитры сделал DimaTorzok", true},
             HallucinationCase{"Дякую за перегляд.", true},
             HallucinationCase{"Dziękuję za uwagę", true},
             HallucinationCase{"Napisy wykonane przez społeczność", true},
             HallucinationCase{"Subtitles by the community", true},
             HallucinationCase{"We'll be right back. See you in the next video.", true},
             HallucinationCase{"Увидимся в следующем видео! Мы вернёмся в следующем видео.", true},
             HallucinationCase{"Thanks for watching the match", false},
             HallucinationCase{"Thank you for watching.\nAnd now the news", false},  // "." stops at the line break
             HallucinationCase{"I see you", false},
         }) {
        EXPECT_EQ(isLikelyHallucination(text), expected) << text;
    }
    EXPECT_EQ(hallucinations().size(), 6u);
}

}  // namespace
}  // namespace tolvex
