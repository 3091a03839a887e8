#pragma once

#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace tolvex {

// The messages of book reading, as raised; BookTexts shows them in the interface language.
namespace BookMessages {
inline constexpr std::string_view tooLarge = "Книга слишком большая для Tolvex (больше 16 млн знаков текста).";
inline constexpr std::string_view noReadableText = "В файле не найден читаемый текст.";
inline constexpr std::string_view unsupportedFormat =
    "Формат не поддерживается. Выберите EPUB, PDF, FB2, DOCX, TXT, MD или RTF.";
inline constexpr std::string_view pdfAsFile =
    "Tolvex не открывает здесь файлы PDF. Сохраните книгу как EPUB, DOCX или TXT в программе, где она создана, или "
    "скопируйте её текст в файл TXT и откройте его.";
inline constexpr std::string_view rtfAsFile =
    "Tolvex не открывает здесь файлы RTF. Сохраните документ как DOCX или TXT в текстовом редакторе и откройте его.";
}  // namespace BookMessages

// Why a book cannot be read. It carries the Russian message its raiser chose, put into the interface language only
// when it is shown.
class BookParseError : public std::exception {
public:
    enum class Kind { drmProtected, emptyText, corrupted, tooLarge, unsupportedFormat };

    static BookParseError drmProtected(std::string message) { return {Kind::drmProtected, std::move(message)}; }
    static BookParseError emptyText(std::string message) { return {Kind::emptyText, std::move(message)}; }
    static BookParseError corrupted(std::string message) { return {Kind::corrupted, std::move(message)}; }
    static BookParseError tooLarge(std::string message) { return {Kind::tooLarge, std::move(message)}; }
    // The message names what the user can do instead; the general one lists the formats read.
    static BookParseError unsupportedFormat(std::string message = std::string(BookMessages::unsupportedFormat)) {
        return {Kind::unsupportedFormat, std::move(message)};
    }

    Kind kind() const { return kind_; }
    // The message the raiser chose.
    const std::string& message() const { return message_; }
    // The user-facing text: the message in the interface language (BookTexts::message).
    std::string errorDescription() const;
    // The description as it read when first asked of this error.
    const char* what() const noexcept override;

    // The same kind and message; every unsupportedFormat is equal, whatever way on it names.
    friend bool operator==(const BookParseError& a, const BookParseError& b) {
        return a.kind_ == b.kind_ && (a.kind_ == Kind::unsupportedFormat || a.message_ == b.message_);
    }

private:
    BookParseError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
    mutable std::string what_;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, BookParseError::Kind kind);
std::ostream& operator<<(std::ostream& out, const BookParseError& error);

// The name of a kind as tools print it: "drmProtected", "emptyText", …
std::string_view kindName(BookParseError::Kind kind);

}  // namespace tolvex
