#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvex::test {

// One member of an archive a test writes. Every field the headers carry can be set, wrong ones included; the unset
// ones take the values a sound archive has.
struct ZipMember {
    std::string name;                        // as the central directory gives it
    std::optional<std::string> localName{};  // the local header's; `name` when unset
    std::string data{};                      // the member's bytes as stored in the archive
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::optional<std::uint32_t> compressedSize{};     // central; the data's length when unset
    std::uint32_t uncompressedSize = 0;                // central
    std::optional<std::uint32_t> localHeaderOffset{};  // central; where the local header is when unset
    std::uint32_t centralSignature = 0x02014B50;
    std::uint32_t localSignature = 0x04034B50;
    std::string extra{};       // central
    std::string localExtra{};  // local
    std::string comment{};     // central
    bool writeLocal = true;    // false: no local header nor data, for names that share another's
};

// A member stored as it is.
ZipMember storedMember(std::string name, std::string content);
// A member compressed as raw deflate.
ZipMember deflatedMember(std::string name, const std::string& content);
// Raw-deflate bytes of `content`.
std::string rawDeflate(const std::string& content);

// An archive's bytes: local headers with data, then the central directory and the end record.
struct ZipArchive {
    std::vector<ZipMember> members{};
    std::string comment{};
    std::optional<std::uint16_t> totalEntries{};     // the member count when unset
    std::optional<std::uint32_t> directorySize{};    // the headers' length when unset
    std::optional<std::uint32_t> directoryOffset{};  // where they start when unset
    std::optional<std::uint16_t> commentLength{};    // the comment's length when unset
    std::string afterDirectory{};                    // bytes between the last central header and the end record
    std::string afterEnd{};                          // bytes after the end record's comment

    std::string bytes() const;
};

}  // namespace tolvex::test
