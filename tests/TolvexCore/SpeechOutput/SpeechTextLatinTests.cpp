/*
 * Checks how a word in Latin letters becomes Cyrillic text for speech, with one expected reading
 * for Ukrainian and one for Russian. Two functions run through the same table loop: speakLatinWord
 * takes the whole route, where a known word wins over spelling and splitting, and
 * transliterateLatin applies the letter rules alone. The lookup tables, the letter names and the
 * camel-case splitter are also called directly. A change to one letter rule can therefore move
 * readings in several tests, since acronyms that don't qualify and the parts of split words fall
 * back on those rules.
 */
#include <gtest/gtest.h>

#include <set>

#include "SpeechOutput/SpeechTextLatin.hpp"

namespace tolvex {
namespace {

// A word and its expected readings.
struct LatinReadingCase {
    // The loop below unpacks the members by position and all three are strings, so exchanging the
    // two language columns would still compile and would compare each reading with the wrong
    // language.
    std::string word;
    std::string uk;
    std::string ru;
};

// The function under test arrives as a plain function pointer, so it must have exactly this
// signature; even an added parameter with a default value would stop it from fitting.
void expectLatinReadings(const std::vector<LatinReadingCase>& cases,
                         std::string (*speak)(std::string_view, SpeechLang)) {
    for (const auto& [word, uk, ru] : cases) {
        // EXPECT lets the remaining words run after a mismatch, and the streamed word tells which
        // row failed.
        EXPECT_EQ(speak(word, SpeechLang::uk), uk) << word;
        EXPECT_EQ(speak(word, SpeechLang::ru), ru) << word;
    }
}

// The sizes are fixed numbers, so adding or removing an entry means changing them here. A known
// word also needs its row in the next test, which covers all 49.
TEST(SpeechTextLatin, TablesHoldEveryEntryOnce) {
    EXPECT_EQ(SpeechText::latinWords().size(), 49u);
    EXPECT_EQ(SpeechText::wordAcronyms().size(), 8u);
    // Acronyms are spelled with one name per letter, so each language needs the full A to Z.
    for (const SpeechLang lang : SpeechLangs::allCases) EXPECT_EQ(SpeechText::letterNames(lang).size(), 26u);
    // One set serves both tables, so a key may not recur within a table or across the two. Keys
    // are compared exactly: two that differ just in case count as different.
    std::set<std::string_view> keys;
    for (const auto& entry : SpeechText::latinWords()) EXPECT_TRUE(keys.insert(entry.key).second) << entry.key;
    for (const auto& entry : SpeechText::wordAcronyms()) EXPECT_TRUE(keys.insert(entry.key).second) << entry.key;
}

// Case is ignored, and the lookup comes before acronym spelling: "OK" and "THE" are short runs of
// capitals that would otherwise be spelled letter by letter. The last two rows repeat earlier
// words in another case.
TEST(SpeechTextLatin, KnownWordsAreReadAsListedWhateverTheirCase) {
    expectLatinReadings(
        {
            {"google", "ґуґл", "гугл"},
            {"YOUTUBE", "ютуб", "ютуб"},
            {"Iphone", "айфон", "айфон"},
            {"ipad", "айпед", "айпэд"},
            {"APPLE", "еппл", "эппл"},
            {"Microsoft", "майкрософт", "майкрософт"},
            {"windows", "віндовс", "виндоус"},
            {"OPENAI", "оупен ей ай", "опен эй ай"},
            {"Chatgpt", "чат джі пі ті", "чат джи пи ти"},
            {"chrome", "хром", "хром"},
            {"FACEBOOK", "фейсбук", "фейсбук"},
            {"Instagram", "інстаграм", "инстаграм"},
            {"telegram", "телеграм", "телеграм"},
            {"WHATSAPP", "вотсап", "ватсап"},
            {"Zoom", "зум", "зум"},
            {"slack", "слек", "слэк"},
            {"AMAZON", "амазон", "амазон"},
            {"Netflix", "нетфлікс", "нетфликс"},
            {"twitter", "твіттер", "твиттер"},
            {"LINUX", "лінукс", "линукс"},
            {"Macos", "мак оу ес", "мак о эс"},
            {"ios", "ай оу ес", "ай о эс"},
            {"ANDROID", "андроїд", "андроид"},
            {"Github", "ґітхаб", "гитхаб"},
            {"python", "пайтон", "пайтон"},
            {"JAVASCRIPT", "джаваскрипт", "джаваскрипт"},
            {"Docker", "докер", "докер"},
            {"nvidia", "енвідіа", "энвидиа"},
            {"SAMSUNG", "самсунг", "самсунг"},
            {"Covid", "ковід", "ковид"},
            {"wifi", "вай-фай", "вай-фай"},
            {"ONLINE", "онлайн", "онлайн"},
            {"Offline", "офлайн", "офлайн"},
            {"email", "імейл", "имейл"},
            {"OK", "окей", "окей"},
            {"Okay", "окей", "окей"},
            {"startup", "стартап", "стартап"},
            {"FEEDBACK", "фідбек", "фидбэк"},
            {"Deadline", "дедлайн", "дедлайн"},
            {"meeting", "мітинг", "митинг"},
            {"UPDATE", "апдейт", "апдейт"},
            {"Deploy", "деплой", "деплой"},
            {"backend", "бекенд", "бэкенд"},
            {"FRONTEND", "фронтенд", "фронтенд"},
            {"Feature", "фіча", "фича"},
            {"bug", "баг", "баг"},
            {"THE", "зе", "зе"},
            {"And", "енд", "энд"},
            {"of", "оф", "оф"},
            {"YouTube", "ютуб", "ютуб"},
            {"IPHONE", "айфон", "айфон"},
        },
        SpeechText::speakLatinWord);
}

// The capitals decide the route. "ABCDEs" has five capitals and a dropped "s", so five letter
// names are joined by hyphens; "ABCDEF" has six and goes to the letter rules. "UNICEF" has a
// listed reading beginning with "ю", while "Unicef" misses that list and gets "у" from the rules.
TEST(SpeechTextLatin, AcronymsAreReadAsWordsOrSpelled) {
    expectLatinReadings(
        {
            // Read as words, only when written exactly in capitals.
            {"NATO", "нато", "нато"},
            {"NASA", "наса", "наса"},
            {"UNESCO", "юнеско", "юнеско"},
            {"UNICEF", "юнісеф", "юнисеф"},
            {"OPEC", "опек", "опек"},
            {"FIFA", "фіфа", "фифа"},
            {"IKEA", "ікеа", "икеа"},
            {"COVID", "ковід", "ковид"},  // the known word "covid" wins first
            {"Nato", "нато", "нато"},     // by the letter rules
            {"Unicef", "унісеф", "унисеф"},
            // Two to five capitals, with a small "s" dropped, spelled letter by letter.
            {"USA", "ю-ес-ей", "ю-эс-эй"},
            {"PCs", "пі-сі", "пи-си"},
            {"BOSS", "бі-оу-ес-ес", "би-оу-эс-эс"},
            {"QWXYZ", "к'ю-дабл-ю-екс-вай-зед", "кью-дабл-ю-экс-уай-зед"},
            {"HJ", "ейч-джей", "эйч-джей"},
            {"ABCDEs", "ей-бі-сі-ді-і", "эй-би-си-ди-и"},
            // Not acronyms: six capitals, a capital "S", a single capital.
            {"ABCDEF", "абкдеф", "абкдеф"},
            {"ABCDEFs", "абкдефс", "абкдефс"},
            {"USAS", "ю-ес-ей-ес", "ю-эс-эй-эс"},
            {"A", "а", "а"},
            {"I", "і", "и"},
        },
        SpeechText::speakLatinWord);
}

// Each part is read as a word of its own and the readings are joined by a space, so "myUSA" gives
// "my" by the letter rules and "USA" as a spelled acronym.
TEST(SpeechTextLatin, CamelCaseWordsAreSpokenPartByPart) {
    expectLatinReadings(
        {
            {"GitLab", "гіт лаб", "гит лаб"},
            {"PowerPoint", "пауер пойнт", "пауер пойнт"},
            {"myUSA", "мі ю-ес-ей", "ми ю-эс-эй"},
            {"eBay", "е бей", "э бей"},
            {"iPad", "айпед", "айпэд"},  // a known word before any split
        },
        SpeechText::speakLatinWord);
    using Parts = std::vector<std::string>;
    // The splitter itself knows nothing of known words and does cut "iPad"; the whole reading
    // above comes from the earlier lookup. The extra parentheses keep the comma inside the braces
    // from being taken as a macro argument separator.
    EXPECT_EQ(SpeechText::camelParts("iPad"), (Parts{"i", "Pad"}));
    EXPECT_EQ(SpeechText::camelParts("macOS"), (Parts{"mac", "OS"}));
    // A cut falls where a capital follows a small letter: before "B" and before "D". A run of
    // capitals, as in "ABC", stays whole.
    EXPECT_EQ(SpeechText::camelParts("aBcD"), (Parts{"a", "Bc", "D"}));
    EXPECT_EQ(SpeechText::camelParts("ABC"), Parts{"ABC"});
    EXPECT_EQ(SpeechText::camelParts("word"), Parts{"word"});
    // The letter before the capital is outside ASCII and doesn't count as a small letter, so there
    // is no cut.
    EXPECT_EQ(SpeechText::camelParts("éA"), Parts{"éA"});
    // Empty input gives no parts at all, not one empty part.
    EXPECT_EQ(SpeechText::camelParts(""), Parts{});
}

// Calling transliterateLatin directly skips the known words, so "the" is read here by rule.
// Position matters in many rows: "y" is "й" at the start of "yes" but a vowel at the end of
// "city", and a final "e" is silent in "make" while it changes the vowel before it. Doubled
// letters give one sound in "happy", yet "accent" keeps both because the second "c" stands before
// "e".
TEST(SpeechTextLatin, LetterRulesReadGroupsAndSingleLetters) {
    expectLatinReadings(
        {
            // The examples given with the rules.
            {"make", "мейк", "мейк"},
            {"night", "найт", "найт"},
            {"phone", "фоун", "фоун"},
            {"the", "зе", "зе"},
            {"cute", "кют", "кют"},
            {"bus", "бас", "бас"},
            {"super", "супер", "супер"},
            {"happy", "хапі", "хапи"},
            {"echo", "ечо", "эчо"},
            {"street", "стріт", "стрит"},
            // Word starts.
            {"knight", "найт", "найт"},
            {"write", "райт", "райт"},
            {"this", "зіс", "зис"},
            {"these", "зіс", "зис"},
            {"thin", "тін", "тин"},
            // Every letter group once, in the table's order.
            {"nation", "нашн", "нашн"},
            {"vision", "віжн", "вижн"},
            {"future", "фучер", "фучер"},
            {"weight", "вейт", "вейт"},
            {"match", "мач", "мач"},
            {"school", "скул", "скул"},
            {"chat", "чат", "чат"},
            {"shop", "шоп", "шоп"},
            {"path", "пат", "пат"},
            {"white", "вайт", "вайт"},
            {"black", "блак", "блак"},
            {"quiz", "квіз", "квиз"},
            {"badge", "бадж", "бадж"},
            {"tough", "тау", "тау"},
            {"page", "пейдж", "пейдж"},
            {"ge", "ге", "ге"},
            {"team", "тім", "тим"},
            {"field", "філд", "филд"},
            {"book", "бук", "бук"},
            {"house", "хаус", "хаус"},
            {"show", "шоу", "шоу"},
            {"down", "даун", "даун"},
            {"rain", "рейн", "рейн"},
            {"day", "дей", "дей"},
            {"money", "моні", "мони"},
            {"keyboard", "кейбоурд", "кейбоурд"},
            {"boat", "боут", "боут"},
            {"coin", "койн", "койн"},
            {"boy", "бой", "бой"},
            {"auto", "ото", "ото"},
            {"law", "ло", "ло"},
            {"new", "ню", "ню"},
            {"blue", "блю", "блю"},
            // Single letters.
            {"time", "тайм", "тайм"},
            {"y", "й", "й"},
            {"yes", "йес", "йес"},
            {"city", "сіті", "сити"},
            {"gas", "гас", "гас"},
            {"jet", "джет", "джет"},
            {"xerox", "зерокс", "зерокс"},
            {"wow", "воу", "воу"},
            {"qatar", "катар", "катар"},
            {"hot", "хот", "хот"},
            {"letter", "летер", "летер"},
            {"accent", "аксент", "аксент"},
            // Only a leading е becomes э in Russian.
            {"eleven", "елевен", "элевен"},
            // Apostrophes are dropped; a character outside ASCII is read as nothing.
            {"don't", "донт", "донт"},
            {"don’t", "донт", "донт"},
            {"café", "каф", "каф"},
            {"éyes", "іес", "иес"},  // the "y" is not first
            {"", "", ""},
        },
        SpeechText::transliterateLatin);
}

// This lookup does no case folding of its own, so a caller has to pass the key in the table's
// form.
TEST(SpeechTextLatin, KnownWordsAreFoundByTheirExactKey) {
    EXPECT_EQ(SpeechText::latinWordReading("wifi", SpeechLang::uk), "вай-фай");
    EXPECT_EQ(SpeechText::latinWordReading("ipad", SpeechLang::ru), "айпэд");
    // speakLatinWord reads the same spelling, which shows that the folding happens before this
    // lookup.
    EXPECT_EQ(SpeechText::latinWordReading("iPad", SpeechLang::ru), std::nullopt);
    EXPECT_EQ(SpeechText::latinWordReading("NATO", SpeechLang::uk), std::nullopt);
}

}  // namespace
}  // namespace tolvex
