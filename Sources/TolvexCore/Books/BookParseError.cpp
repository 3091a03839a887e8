/*
 * Turns a book-reading error into text: the message translated through BookTexts for users, and
 * the kind with the raw message for printed forms.
 */
#include "Books/BookParseError.hpp"

#include <ostream>

#include "Books/BookTexts.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

std::string BookParseError::errorDescription() const { return BookTexts::message(message_); }

const char* BookParseError::what() const noexcept {
    try {
        // Built on the first call and kept in the error, so the returned pointer stays valid after
        // this call.
        if (what_.empty()) what_ = errorDescription();
        return what_.c_str();
    } catch (...) {
        // An exception leaving a noexcept function would end the program, so a failed translation
        // falls back to the raw message.
        return message_.c_str();
    }
}

std::string_view kindName(BookParseError::Kind kind) {
    switch (kind) {
        case BookParseError::Kind::drmProtected:
            return "drmProtected";
        case BookParseError::Kind::emptyText:
            return "emptyText";
        case BookParseError::Kind::corrupted:
            return "corrupted";
        case BookParseError::Kind::tooLarge:
            return "tooLarge";
        case BookParseError::Kind::unsupportedFormat:
            return "unsupportedFormat";
    }
    return {};
}

std::ostream& operator<<(std::ostream& out, const BookParseError& error) {
    return FieldPrinter(out)("kind", error.kind())("message", error.message()).done();
}

std::ostream& operator<<(std::ostream& out, BookParseError::Kind kind) { return out << kindName(kind); }

}  // namespace tolvex
