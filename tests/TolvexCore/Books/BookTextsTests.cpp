/*
 * Checks the words that book errors and reading times show in each interface language. A callback
 * over the app's text table is installed in BookTexts, and the errors, BookDuration and the
 * parsers are then asked for their words. That callback is process-wide state, so the order
 * matters: install a language first, then ask. With none installed, the Russian words are
 * expected. The fixture removes the callback after each test, so no language leaks into the next
 * one.
 */
#include <gtest/gtest.h>

#include <string>

#include "Books/BookDuration.hpp"
#include "Books/BookParseError.hpp"
#include "Books/BookTexts.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/DOCXBook.hpp"
#include "Books/Formats/EPUBBook.hpp"
#include "Books/Formats/FB2Book.hpp"
#include "Books/Formats/PDFBook.hpp"
#include "Localization/Localizer.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {
namespace {

// Reads the shared resource file again on each call, so the texts come from the table the app
// ships and not from a copy kept in the test.
Localizer sharedTexts(UILanguage language) {
    return Localizer(SharedData(SharedData::resourceFile()).texts(), language);
}

// Installs the app's words of `language` as the app does; none takes them away.
void installInterface(std::optional<UILanguage> language) {
    // An empty function stands for "no interface language", which is a different state from
    // installing Russian even though both show the same words.
    if (!language) return BookTexts::setInterfaceWords({});
    // The callback outlives this function, so it owns its Localizer through the init-capture; a
    // reference to a local one would dangle once the function returns.
    BookTexts::setInterfaceWords(
        [t = sharedTexts(*language)](std::string_view key,
                                     const BookTexts::Params& params) -> std::optional<std::string> {
            // A missing key is reported as nullopt and not as some text, so the caller can tell
            // "no words here" from real words.
            if (!t.has(key)) return std::nullopt;
            return t(key, params);
        });
}

// Gives the text of the error that parsing raises for `format`. If nothing is thrown the result is
// "read", which holds none of the phrases the callers look for.
std::string parseRefusal(BookFormat format) {
    try {
        BookParsers::parse("bytes", format, "book");
    } catch (const BookParseError& error) {
        return error.errorDescription();
    }
    return "read";
}

class BookTextsInLanguage : public testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops halfway with English installed does
    // not change what the next one sees.
    void TearDown() override { installInterface(std::nullopt); }
};

// The app's Russian texts are the ones that stand without an interface language, and every key has English words.
TEST_F(BookTextsInLanguage, TheAppsTablesHoldEveryKeyInEnglishAndRussian) {
    const Localizer russian = sharedTexts(UILanguage::ru);
    for (const auto& [key, words] : BookTexts::russian()) {
        // `at` throws for a missing language or key, which gtest reports as a failure of this
        // test, so a gap in the table cannot pass unnoticed.
        EXPECT_EQ(russian.texts().at("ru").at(key), words) << key;
        EXPECT_TRUE(russian.texts().at("en").contains(key)) << key;
        // Differing from the Russian words shows that the English entry was translated and not
        // just copied over.
        EXPECT_NE(russian.texts().at("en").at(key), words) << key;
    }
}

// Every message a reader raises has its words in the app's English table.
TEST_F(BookTextsInLanguage, EveryRaisedMessageHasEnglishWords) {
    using namespace BookParsers;
    // English has to be in place before the loop: the raised messages are themselves Russian
    // words, and without a language they would come back as they are.
    installInterface(UILanguage::en);
    for (const std::string_view raised :
         {BookMessages::tooLarge, BookMessages::noReadableText, BookMessages::unsupportedFormat,
          BookMessages::pdfAsFile, BookMessages::rtfAsFile, BookZipMessages::damaged, BookZipMessages::noStructure,
          BookZipMessages::damagedDirectory, BookZipMessages::zip64, BookZipMessages::tooManyFiles,
          DOCXMessages::noDocument, DOCXMessages::entities, EPUBMessages::drmProtected, EPUBMessages::noPackage,
          FB2Messages::noBookInArchive, FB2Messages::entities, PDFMessages::noPages, PDFMessages::noTextLayer}) {
        const std::string shown = BookTexts::message(raised);
        // Getting the raised text back would mean that no English words were found for it; the
        // next check catches a bare key such as "books.…" shown in place of words.
        EXPECT_NE(shown, raised);
        EXPECT_EQ(shown.find("books."), std::string::npos) << shown;
    }
    // A text that belongs to no key passes through unchanged, so an unexpected message is still
    // shown.
    EXPECT_EQ(BookTexts::message("Сообщение без ключа."), "Сообщение без ключа.");
}

TEST_F(BookTextsInLanguage, MessagesAndReadingTimesFollowTheInterfaceLanguage) {
    // Made once, before any language is installed. The same object must then describe itself in
    // each language of the loop, so the words are chosen when they are asked for, not when the
    // error is created.
    const BookParseError tooLarge = BookParseError::tooLarge(std::string(BookMessages::tooLarge));
    struct Case {
        std::optional<UILanguage> language;
        std::string tooLarge;
        std::string hoursAndMinutes;
        std::string minutes;
    };
    const std::vector<Case> cases{
        {std::nullopt, "Книга слишком большая для Tolvex (больше 16 млн знаков текста).", "~1 ч 31 мин", "~2 мин"},
        {UILanguage::ru, "Книга слишком большая для Tolvex (больше 16 млн знаков текста).", "~1 ч 31 мин", "~2 мин"},
        {UILanguage::en, "The book is too large for Tolvex (over 16 million characters of text).", "~1 h 31 min",
         "~2 min"},
        // A language without these texts falls back to English, as every text of the app does.
        {UILanguage::de, "The book is too large for Tolvex (over 16 million characters of text).", "~1 h 31 min",
         "~2 min"},
    };
    for (const Case& c : cases) {
        installInterface(c.language);
        EXPECT_EQ(tooLarge.errorDescription(), c.tooLarge);
        // 5430 s is 90.5 minutes, shown as 1 h 31 min, and the 90 s below is 1.5 minutes, shown as
        // 2: half a minute goes up.
        EXPECT_EQ(BookDuration::format(5430), c.hoursAndMinutes);
        EXPECT_EQ(BookDuration::format(90), c.minutes);
    }
    installInterface(UILanguage::en);
    // A whole hour leaves out the minutes instead of showing "0 min".
    EXPECT_EQ(BookDuration::format(3600), "~1 h");
    // `what()` must give the interface words as well. It returns a C string, so the characters are
    // compared and not the pointers.
    EXPECT_STREQ(BookParseError::emptyText(std::string(BookMessages::noReadableText)).what(),
                 "No readable text was found in the file.");
}

// A PDF or RTF file is refused with what to do instead, never with an offer to choose that very format.
TEST_F(BookTextsInLanguage, APdfOrRtfRefusalNamesAWayOn) {
    installInterface(UILanguage::en);
    for (const BookFormat format : {BookFormat::pdf, BookFormat::rtf}) {
        const std::string refusal = parseRefusal(format);
        // The qualified name is needed: the new variable `badge` is already in scope in its own
        // initializer and would hide the function.
        const std::string badge(tolvex::badge(format));
        EXPECT_NE(refusal.find(badge + " file here"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("Save "), std::string::npos) << refusal;
        // For a PDF this looks for "or PDF", the form in which a list of accepted formats would
        // end.
        EXPECT_EQ(refusal.find("or " + badge), std::string::npos) << refusal;
    }
    // The same refusals again with no interface language, where the Russian words apply.
    installInterface(std::nullopt);
    EXPECT_EQ(parseRefusal(BookFormat::pdf).find("или RTF"), std::string::npos);
    EXPECT_NE(parseRefusal(BookFormat::rtf).find("Сохраните документ как DOCX или TXT"), std::string::npos);
}

}  // namespace
}  // namespace tolvex
