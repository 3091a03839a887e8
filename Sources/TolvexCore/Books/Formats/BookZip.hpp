#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvex {

// The messages of an archive that cannot be opened.
namespace BookZipMessages {
inline constexpr std::string_view damaged = "Архив повреждён.";
inline constexpr std::string_view noStructure = "Не найдена структура ZIP.";
inline constexpr std::string_view damagedDirectory = "Повреждён каталог ZIP.";
inline constexpr std::string_view zip64 = "Архив ZIP64 не поддерживается.";
inline constexpr std::string_view tooManyFiles = "В архиве слишком много файлов.";
}  // namespace BookZipMessages

// A ZIP archive held in memory (one disk, no ZIP64, stored or deflated members, no encryption), indexed once from
// its central directory and then read member by member. Its work is capped: at most `maxEntries` entries, at most
// `maxEntryBytes` from one read and at most `maxTotalBytes` of inflating over its life, failed reads included.
// One reader belongs to one parse on one thread.
class BookZip {
public:
    struct Entry {
        std::string path;
        std::uint16_t method = 0;  // 0 stored, 8 deflated; any other is unreadable
        std::uint16_t flags = 0;   // bit 0 (encrypted) makes the member unreadable
        std::int64_t compressedSize = 0;
        std::int64_t uncompressedSize = 0;
        std::int64_t localHeaderOffset = 0;
    };

    static constexpr std::int64_t maxEntries = 50'000;
    static constexpr std::int64_t defaultMaxEntryBytes = 64LL * 1024 * 1024;
    static constexpr std::int64_t defaultMaxTotalBytes = 512LL * 1024 * 1024;

    // Copies the archive and indexes it. Throws BookParseError (corrupted or tooLarge) when it is unusable.
    explicit BookZip(std::string_view archive, std::int64_t maxEntryBytes = defaultMaxEntryBytes,
                     std::int64_t maxTotalBytes = defaultMaxTotalBytes);

    // The bytes of one member, found by its normalised path, exactly or else ignoring case; none when it is absent
    // or cannot be read within the caps. Every read, a failed inflate too, adds its work to `inflatedBytes`.
    std::optional<std::string> data(std::string_view path);

    // A member name as a path inside the archive: backslashes as "/", no empty, "." or ".." pieces; none for a
    // name with a NUL, an absolute one, one with a drive letter or one climbing above the archive's root.
    static std::optional<std::string> normalizePath(std::string_view path);

    const std::vector<std::string>& orderedPaths() const { return orderedPaths_; }
    const std::vector<std::string>& allPaths() const { return orderedPaths_; }
    const std::unordered_map<std::string, Entry>& entriesByPath() const { return entriesByPath_; }
    std::int64_t maxEntryBytes() const { return maxEntryBytes_; }
    std::int64_t maxTotalBytes() const { return maxTotalBytes_; }
    // Bytes inflated or copied out so far; never falls and never passes `maxTotalBytes`.
    std::int64_t inflatedBytes() const { return inflatedBytes_; }

private:
    void parseCentralDirectory();
    std::int64_t findEndRecord() const;
    void indexHeaders(std::int64_t position, std::int64_t count);
    std::optional<std::string> extract(const Entry& entry);
    std::uint32_t u32(std::int64_t offset) const;
    std::uint16_t u16(std::int64_t offset) const;
    std::int64_t length() const { return static_cast<std::int64_t>(data_.size()); }

    std::string data_;
    std::int64_t maxEntryBytes_;
    std::int64_t maxTotalBytes_;
    std::unordered_map<std::string, Entry> entriesByPath_;
    std::unordered_map<std::string, std::string> lowerCasePaths_;
    std::vector<std::string> orderedPaths_;
    std::int64_t inflatedBytes_ = 0;
};

}  // namespace tolvex
