#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Localization/Localizer.hpp"
#include "Localization/PluralRules.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {
namespace {

// The names between braces in a text, scanned as the localizer scans its templates.
std::set<std::string> placeholders(std::string_view text) {
    std::set<std::string> names;
    for (auto open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const auto close = text.find('}', open + 1);
        if (close == std::string_view::npos) break;
        names.emplace(text.substr(open + 1, close - open - 1));
        open = close;
    }
    return names;
}

std::string joined(const std::set<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += "{" + name + "}";
    return out;
}

// An English key whose ".one" and ".other" forms both exist is counted by plural(); its base name, else empty.
std::string pluralBase(const UITextTable& english, const std::string& key) {
    for (const std::string_view form : {".one", ".other"}) {
        if (!key.ends_with(form)) continue;
        const auto base = key.substr(0, key.size() - form.size());
        if (english.contains(base + ".one") && english.contains(base + ".other")) return base;
    }
    return {};
}

// What a language's table gets wrong against the English one, one line per fault: a key English has and it lacks
// (for a counted key, each form of the language's plural categories), a key English lacks, or a text whose
// placeholders differ from the English text's. Every plural form is held to the English ".other" form, since a
// language's "one" also covers counts such as 21 that English writes with the number.
std::vector<std::string> faults(const UITextTable& english, const UITextTable& table, UILanguage language) {
    // Each key the table must have, and the English key whose placeholders its text carries.
    std::map<std::string, std::string> expected;
    for (const auto& [key, text] : english) {
        const auto base = pluralBase(english, key);
        if (base.empty()) {
            expected.emplace(key, key);
        } else {
            for (const auto category : PluralRules::categories(language))
                expected.emplace(base + "." + std::string(category), base + ".other");
        }
    }
    std::vector<std::string> found;
    for (const auto& [key, englishKey] : expected) {
        const auto text = table.find(key);
        if (text == table.end()) {
            found.push_back("missing " + key);
            continue;
        }
        const auto wanted = placeholders(english.at(englishKey));
        if (placeholders(text->second) != wanted)
            found.push_back(key + " has " + joined(placeholders(text->second)) + " for " + joined(wanted));
    }
    for (const auto& [key, text] : table)
        if (!expected.contains(key)) found.push_back("unknown " + key);
    return found;
}

UITexts shippedTexts() {
    const SharedData data(SharedData::resourceFile());
    return data.texts().get<UITexts>();
}

// Every language the app ships texts for reads as completely as English.
TEST(UITextTables, EveryShippedLanguageHasEachEnglishTextWithItsPlaceholders) {
    const auto texts = shippedTexts();
    ASSERT_TRUE(texts.contains("en"));
    ASSERT_TRUE(texts.contains("ru"));
    for (const auto& [code, table] : texts) {
        if (code == "en") continue;
        const auto language = UILanguages::fromRawValue(code);
        ASSERT_TRUE(language) << code << " names no interface language";
        EXPECT_EQ(faults(texts.at("en"), table, *language), std::vector<std::string>{}) << code;
    }
}

// The Latin words a Russian text may hold, each a name or a term a Russian user reads as it is.
const std::map<std::string, std::string, std::less<>> latinInRussian{
    {"Tolvex", "the product's name"},
    {"Cloud", "the product's name \"Tolvex Cloud\""},
    {"Offline", "the product's name \"Tolvex Offline\""},
    {"High", "the voice quality \"High Quality\", named in English in every language"},
    {"Extra", "the voice quality \"Extra Quality\", named in English in every language"},
    {"Quality", "the names of the two voice qualities"},
    {"X", "the X server (\"X-сервер\")"},
    {"X11", "the display protocol"},
    {"XInput2", "an X extension the permissions page names"},
    {"XTEST", "an X extension the permissions page names"},
    {"AT-SPI", "the accessibility bus"},
    {"at-spi2-core", "the package that brings the accessibility bus"},
    {"picom", "a compositor the teleprompter names"},
    {"API", "as in \"API-ключи\""},
    {"HTTP", "the protocol in a server's error"},
    {"USB", "as in \"USB-микрофон\""},
    {"QR", "as in \"QR-код\""},
    {"e-mail", "the address field's usual name"},
    {"Ctrl", "a key's name as printed on it"},
    {"Alt", "a key's name as printed on it"},
    {"Super", "a key's name as printed on it"},
    {"Tab", "a key's name as printed on it"},
    {"Escape", "a key's name as printed on it"},
    {"Esc", "a key's name as printed on it"},
    {"Num", "the keypad's keys, named as their Num Lock key is"},
    {"Backspace", "a key's name as printed on it"},
    {"EPUB", "a book file's format"},
    {"FB2", "a book file's format"},
    {"DOCX", "a book file's format"},
    {"PDF", "a book file's format"},
    {"RTF", "a book file's format"},
    {"TXT", "a book file's format"},
    {"MD", "a book file's format"},
    {"OPF", "the package file inside an EPUB"},
    {"XML", "the markup books are written in"},
    {"ZIP", "the archive format of books"},
    {"ZIP64", "the large-archive form of ZIP"},
    {"DRM", "copy protection of a book"},
};
// Texts that are the same in both languages on purpose.
const std::set<std::string, std::less<>> sameInBothLanguages{
    "tray.tooltip",            // the product's name alone
    "tray.usageApp",           // the product's name alone
    "settings.previewSource",  // the English sentence the style preview translates
    "settings.previewResult",  // and its Russian translation
    "cli.version",             // the program's name and version, printed in a terminal
};
// Texts that name the command line's own words (the program, its switches), typed as they stand in any language.
const std::set<std::string, std::less<>> commandLineTexts{"cli.usage"};

std::string placeholdersRemoved(std::string_view text) {
    std::string kept;
    bool inPlaceholder = false;
    for (const char c : text) {
        if (c == '{') inPlaceholder = true;
        if (!inPlaceholder) kept += c;
        if (c == '}') inPlaceholder = false;
    }
    return kept;
}

// The Latin words of a text outside its placeholders: runs of letters, digits and hyphens that start with a letter.
std::vector<std::string> latinWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inPlaceholder = false;
    const auto flush = [&] {
        while (!word.empty() && word.back() == '-') word.pop_back();
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (const char c : text) {
        if (c == '{') inPlaceholder = true;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool partOfWord = letter || (!word.empty() && ((c >= '0' && c <= '9') || c == '-'));
        if (!inPlaceholder && partOfWord) {
            word += c;
        } else {
            flush();
        }
        if (c == '}') inPlaceholder = false;
    }
    flush();
    return words;
}

// A Russian interface shows no English left behind: no text equal to its English one, and no Latin word but the
// names and terms above.
TEST(UITextTables, TheRussianTableHoldsNoEnglishLeftBehind) {
    const auto texts = shippedTexts();
    const auto& english = texts.at("en");
    std::vector<std::string> found;
    for (const auto& [key, text] : texts.at("ru")) {
        if (sameInBothLanguages.contains(key)) continue;
        // A text of placeholders and marks alone ("{action}: {keys}") has no words to translate.
        if (std::ranges::none_of(placeholdersRemoved(text),
                                 [](unsigned char c) { return c >= 0x80 || std::isalpha(c); }))
            continue;
        if (const auto other = english.find(key); other != english.end() && other->second == text)
            found.push_back(key + " reads as in English");
        if (commandLineTexts.contains(key)) continue;
        for (const auto& word : latinWords(text))
            if (!latinInRussian.contains(word)) found.push_back(key + ": \"" + word + "\"");
    }
    EXPECT_EQ(found, std::vector<std::string>{});
    // The scan itself: a leftover and an equal text are caught, names and placeholders pass.
    EXPECT_EQ(latinWords("Скачать {size} · Download Tolvex-клиент, QR-код"),
              (std::vector<std::string>{"Download", "Tolvex", "QR"}));
}

struct BrokenTableCase {
    const char* what;
    UITextTable table;
    std::vector<std::string> faults;
};

class BrokenRussianTable : public testing::TestWithParam<BrokenTableCase> {};

const UITextTable english{{"greet", "Hello, {name}!"},
                          {"files.one", "{n} file"},
                          {"files.other", "{n} files"},
                          {"download.reason.other", "the download failed"}};

// The check of the shipped tables names each kind of fault.
TEST_P(BrokenRussianTable, IsCaught) {
    const auto& c = GetParam();
    EXPECT_EQ(faults(english, c.table, UILanguage::ru), c.faults) << c.what;
}

const UITextTable complete{{"greet", "Привет, {name}!"}, {"files.one", "{n} файл"},
                           {"files.few", "{n} файла"},   {"files.many", "{n} файлов"},
                           {"files.other", "{n} файла"}, {"download.reason.other", "загрузка не удалась"}};

UITextTable with(UITextTable table, const std::string& key, const char* text) {
    if (text) {
        table[key] = text;
    } else {
        table.erase(key);
    }
    return table;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRussianTable,
    testing::Values(
        BrokenTableCase{"complete", complete, {}},
        BrokenTableCase{"a key missing", with(complete, "greet", nullptr), {"missing greet"}},
        BrokenTableCase{"a plural form missing", with(complete, "files.many", nullptr), {"missing files.many"}},
        BrokenTableCase{"a key English lacks", with(complete, "bye", "Пока"), {"unknown bye"}},
        BrokenTableCase{"a placeholder dropped", with(complete, "greet", "Привет!"), {"greet has  for {name}"}},
        BrokenTableCase{
            "a placeholder renamed", with(complete, "files.one", "{count} файл"), {"files.one has {count} for {n}"}},
        BrokenTableCase{"a placeholder added",
                        with(complete, "download.reason.other", "загрузка {file} не удалась"),
                        {"download.reason.other has {file} for "}}));

struct CountCase {
    std::int64_t count;
    const char* text;
};

// Russian chooses among its three counted forms by the last one and two digits.
TEST(UITextTables, RussianCountsTakeTheirForm) {
    const Localizer russian(shippedTexts(), UILanguage::ru);
    for (const auto& c :
         {CountCase{1, "1 слово"}, CountCase{2, "2 слова"}, CountCase{5, "5 слов"}, CountCase{11, "11 слов"},
          CountCase{21, "21 слово"}, CountCase{22, "22 слова"}, CountCase{25, "25 слов"}}) {
        EXPECT_EQ(russian.plural("ws.words", c.count), c.text) << c.count;
    }
    EXPECT_EQ(russian.plural("ws.dayCount", 1234), "1\u00A0234 дня");
}

}  // namespace
}  // namespace tolvex
