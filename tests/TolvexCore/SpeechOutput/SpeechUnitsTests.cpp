/*
 * Checks that a unit symbol after a number is replaced by its word in the grammatical form the
 * number asks for, while the number itself stays in digits. One test looks at the word table
 * directly; the others run text through SpeechUnits::spellOut, which takes a language code and
 * leaves text alone when the language or unit has no entry.
 */
#include <gtest/gtest.h>

#include "SpeechOutput/SpeechUnits.hpp"

namespace tolvex {
namespace {

struct UnitWordsCase {
    std::string language;
    std::string text;
    std::string spoken;
};

TEST(SpeechUnits, TheTableHoldsEightUnitsInEightLanguages) {
    // Counts table entries, one for each unit in a language, not the four word forms inside each
    // entry: 8 languages with 8 units make 64.
    std::size_t forms = 0;
    for (const auto& [language, units] : SpeechUnits::words()) {
        EXPECT_EQ(units.size(), 8u) << language;
        forms += units.size();
    }
    EXPECT_EQ(SpeechUnits::words().size(), 8u);
    EXPECT_EQ(forms, 64u);
    // The order of the four forms matters: one, few, many, fraction. The Polish entry has four
    // different words, so a swap would show; French repeats its plural in the last three places.
    EXPECT_EQ(SpeechUnits::words().at("pl").at("ml"),
              (SpeechUnits::Forms{"mililitr", "mililitry", "mililitrów", "mililitra"}));
    EXPECT_EQ(SpeechUnits::words().at("fr").at("km"),
              (SpeechUnits::Forms{"kilomètre", "kilomètres", "kilomètres", "kilomètres"}));
}

TEST(SpeechUnits, UnitsAfterNumbersBecomeWordsInTheNumbersForm) {
    const std::vector<UnitWordsCase> cases{
        // English: 1 alone takes the singular; a space is put between number and word written together.
        {"en", "1 kg", "1 kilogram"},
        {"en", "5kg", "5 kilograms"},
        {"en", "0 km", "0 kilometers"},
        {"en", "1.5 l", "1.5 liters"},
        {"en", "1,000 g", "1,000 grams"},
        {"en", "1,5 g", "1,5 grams"},
        {"en", "01 kg", "01 kilogram"},
        {"en", "000000001 kg", "000000001 kilogram"},
        {"en", "5 mg, 5 cm, 5 mm, 5 ml and 1 l.",
         "5 milligrams, 5 centimeters, 5 millimeters, 5 milliliters and 1 liter."},
        // Ten digits never take the singular, even when their last nine read 1.
        {"en", "1000000001 kg", "1000000001 kilograms"},
        {"en", "1,000,000,001 kg", "1,000,000,001 kilograms"},
        {"pl", "1000000001 kg", "1000000001 kilogramów"},
        // Polish: one, few (2–4 but not 12–14), many, and a fraction.
        {"pl", "1 kg", "1 kilogram"},
        {"pl", "2 kg", "2 kilogramy"},
        {"pl", "4 kg", "4 kilogramy"},
        {"pl", "5 kg", "5 kilogramów"},
        {"pl", "12 kg", "12 kilogramów"},
        {"pl", "14 kg", "14 kilogramów"},
        {"pl", "21 kg", "21 kilogramów"},
        {"pl", "22 kg", "22 kilogramy"},
        {"pl", "102 kg", "102 kilogramy"},
        {"pl", "112 kg", "112 kilogramów"},
        {"pl", "2,5 kg", "2,5 kilograma"},
        {"pl", "1 000 kg", "1 000 kilogramów"},
        {"pl", "1.002 kg", "1.002 kilogramy"},
        {"pl-PL", "3 l", "3 litry"},
        // One word for every number.
        {"de", "3 km", "3 Kilometer"},
        {"de", "1 km", "1 Kilometer"},
        {"nl", "2 g", "2 gram"},
        {"es", "1 km y 2 km", "1 kilómetro y 2 kilómetros"},
        {"fr", "2,5 km", "2,5 kilomètres"},
        {"it", "1 l o 3 l", "1 litro o 3 litri"},
        {"PT-br", "5 mg", "5 miligramas"},
        // The kinds of space between number and unit are kept as written, and none is added.
        {"en", "5\u00A0kg", "5\u00A0kilograms"},
        {"en", "5\u202Fkg", "5\u202Fkilograms"},
        {"en", "1\u00A0000\u00A0kg", "1\u00A0000\u00A0kilograms"},
        {"en", "1\u00A0001 kg", "1\u00A0001 kilograms"},
        {"en", "1\u202F001 kg", "1\u202F001 kilograms"},
        // Positions beyond characters outside the first plane.
        {"en", "🚀 5 kg 😀 1 l", "🚀 5 kilograms 😀 1 liter"},
        // Left alone.
        {"en", "5 KG", "5 KG"},
        {"en", "5 kgs", "5 kgs"},
        {"en", "5 kg's", "5 kg's"},
        {"en", "5 kg’s", "5 kg’s"},
        {"en", "A5 kg", "A5 kg"},
        {"en", "5  kg", "5  kg"},
        {"en", "5 lb", "5 lb"},
        {"ja", "5 kg", "5 kg"},
        {"", "5 kg", "5 kg"},
        {"e", "5 kg", "5 kg"},
    };
    for (const auto& [language, text, spoken] : cases)
        EXPECT_EQ(SpeechUnits::spellOut(text, language), spoken) << language << ": " << text;
}

// The text does hold numbers followed by a space and a word, "12 Birnen" and, where the pieces
// meet, "3 Sieben", so the search finds candidates throughout but no unit.
TEST(SpeechUnits, ALongTextWithoutUnitsComesBackUnchanged) {
    std::string text;
    while (text.size() < 10'000) text += "Sieben Äpfel, 12 Birnen und 3 ";
    EXPECT_EQ(SpeechUnits::spellOut(text, "de"), text);
}

}  // namespace
}  // namespace tolvex
