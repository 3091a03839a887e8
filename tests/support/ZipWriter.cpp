/*
 * Puts ZIP archives together in memory, field by field, writing the values a member or archive
 * sets even where they contradict the data. ZipArchive::bytes() makes one pass over the members,
 * appending local headers to the output while gathering the central directory aside, since each
 * central header needs the offset its local header got. The directory and the end record follow.
 */
#include "support/ZipWriter.hpp"

#include <zlib.h>

#include <stdexcept>

namespace tolvex::test {
namespace {

void putU16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, and low byte first within it: 0x04034B50 comes out as 50 4B 03 04.
void putU32(std::string& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

std::string localHeader(const ZipMember& member) {
    const std::string& name = member.localName ? *member.localName : member.name;
    std::string out;
    putU32(out, member.localSignature);
    putU16(out, 20);
    putU16(out, member.flags);
    putU16(out, member.method);
    putU32(out, 0);  // time and date
    putU32(out, 0);  // CRC-32, never checked
    // The data's real length even when `compressedSize` is set: that override reaches the central
    // header alone.
    putU32(out, static_cast<std::uint32_t>(member.data.size()));
    putU32(out, member.uncompressedSize);
    putU16(out, static_cast<std::uint32_t>(name.size()));
    putU16(out, static_cast<std::uint32_t>(member.localExtra.size()));
    return out + name + member.localExtra + member.data;
}

std::string centralHeader(const ZipMember& member, std::uint32_t localOffset) {
    std::string out;
    putU32(out, member.centralSignature);
    putU16(out, 20);
    putU16(out, 20);
    putU16(out, member.flags);
    putU16(out, member.method);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, member.compressedSize.value_or(static_cast<std::uint32_t>(member.data.size())));
    putU32(out, member.uncompressedSize);
    putU16(out, static_cast<std::uint32_t>(member.name.size()));
    putU16(out, static_cast<std::uint32_t>(member.extra.size()));
    putU16(out, static_cast<std::uint32_t>(member.comment.size()));
    // Disk number and internal attributes, then the external attributes.
    putU16(out, 0);
    putU16(out, 0);
    putU32(out, 0);
    putU32(out, member.localHeaderOffset.value_or(localOffset));
    return out + member.name + member.extra + member.comment;
}

}  // namespace

std::string rawDeflate(const std::string& content) {
    z_stream stream{};
    // Negative window bits leave out the zlib header and trailer, giving the bare stream that
    // method 8 stands for.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound needs the initialised stream; room for the worst case lets one Z_FINISH call
    // complete the work.
    std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Trimming and deflateEnd come before the status check, so the throw does not leak zlib's
    // state.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}

ZipMember storedMember(std::string name, std::string content) {
    // Taken first, because `content` is moved from before `uncompressedSize` is initialised.
    const auto size = static_cast<std::uint32_t>(content.size());
    return {.name = std::move(name), .data = std::move(content), .uncompressedSize = size};
}

ZipMember deflatedMember(std::string name, const std::string& content) {
    return {.name = std::move(name),
            .data = rawDeflate(content),
            .method = 8,
            .uncompressedSize = static_cast<std::uint32_t>(content.size())};
}

std::string ZipArchive::bytes() const {
    std::string out;
    std::string directory;
    for (const ZipMember& member : members) {
        // The offset before anything is appended. A first member "a" with 2 bytes and no extra
        // takes 30 + 1 + 2 bytes, so the next one starts at 33. With `writeLocal` false nothing is
        // appended, and the following member gets the same offset.
        const auto offset = static_cast<std::uint32_t>(out.size());
        if (member.writeLocal) out += localHeader(member);
        directory += centralHeader(member, offset);
    }
    // Measured before the directory is appended; `afterDirectory` counts neither here nor in the
    // directory's size.
    const auto start = static_cast<std::uint32_t>(out.size());
    out += directory + afterDirectory;
    putU32(out, 0x06054B50);
    putU16(out, 0);
    putU16(out, 0);
    const std::uint16_t count = totalEntries.value_or(static_cast<std::uint16_t>(members.size()));
    // Written twice: the entries on this disk and the entries in all.
    putU16(out, count);
    putU16(out, count);
    putU32(out, directorySize.value_or(static_cast<std::uint32_t>(directory.size())));
    putU32(out, directoryOffset.value_or(start));
    putU16(out, commentLength.value_or(static_cast<std::uint16_t>(comment.size())));
    return out + comment + afterEnd;
}

}  // namespace tolvex::test
