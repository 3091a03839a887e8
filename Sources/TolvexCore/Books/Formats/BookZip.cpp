/*
 * Indexes a ZIP archive from its central directory and unpacks members on request under a work
 * budget. Construction finds the end record near the tail, checks its figures and walks the
 * directory headers into an exact map, a lower-cased map and an ordered list. A lookup normalises
 * its path by the same rule as the stored names, so both sides compare alike. Reads share
 * inflatedBytes_, so what one costs reduces what later ones may produce. An unusable archive
 * throws; an unreadable member merely gives none.
 */
#include "Books/Formats/BookZip.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "Books/BookParseError.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex {
namespace {

// Signatures as u32 assembles them, low byte first: the bytes 50 4B 05 06 read as 0x06054B50.
constexpr std::uint32_t endRecordSignature = 0x06054B50;
constexpr std::uint32_t centralHeaderSignature = 0x02014B50;
constexpr std::uint32_t localHeaderSignature = 0x04034B50;
// The fixed parts of the three records; names, extra fields and comments follow them with lengths
// of their own.
constexpr std::int64_t endRecordBytes = 22;
constexpr std::int64_t centralHeaderBytes = 46;
constexpr std::int64_t localHeaderBytes = 30;
// The comment length is a 16-bit field, which bounds how far back the end record has to be sought.
constexpr std::int64_t longestComment = 0xFFFF;
constexpr std::int64_t inflateWindowBytes = 65'536;
constexpr std::int64_t longestReservation = 32LL * 1024 * 1024;

// What a raw-deflate decoding produced: the bytes on success, and in every case how many bytes it produced (at
// most the limit), which is the work it cost.
struct ZipInflation {
    std::optional<std::string> bytes;
    std::int64_t produced = 0;
};

ZipInflation inflateZipMember(std::string_view input, std::int64_t limit, std::int64_t expected) {
    if (input.empty()) return {std::string(), 0};
    std::string output;
    // The expected size is only the archive's claim, so it may reserve no more than the limit or
    // 32 MiB, whichever is less; the output still grows past that when needed.
    if (expected > 0) output.reserve(static_cast<std::size_t>(std::min({expected, limit, longestReservation})));
    z_stream stream{};
    // Negative window bits select raw deflate, since ZIP members carry no zlib header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    // The length comes from a 32-bit directory field, so the cast loses nothing.
    stream.avail_in = static_cast<uInt>(input.size());
    std::array<char, inflateWindowBytes> window;
    ZipInflation result;
    for (;;) {
        const uInt inputBefore = stream.avail_in;
        stream.next_out = reinterpret_cast<Bytef*>(window.data());
        stream.avail_out = static_cast<uInt>(window.size());
        const int status = ::inflate(&stream, Z_FINISH);
        const auto produced = static_cast<std::int64_t>(window.size() - stream.avail_out);
        // Checked before appending, so the output never outgrows the limit, while exactly the
        // limit is accepted. With a limit of 100,000 the first full window gives 65,536 and a
        // second would make 131,072: produced becomes 100,000 and no bytes are returned.
        if (result.produced + produced > limit) {
            result.produced = limit;
            break;
        }
        output.append(window.data(), static_cast<std::size_t>(produced));
        result.produced += produced;
        if (status == Z_STREAM_END) {
            result.bytes = std::move(output);
            break;
        }
        // Under Z_FINISH a full window comes back as Z_BUF_ERROR, which here just means another
        // round. A member of 150,000 bytes takes rounds of 65,536, 65,536 and 18,928. Other
        // statuses, such as damaged data, end without bytes but keep the cost.
        if (status != Z_OK && status != Z_BUF_ERROR) break;
        // A decoder that can go no further without saying the stream ended: a cut-off stream keeps what it gave.
        const bool stuck = produced == 0 && (stream.avail_in == 0 || stream.avail_in == inputBefore);
        if (stuck) {
            if (result.produced > 0) result.bytes = std::move(output);
            break;
        }
    }
    inflateEnd(&stream);
    return result;
}

}  // namespace

BookZip::BookZip(std::string_view archive, std::int64_t maxEntryBytes, std::int64_t maxTotalBytes)
    : data_(archive), maxEntryBytes_(maxEntryBytes), maxTotalBytes_(maxTotalBytes) {
    parseCentralDirectory();
}

// Reads little-endian without a bounds check: the caller must know that all four bytes lie inside
// the archive. Going through unsigned char keeps bytes from 0x80 up from being sign-extended.
std::uint32_t BookZip::u32(std::int64_t offset) const {
    const auto byte = [&](std::int64_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(data_[static_cast<std::size_t>(offset + at)]));
    };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

std::uint16_t BookZip::u16(std::int64_t offset) const {
    const auto byte = [&](std::int64_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(data_[static_cast<std::size_t>(offset + at)]));
    };
    return static_cast<std::uint16_t>(byte(0) | byte(1) << 8);
}

// The highest end record whose comment fits in the archive, or -1. Bytes after the comment are tolerated.
std::int64_t BookZip::findEndRecord() const {
    const std::int64_t lowest = std::max<std::int64_t>(0, length() - endRecordBytes - longestComment);
    // Searches backwards, so the record nearest the end wins. In a 1,000-byte archive without a
    // comment the first try is 978, and 978 + 22 + 0 fits exactly. Requiring the comment to fit
    // also weeds out many chance matches of the signature.
    for (std::int64_t position = length() - endRecordBytes; position >= lowest; --position) {
        if (u32(position) == endRecordSignature && position + endRecordBytes + u16(position + 20) <= length())
            return position;
    }
    return -1;
}

void BookZip::parseCentralDirectory() {
    if (length() < endRecordBytes) throw BookParseError::corrupted(std::string(BookZipMessages::damaged));
    const std::int64_t end = findEndRecord();
    if (end < 0) throw BookParseError::corrupted(std::string(BookZipMessages::noStructure));
    const std::int64_t count = u16(end + 10);
    const std::int64_t size = u32(end + 12);
    const std::int64_t offset = u32(end + 16);
    // All-ones values are the ZIP64 markers. They are tested before the sums and the entry cap, so
    // a count of 65,535 is reported as ZIP64 and not as too many files.
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF)
        throw BookParseError::corrupted(std::string(BookZipMessages::zip64));
    // Both values come from 32 bits and are added in 64, so the sum cannot overflow.
    if (offset + size > length()) throw BookParseError::corrupted(std::string(BookZipMessages::damagedDirectory));
    if (count > maxEntries) throw BookParseError::tooLarge(std::string(BookZipMessages::tooManyFiles));
    indexHeaders(offset, count);
}

// Walks at most `count` headers; a header that is cut off or is not one ends the walk, keeping what came before.
void BookZip::indexHeaders(std::int64_t position, std::int64_t count) {
    for (std::int64_t walked = 0; walked < count; ++walked) {
        if (position + centralHeaderBytes > length() || u32(position) != centralHeaderSignature) return;
        const std::int64_t nameLength = u16(position + 28);
        const std::int64_t extraLength = u16(position + 30);
        const std::int64_t commentLength = u16(position + 32);
        // Only the name must fit here. The extra field and comment are just stepped over, and the
        // check at the top of the next round catches a position past the end.
        if (position + centralHeaderBytes + nameLength > length()) return;
        const std::string name = lossyUtf8(std::string_view(data_).substr(
            static_cast<std::size_t>(position + centralHeaderBytes), static_cast<std::size_t>(nameLength)));
        const Entry entry{
            {}, u16(position + 10), u16(position + 8), u32(position + 20), u32(position + 24), u32(position + 42)};
        position += centralHeaderBytes + nameLength + extraLength + commentLength;
        // A directory has no content to index, but it still counts towards the headers walked.
        if (name.ends_with('/')) continue;
        std::optional<std::string> path = normalizePath(name);
        // The first of several entries with the same normalised path is kept and later ones are
        // ignored.
        if (!path || entriesByPath_.contains(*path)) continue;
        Entry stored = entry;
        stored.path = *path;
        entriesByPath_.emplace(*path, std::move(stored));
        // Paths differing only in case all stay reachable exactly; the lower-cased form leads to
        // the first of them.
        lowerCasePaths_.try_emplace(text::lowercased(*path), *path);
        orderedPaths_.push_back(std::move(*path));
    }
}

// Resolves the path piece by piece: "a\..\Text/./b.xml" becomes "Text/b.xml", while "a/../../b" is
// refused because its second ".." finds nothing to remove. Backslashes are turned first, so a
// leading one counts as absolute too.
std::optional<std::string> BookZip::normalizePath(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return std::nullopt;
    std::string name(path);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.starts_with('/')) return std::nullopt;
    const std::size_t colon = name.find(':');
    // A single character before the first colon is taken as a drive, so "C:/x" is refused while
    // "note:1.xml" stays.
    if (colon != std::string::npos && text::graphemeCount(std::string_view(name).substr(0, colon)) == 1)
        return std::nullopt;
    // The pieces are views into name, which must not change until they are joined.
    std::vector<std::string_view> pieces;
    std::string_view rest(name);
    while (!rest.empty()) {
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        const std::string_view piece = rest.substr(0, slash);
        rest.remove_prefix(std::min(slash + 1, rest.size()));
        if (piece.empty() || piece == ".") continue;
        if (piece != "..") {
            pieces.push_back(piece);
        } else if (pieces.empty()) {
            return std::nullopt;
        } else {
            pieces.pop_back();
        }
    }
    // A path that cancels itself out, such as "a/..", names nothing.
    if (pieces.empty()) return std::nullopt;
    std::string normalized;
    for (const std::string_view piece : pieces) {
        if (!normalized.empty()) normalized += '/';
        normalized += piece;
    }
    return normalized;
}

std::optional<std::string> BookZip::data(std::string_view path) {
    const std::optional<std::string> normalized = normalizePath(path);
    if (!normalized) return std::nullopt;
    if (const auto exact = entriesByPath_.find(*normalized); exact != entriesByPath_.end())
        return extract(exact->second);
    const auto folded = lowerCasePaths_.find(text::lowercased(*normalized));
    if (folded == lowerCasePaths_.end()) return std::nullopt;
    // at() finds its key because indexHeaders puts every path it folds into both maps.
    return extract(entriesByPath_.at(folded->second));
}

std::optional<std::string> BookZip::extract(const Entry& entry) {
    if ((entry.flags & 1) != 0) return std::nullopt;
    const std::int64_t local = entry.localHeaderOffset;
    if (local + localHeaderBytes > length() || u32(local) != localHeaderSignature) return std::nullopt;
    // The local header's name and extra lengths may differ from the directory's, so the start of
    // the data comes from the local ones. The sizes come from the directory, since a local header
    // may leave them zero.
    const std::int64_t start = local + localHeaderBytes + u16(local + 26) + u16(local + 28);
    if (start + entry.compressedSize > length()) return std::nullopt;
    // With the default caps and 500 MiB already spent, the limit is the remaining 12 MiB, not the
    // 64 MiB allowed to one entry. A spent budget refuses every further read, even of an empty
    // member.
    const std::int64_t limit = std::min(maxTotalBytes_ - inflatedBytes_, maxEntryBytes_);
    if (limit <= 0) return std::nullopt;
    const std::string_view member =
        std::string_view(data_).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(entry.compressedSize));
    if (entry.method == 8) {
        // A failed inflate still costs what it produced: else many names of one bomb would each cost the limit.
        ZipInflation inflation = inflateZipMember(member, limit, entry.uncompressedSize);
        inflatedBytes_ += inflation.produced;
        return std::move(inflation.bytes);
    }
    // A stored member's size is known beforehand, so an oversized one is refused without a copy
    // and without a charge.
    if (entry.method != 0 || entry.compressedSize > limit) return std::nullopt;
    inflatedBytes_ += entry.compressedSize;
    return std::string(member);
}

}  // namespace tolvex
