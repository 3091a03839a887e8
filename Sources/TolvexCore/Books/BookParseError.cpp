#include "Books/BookParseError.hpp"

namespace tolvex {

const std::string& BookParseError::errorDescription() const {
    static const std::string unsupported(BookMessages::unsupportedFormat);
    return kind_ == Kind::unsupportedFormat ? unsupported : message_;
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

}  // namespace tolvex
