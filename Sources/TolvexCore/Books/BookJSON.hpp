#pragma once

#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string_view>

#include "Books/BookFormat.hpp"
#include "Books/BookModel.hpp"

namespace tolvex {

// A stored book or format that cannot be read back: bad JSON, too deep, a missing key, a null or a value of the
// wrong type. Nothing is filled in for what is missing.
class BookDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stored form of a book: "title", "author" (left out when absent), "detectedLanguage", "chapters",
// "paragraphs", "bodyStartIndex", "isTruncated" (left out when false); chapters and paragraphs as objects of their
// fields.
nlohmann::json toJson(const ParsedBook& book);

// A book from its stored form; "author" missing or null reads as absent, "isTruncated" missing or null as false,
// unknown keys are ignored, the book's
// shape is not checked. Throws BookDecodingError.
ParsedBook bookFromJson(std::string_view text);

// A format is stored as its text value.
nlohmann::json toJson(BookFormat format);
BookFormat bookFormatFromJson(const nlohmann::json& json);

}  // namespace tolvex
