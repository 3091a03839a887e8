#pragma once

#include <string>
#include <string_view>

// What every XML member of a book goes through before, and while, it is read.
namespace tolvex::BookParsers {

// Whether the document declares entities in its document type declaration, or might: a byte scan of the prolog
// within the first MiB (of the UTF-8 form, for UTF-16 and UTF-32 text). Quoted literals, comments and processing
// instructions inside the declaration are stepped over; whatever the scan cannot see to the end of counts as a
// declaration. True means the document must not be parsed.
bool declaresEntities(std::string_view document);

// A document whose XML declaration (within its first 200 bytes) names windows-1251, KOI8-R, windows-1252 or
// iso-8859-1, decoded as UTF-8 with the declaration saying encoding="utf-8"; any other document, or one that does
// not decode in its code page, unchanged.
std::string xmlAsUTF8(std::string_view document);

// The lower-cased local part of an element name as written: "dc:Title" gives "title".
std::string localName(std::string_view name);

}  // namespace tolvex::BookParsers
