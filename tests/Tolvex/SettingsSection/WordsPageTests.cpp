#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/TextCardTools.hpp"
#include "SettingsSection/WishesPage.hpp"
#include "SettingsSection/WordsPage.hpp"
#include "State/AppState.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"

namespace tolvex::test {
namespace {

using json = nlohmann::json;

// Characters of several kinds, each one user-perceived character: an emoji with its skin tone, a flag, a letter with
// two combining marks, a CJK ideograph. (A joiner sequence would not do: cleaning a term removes its joiners.)
const std::vector<std::string> wideCharacters{"\U0001F44D\U0001F3FD", "\U0001F1FA\U0001F1E6", "e\u0301\u0323",
                                              "\u6F22"};

std::string wideText(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += wideCharacters[i % wideCharacters.size()];
    return text;
}

class WordsPageTest : public SettingsPageFixture {
protected:
    WordsPage* words(const json& config = json::object()) {
        window.reset();
        start(config);
        return shown(new WordsPage(state->ui(), *draft), 680);
    }
    WishesPage* wishes(const json& config = json::object()) {
        window.reset();
        start(config);
        return shown(new WishesPage(state->ui(), *draft), 680);
    }
    std::string stored(const char* key) {
        const auto file = config();
        return file.contains(key) ? file[key].get<std::string>() : std::string("<absent>");
    }
    // Types into the field and presses Return, or the add button.
    void add(WordsPage& page, const std::string& typed, bool button = false) {
        page.field()->setText(QString::fromStdString(typed));
        if (button)
            page.addButton()->click();
        else
            QTest::keyClick(page.field(), Qt::Key_Return);
        QApplication::processEvents();
    }
    std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        for (auto* group : controls<AGroup>())
            for (auto* label : group->findChildren<KitLabel*>()) texts.push_back(label->text());
        return texts;
    }
};

TEST_F(WordsPageTest, AddingKeepsTheListCleanAndCaseSensitive) {
    const std::string sixty(60, 'x');
    struct Step {
        const char* name;
        std::string typed;
        std::string stored;
        std::string field;  // what the field keeps
        std::vector<std::string> rows;
    };
    const std::vector<Step> steps{
        {"spaces around are trimmed", "  Kraków \n", "Kraków", "", {"Kraków"}},
        {"blank is ignored and kept", "   ", "Kraków", "   ", {"Kraków"}},
        {"a repeat only clears the field", "Kraków", "Kraków", "", {"Kraków"}},
        {"another case is another term", "kraków", "Kraków, kraków", "", {"Kraków", "kraków"}},
        {"a comma inside is stored as typed and reads as two",
         "Łódź,Gdańsk",
         "Kraków, kraków, Łódź,Gdańsk",
         "",
         {"Kraków", "kraków", "Łódź", "Gdańsk"}},
        {"a long term is stored whole, the others cleaned, and shown cut",
         sixty + "yz",
         "Kraków, kraków, Łódź, Gdańsk, " + sixty + "yz",
         "",
         {"Kraków", "kraków", "Łódź", "Gdańsk", sixty}},
        {"the next add stores it cut",
         "Tolvex",
         "Kraków, kraków, Łódź, Gdańsk, " + sixty + ", Tolvex",
         "",
         {"Kraków", "kraków", "Łódź", "Gdańsk", sixty, "Tolvex"}},
    };
    WordsPage* page = words();
    EXPECT_TRUE(controls<AGroup>().empty());  // no terms: no list card
    bool button = false;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        add(*page, step.typed, button = !button);
        EXPECT_EQ(stored("dictationTerms"), step.stored);
        EXPECT_EQ(page->field()->text().toStdString(), step.field);
        EXPECT_EQ(page->shownTerms(), step.rows);
        EXPECT_EQ(rowTexts(), step.rows);
    }
}

TEST_F(WordsPageTest, ATermThatWouldPassTheLimitIsRefusedAndStaysInTheField) {
    // 1,197 characters of emoji sequences, combining marks and CJK in twenty terms: ", " and one more character make
    // 1,200, which fits; two more do not. Counted in bytes or UTF-16 units the text would be far over already.
    std::vector<std::string> terms;
    std::string joined;
    for (int i = 0; i < 20; ++i) {
        terms.push_back(std::to_string(10 + i) + wideText(i < 19 ? 56 : 55));
        joined += (joined.empty() ? "" : ", ") + terms.back();
    }
    ASSERT_EQ(text::graphemeCount(joined), 1197U);
    WordsPage* page = words({{"dictationTerms", joined}});
    ASSERT_EQ(page->shownTerms(), terms);

    const std::string two = wideCharacters[0] + wideCharacters[2];
    add(*page, two);
    EXPECT_EQ(stored("dictationTerms"), joined);
    EXPECT_EQ(page->field()->text().toStdString(), two);
    add(*page, wideCharacters[1], true);
    EXPECT_EQ(stored("dictationTerms"), joined + ", " + wideCharacters[1]);
    EXPECT_EQ(text::graphemeCount(stored("dictationTerms")), 1200U);
    EXPECT_TRUE(page->field()->text().isEmpty());
}

TEST_F(WordsPageTest, RemovingWritesTheCleanedRestAndTheLastLeavesTheEmptyText) {
    WordsPage* page = words({{"dictationTerms", "Kraków;Łódź\nGdańsk ,  Kraków"}});
    ASSERT_EQ(page->shownTerms(), (std::vector<std::string>{"Kraków", "Łódź", "Gdańsk"}));
    // A term that is not listed still rewrites the list cleaned.
    page->remove("Nowhere");
    EXPECT_EQ(stored("dictationTerms"), "Kraków, Łódź, Gdańsk");
    const auto removeButton = [&](const std::string& term) -> AIconButton* {
        for (auto* button : controls<AIconButton>())
            if (button->accessibleName().toStdString() == state->ui().t()("s.wo.remove", {{"word", term}}))
                return button;
        return nullptr;
    };
    for (const auto& [term, left] : std::vector<std::pair<std::string, std::string>>{
             {"Łódź", "Kraków, Gdańsk"}, {"Kraków", "Gdańsk"}, {"Gdańsk", ""}}) {
        AIconButton* button = removeButton(term);
        ASSERT_TRUE(button) << term;
        button->click();
        QApplication::processEvents();
        EXPECT_EQ(stored("dictationTerms"), left);
    }
    // No terms left: the list card goes, the entry card and the note stay.
    EXPECT_TRUE(controls<AGroup>().empty());
    EXPECT_TRUE(page->field()->isVisible());
}

TEST_F(WordsPageTest, WishesAreStoredAsTypedUpToTheirLimitAndBlankAsEmpty) {
    struct Row {
        const char* name;
        std::string typed;
        std::string stored;
    };
    const std::vector<Row> rows{
        {"cut at 500 characters, whatever their bytes", wideText(503), wideText(500)},
        {"exactly 500", wideText(500), wideText(500)},
        {"spaces and line breaks only", " \n\t \u2028 ", ""},
        {"line breaks, a line of spaces and a no-break space kept", "short\n   \nno\u00A0caps\u2028ever",
         "short\n   \nno\u00A0caps\u2028ever"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WishesPage::stored(row.typed), row.stored);
        WishesPage* page = wishes({{"dictationWishes", "before"}});
        page->editor()->setPlainText(QString::fromStdString(row.typed));
        QApplication::processEvents();
        EXPECT_EQ(stored("dictationWishes"), row.stored);
        // The editor shows what is stored; a blank text stays as typed so that typing may go on after it.
        const std::string shown = page->editor()->toPlainText().toStdString();
        if (row.stored.empty())
            EXPECT_FALSE(shown.empty());
        else
            EXPECT_EQ(text::graphemeCount(shown), text::graphemeCount(row.stored));
    }

    // Typing past the limit changes nothing.
    WishesPage* page = wishes({{"dictationWishes", wideText(500)}});
    page->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(page->editor(), "x");
    QApplication::processEvents();
    EXPECT_EQ(stored("dictationWishes"), wideText(500));
    EXPECT_EQ(page->counter()->text(), "500 of 500 characters");
}

TEST_F(WordsPageTest, WishesFromElsewhereShowUnchangedUntilTheUserTypes) {
    const std::string kept = "short\r\n  \u2028formal";
    WishesPage* page = wishes({{"dictationWishes", kept}});
    EXPECT_EQ(stored("dictationWishes"), kept);                  // showing rewrote nothing
    EXPECT_EQ(page->counter()->text(), "15 of 500 characters");  // CR LF is one character
    page->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(page->editor(), "!");
    QApplication::processEvents();
    // The editor's own line breaks are line feeds; the line separator stays.
    EXPECT_EQ(stored("dictationWishes"), "short\n  \u2028formal!");
    // A change made elsewhere shows in the editor.
    draft->set("dictationWishes", std::string("brief"));
    QApplication::processEvents();
    EXPECT_EQ(page->editor()->toPlainText().toStdString(), "brief");
    EXPECT_EQ(page->counter()->text(), "5 of 500 characters");
}

TEST_F(WordsPageTest, TheWishesCounterGroupsDigitsAsTheInterfaceLanguageDoes) {
    // A text written elsewhere may be longer than the limit; its length shows as it is.
    const std::string longer = wideText(1234);
    struct Row {
        const char* language;
        std::string count;
    };
    for (const auto& row : std::vector<Row>{{"en", "1,234"}, {"ru", "1\u00A0234"}}) {
        SCOPED_TRACE(row.language);
        switches({{"TOLVEX_UI_LANGUAGE", row.language}});
        WishesPage* page = wishes({{"dictationWishes", longer}});
        EXPECT_EQ(page->counter()->text(), state->ui().t()("s.chars", {{"count", row.count}, {"max", "500"}}));
        EXPECT_EQ(stored("dictationWishes"), longer);
    }
}

TEST_F(WordsPageTest, TheWishesCounterReadsRussian) {
    switches({{"TOLVEX_UI_LANGUAGE", "ru"}});
    WishesPage* page = wishes({{"dictationWishes", wideText(1234)}});
    EXPECT_EQ(page->counter()->text(), "1\u00A0234 из 500 символов");
}

TEST_F(WordsPageTest, TheRoomLineReadsRussianWithItsPluralForms) {
    switches({{"TOLVEX_UI_LANGUAGE", "ru"}});
    // Twenty terms of 58 characters and their separators take 1,198 characters: 2 are left.
    std::vector<std::string> terms;
    for (int i = 0; i < 20; ++i) terms.push_back(std::to_string(10 + i) + std::string(56, 'x'));
    WordsPage* page = words({{"dictationTerms", text::joined(terms, ", ")}});
    struct Row {
        std::string typed;
        std::string room;
    };
    const std::vector<Row> rows{
        {"", "Словарь вмещает до 1\u00A0200 символов: осталось 2"},
        {"", "Словарь вмещает до 1\u00A0200 символов: остался 1"},
        {"", "Словарь вмещает до 1\u00A0200 символов: осталось 0"},
        {"Tolvex",
         "Не помещается: словарь вмещает до 1\u00A0200 символов, это на 8 символов больше. Сократите текст "
         "или удалите слово."},
        {"Tol",
         "Не помещается: словарь вмещает до 1\u00A0200 символов, это на 5 символов больше. Сократите текст "
         "или удалите слово."},
        {"T",
         "Не помещается: словарь вмещает до 1\u00A0200 символов, это на 3 символа больше. Сократите текст "
         "или удалите слово."},
    };
    for (std::size_t at = 0; at < rows.size(); ++at) {
        SCOPED_TRACE(at);
        // The first rows lengthen the last term by one character each.
        if (at > 0 && at < 3) {
            terms.back() += "y";
            draft->set("dictationTerms", text::joined(terms, ", "));
            QApplication::processEvents();
        }
        page->field()->setText(QString::fromStdString(rows[at].typed));
        EXPECT_EQ(page->roomLine()->text(), rows[at].room);
    }
}

// The line under the field says how much room the dictionary has left with what is typed, by how much a term does
// not fit, and that a term is cut to its length; a 100 kB paste is refused with those words, not in silence.
TEST_F(WordsPageTest, TheRoomLineSaysWhatIsLeftWhatDoesNotFitAndWhatIsCut) {
    std::vector<std::string> terms;
    for (char letter : std::string("abcdef")) terms.push_back(std::string(60, letter));
    const std::string joined = text::joined(terms, ", ");
    ASSERT_EQ(text::graphemeCount(joined), 370U);
    WordsPage* page = words({{"dictationTerms", joined}});
    const auto room = [&] { return page->roomLine()->text(); };
    EXPECT_EQ(room(), "The dictionary holds up to 1,200 characters: 830 left");
    page->field()->setText("Tolvex");
    EXPECT_EQ(room(), "The dictionary holds up to 1,200 characters: 822 left");
    page->field()->setText(QString::fromStdString(std::string(61, 'z')));
    EXPECT_EQ(room(), "A word holds up to 60 characters; the rest is left out.");
    EXPECT_EQ(room(), state->ui().t().plural("s.wo.termCut", 60));

    std::string pasted;
    while (pasted.size() < 100'000) pasted += "Kraków, Łódź, ";
    page->field()->setText(QString::fromStdString(pasted));
    const std::int64_t over =
        std::int64_t(text::graphemeCount(joined + ", " + text::trimmed(page->field()->text().toStdString()))) - 1200;
    ASSERT_GT(over, 0);
    EXPECT_EQ(room(), state->ui().t().plural("s.wo.over", over, {{"max", "1,200"}}));
    EXPECT_TRUE(room().starts_with("This does not fit: the dictionary holds up to 1,200 characters, and this is "));
    add(*page, page->field()->text().toStdString(), true);
    EXPECT_EQ(stored("dictationTerms"), joined) << "refused";
    EXPECT_FALSE(page->field()->text().isEmpty()) << "kept, to be shortened";
    EXPECT_TRUE(room().starts_with("This does not fit"));

    page->field()->clear();
    page->remove(terms.front());
    QApplication::processEvents();
    EXPECT_EQ(room(), "The dictionary holds up to 1,200 characters: 892 left");
}

// A tab, a bell or another control or format character goes from the field as it comes in, so that config.json holds
// the term as the list shows it; line breaks stay, parting terms like commas.
TEST_F(WordsPageTest, ControlCharactersNeverReachTheStoredTerms) {
    struct Row {
        const char* name;
        std::string typed;
        std::string field;
        std::string stored;
        std::vector<std::string> rows;
    };
    const std::vector<Row> rows{
        {"a tab and a bell", "Kra\tków\a", "Kraków", "Kraków", {"Kraków"}},
        {"an escape and a joiner", "\x1BTol\u200Dvex", "Tolvex", "Tolvex", {"Tolvex"}},
        {"a line break parts two terms", "Łódź\nGdańsk", "Łódź\nGdańsk", "Łódź\nGdańsk", {"Łódź", "Gdańsk"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WordsPage* page = words();
        page->field()->setText(QString::fromStdString(row.typed));
        EXPECT_EQ(page->field()->text().toStdString(), row.field);
        add(*page, page->field()->text().toStdString());
        EXPECT_EQ(stored("dictationTerms"), row.stored);
        EXPECT_EQ(page->shownTerms(), row.rows);
    }
}

}  // namespace
}  // namespace tolvex::test
