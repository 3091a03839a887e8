#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvex {
class BookZip;
}

namespace tolvex::BookParsers {

// Whether the text of an EPUB's "META-INF/encryption.xml" makes the book protected: an algorithm other than font
// obfuscation, or without algorithms a cipher reference to anything but a font file.
bool epubEncryptionIsDRM(std::string_view encryption);

// The archive path of the book's cover picture: the item marked cover-image (the first in the manifest), else the
// item the cover meta names, else the image item of the lowest id whose id or href says cover; none without a
// package or such an item, or when the archive holds no member at its path. The member's bytes are not read.
std::optional<std::string> epubCoverPath(BookZip& zip);

}  // namespace tolvex::BookParsers
