#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace tolvex {

// Why a book cannot be read. Its description is the Russian message shown to the user.
class BookParseError : public std::exception {
public:
    enum class Kind { drmProtected, emptyText, corrupted, tooLarge, unsupportedFormat };

    static BookParseError drmProtected(std::string message) { return {Kind::drmProtected, std::move(message)}; }
    static BookParseError emptyText(std::string message) { return {Kind::emptyText, std::move(message)}; }
    static BookParseError corrupted(std::string message) { return {Kind::corrupted, std::move(message)}; }
    static BookParseError tooLarge(std::string message) { return {Kind::tooLarge, std::move(message)}; }
    static BookParseError unsupportedFormat() { return {Kind::unsupportedFormat, {}}; }

    Kind kind() const { return kind_; }
    // The message the raiser chose; empty for unsupportedFormat.
    const std::string& message() const { return message_; }
    // The user-facing text: the message, or the fixed text of unsupportedFormat.
    const std::string& errorDescription() const;
    const char* what() const noexcept override { return errorDescription().c_str(); }

    friend bool operator==(const BookParseError& a, const BookParseError& b) {
        return a.kind_ == b.kind_ && a.message_ == b.message_;
    }

private:
    BookParseError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

// The name of a kind as tools print it: "drmProtected", "emptyText", …
std::string_view kindName(BookParseError::Kind kind);

// The messages of book reading.
namespace BookMessages {
inline constexpr std::string_view tooLarge = "Книга слишком большая для Tolvex (больше 16 млн знаков текста).";
inline constexpr std::string_view noReadableText = "В файле не найден читаемый текст.";
inline constexpr std::string_view unsupportedFormat =
    "Формат не поддерживается. Выберите EPUB, PDF, FB2, DOCX, TXT, MD или RTF.";
}  // namespace BookMessages

}  // namespace tolvex
