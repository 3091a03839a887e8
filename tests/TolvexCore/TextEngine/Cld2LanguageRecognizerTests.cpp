/*
 * Runs the CLD2 recognizer on real sentences and checks it together with the functions built on
 * it, which turn its hypotheses into a sure code or a language name. The probability is treated as
 * the share of the text read in a language, so a text in two languages gives two middling values
 * and no sure answer. These tests use the default recognizer and not a scripted one, so the
 * wording of the samples affects the results.
 */
#include <gtest/gtest.h>

#include <set>

#include "TextEngine/Cld2LanguageRecognizer.hpp"
#include "TextEngine/TextLanguage.hpp"

namespace tolvex {
namespace {

using Codes = std::vector<std::string>;

// The samples are long on purpose, so that the recognizer has enough words to be sure. The Russian
// and Ukrainian ones say much the same, which makes the test depend on telling two close languages
// apart.
const std::string russianSample =
    "Вчера вечером мы долго гуляли по старому парку, разговаривали о работе и планах на лето, а потом зашли в "
    "маленькое кафе, где подавали очень вкусный чай с вареньем.";
const std::string ukrainian =
    "Учора ввечері ми довго гуляли старим парком, розмовляли про роботу й плани на літо, а потім зайшли до "
    "маленької кав'ярні, де подавали дуже смачний чай із варенням.";
const std::string hebrew =
    "אתמול בערב טיילנו זמן רב בפארק הישן, דיברנו על העבודה ועל התוכניות לקיץ, ואחר כך נכנסנו לבית קפה קטן "
    "שבו הגישו תה טעים מאוד עם ריבה.";
const std::string english =
    "Yesterday evening we walked for a long time in the old park, talked about work and our plans for the "
    "summer, and then went into a small cafe that served very good tea with jam.";

TEST(Cld2LanguageRecognizer, LongPlainSentencesAreSure) {
    struct Case {
        std::string text;
        std::string code;
    };
    for (const auto& [text, code] :
         {Case{russianSample, "ru"}, Case{ukrainian, "uk"}, Case{hebrew, "he"}, Case{english, "en"}}) {
        const auto best = defaultLanguageRecognizer().bestHypothesis(text, {});
        // Stops before best is dereferenced below, and names the language that gave no hypothesis.
        ASSERT_TRUE(best) << code;
        EXPECT_EQ(best->code, code);
        EXPECT_GE(best->probability, 0.9) << code;
        EXPECT_EQ(TextLanguage::sureCode(text, {}), code);
        EXPECT_EQ(detectLanguage(text), code);
    }
}

TEST(Cld2LanguageRecognizer, HalfRussianHalfEnglishIsNotSure) {
    const std::string mixed = russianSample + " " + english;
    EXPECT_EQ(TextLanguage::sureCode(mixed, {}), std::nullopt);
    // Allowing just the two languages present doesn't make either of them sure, because neither
    // share grows when the others are ruled out.
    EXPECT_EQ(TextLanguage::sureCode(mixed, {"en", "ru"}), std::nullopt);
    const auto best = defaultLanguageRecognizer().bestHypothesis(mixed, {});
    ASSERT_TRUE(best);
    EXPECT_LT(best->probability, 0.7);
}

TEST(Cld2LanguageRecognizer, ConstrainedCallsTakeTheBestAllowedOfTheTopThree) {
    const std::string mixed = russianSample + " " + english;
    // The restriction selects among the languages found and doesn't rescale them. Russian is
    // returned as the only one allowed, but with its share of the mixed text, still under 0.7.
    const auto russianFirst = defaultLanguageRecognizer().bestHypothesis(mixed, {"ru"});
    const auto englishOnly = defaultLanguageRecognizer().bestHypothesis(mixed, {"en"});
    ASSERT_TRUE(russianFirst && englishOnly);
    EXPECT_EQ(russianFirst->code, "ru");
    EXPECT_EQ(englishOnly->code, "en");
    EXPECT_LT(russianFirst->probability, 0.7);
    EXPECT_LT(englishOnly->probability, 0.7);
    // None of the allowed languages was found in the text, so the answer is nullopt and not the
    // nearest guess.
    EXPECT_EQ(defaultLanguageRecognizer().bestHypothesis(russianSample, {"de", "fr"}), std::nullopt);
}

TEST(Cld2LanguageRecognizer, NothingReadableIsNoHypothesis) {
    // The bytes \xff and \xfe never occur in valid UTF-8. The text gives no hypothesis at all,
    // although a readable English word follows them.
    for (const std::string text : {"", "12345 !!! 😀", "\xff\xfe broken"}) {
        EXPECT_EQ(defaultLanguageRecognizer().bestHypothesis(text, {}), std::nullopt);
        EXPECT_EQ(detectLanguage(text), std::nullopt);
        EXPECT_TRUE(defaultLanguageRecognizer().hypotheses(text).empty());
    }
}

TEST(Cld2LanguageRecognizer, HypothesesNameEveryLanguageReadWithItsShare) {
    const auto halves = defaultLanguageRecognizer().hypotheses(russianSample + " " + english);
    ASSERT_GE(halves.size(), 2u);
    // Compared as a set because the two halves are close in size and either may come first. The
    // order itself is checked by probability on the next line.
    EXPECT_EQ((std::set<std::string>{halves[0].code, halves[1].code}), (std::set<std::string>{"ru", "en"}));
    EXPECT_GE(halves[0].probability, halves[1].probability);
    EXPECT_GT(halves[1].probability, 0.3);
    const auto whole = defaultLanguageRecognizer().hypotheses(ukrainian);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole[0].code, "uk");
    EXPECT_GE(whole[0].probability, 0.9);
}

// A greeting of two words is little for a recognizer to go on, but Greek letters settle the
// language. The Russian and English samples take the other way, through a sure code, and the mixed
// text has neither and gets no name.
TEST(Cld2LanguageRecognizer, ShortGreekIsNamedByItsScript) {
    const TextLanguage::Names names{{"el", "Greek"}, {"en", "English"}, {"ru", "Russian"}};
    EXPECT_EQ(TextLanguage::named("Γεια σου!", names), "Greek");
    EXPECT_EQ(TextLanguage::named(russianSample, names), "Russian");
    EXPECT_EQ(TextLanguage::named(russianSample + " " + english, names), std::nullopt);
    EXPECT_EQ(TextLanguage::named(english, names), "English");
}

}  // namespace
}  // namespace tolvex
