/*
 * Feeds BookZip archives built field by field, many of them damaged on purpose, and checks what it
 * opens, lists and returns. A table supplies most cases: zipCases builds each archive as a string,
 * and the EdgeCases test opens it and compares either the error thrown or the paths, the reads and
 * the running inflatedBytes count. Member and archive fields are overridden before bytes() is
 * called, so a header can state something its data does not bear out. Two further tests cover a
 * deflate stream cut in half and the path rules of normalizePath, which needs no archive.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookZip.hpp"
#include "support/ZipWriter.hpp"

namespace tolvex {
namespace {

using test::deflatedMember;
using test::storedMember;
using test::ZipArchive;
using test::ZipMember;

// Text that deflate shrinks but that has no long runs: a cut-off stream of it still yields a good part.
std::string proseOf(std::size_t bytes) {
    std::string text;
    for (std::size_t line = 0; text.size() < bytes; ++line)
        text +=
            "Line " + std::to_string(line) + " of the book, with words " + std::to_string(line * 7919 % 1000) + ".\n";
    text.resize(bytes);
    return text;
}

BookParseError zipCorrupted(std::string_view message) { return BookParseError::corrupted(std::string(message)); }

struct ZipRead {
    std::string path;
    std::optional<std::string> bytes;    // none: the read is absent
    std::optional<std::int64_t> cost{};  // what the read adds to inflatedBytes; the result's length when unset
};

// One row of the table. With error set the constructor must throw exactly that, and paths and
// reads are not looked at; without it the archive must open and list exactly these paths, in this
// order.
struct ZipCase {
    std::string name;
    std::string archive;
    std::optional<BookParseError> error{};
    std::vector<std::string> paths{};
    std::vector<ZipRead> reads{};
};

ZipArchive archiveOf(std::vector<ZipMember> members) { return {.members = std::move(members)}; }

// Takes the archive by value, so a change made for one row leaves the archive that other rows
// share as it was.
std::string withEnd(ZipArchive archive, const std::function<void(ZipArchive&)>& change) {
    change(archive);
    return archive.bytes();
}

// An archive without members is just its end record, here with the stated numbers. They are not
// checked against each other: a commentLength of 500 promises 500 bytes that the caller adds or
// deliberately leaves out.
std::string endRecord(std::uint16_t count, std::uint32_t size, std::uint32_t offset, std::uint16_t commentLength) {
    ZipArchive empty{
        .totalEntries = count, .directorySize = size, .directoryOffset = offset, .commentLength = commentLength};
    return empty.bytes();
}

std::vector<ZipCase> zipCases() {
    const std::string prose = proseOf(200'000);
    const ZipArchive one = archiveOf({storedMember("a.txt", "alpha")});
    // Method 8 is deflate, and a first byte of all ones selects its reserved block type, so
    // decoding fails before it gives any output. The read is then absent, unlike that of
    // emptyDeflated below.
    ZipMember garbage{.name = "bad.txt", .data = "\xFF\xFF\xFF\xFF", .method = 8, .uncompressedSize = 4};
    ZipMember encrypted = storedMember("secret.txt", "s");
    // Bit 0 of a member's flags marks it as encrypted. Such a member is still listed, but reading
    // it gives nothing.
    encrypted.flags = 1;
    ZipMember method12 = storedMember("bzip2.txt", "b");
    method12.method = 12;
    ZipMember wrongLocal = storedMember("local.txt", "l");
    // One off the local header signature, 0x04034B50. The directory entry is intact, so the member
    // is listed and only the read can notice.
    wrongLocal.localSignature = 0x04034B51;
    ZipMember tooLong = storedMember("long.txt", "l");
    // One byte of data with a million stated: the range would run past the end of the small
    // archive it is put in.
    tooLong.compressedSize = 1'000'000;
    ZipMember farLocal = storedMember("far.txt", "f");
    farLocal.localHeaderOffset = 0x7FFFFFF0;
    ZipMember smallSize = deflatedMember("small.txt", prose);
    // The stated size is no limit: the read must still give all 200,000 bytes. With hugeSize
    // below, which claims almost 4 GiB, it shows that the size in the directory cannot be relied
    // on for the result's length.
    smallSize.uncompressedSize = 1;
    ZipMember hugeSize = deflatedMember("huge.txt", prose);
    hugeSize.uncompressedSize = 0xFFFFFFF0;
    // No compressed bytes at all, though 10 are claimed. The read gives an empty string, not an
    // absent one.
    ZipMember emptyDeflated{.name = "empty.txt", .method = 8, .uncompressedSize = 10};
    ZipMember localNamed = storedMember("named.txt", "n");
    // The local header has its own name and extra lengths, which differ from the directory's. Its
    // data starts 30 + 28 + 300 = 358 bytes in, while the directory's lengths would give 30 + 9 +
    // 7 = 46. The directory's extra field and comment must also be stepped over to reach the entry
    // of after.txt.
    localNamed.localName = "a much longer local name.txt";
    localNamed.localExtra = std::string(300, 'e');
    localNamed.extra = std::string(7, 'x');
    localNamed.comment = "a comment";
    // A header cut off in its name: the walk ends there.
    ZipArchive cutName = archiveOf({storedMember("a.txt", "alpha")});
    // The directory promises two entries. What follows the first is the 46 fixed bytes of a header
    // and 14 of its 400 name bytes, since an archive without a local header starts with its
    // directory.
    cutName.totalEntries = 2;
    cutName.afterDirectory =
        archiveOf({ZipMember{.name = std::string(400, 'n'), .writeLocal = false}}).bytes().substr(0, 60);

    // Where several end records are present, the one nearest the end of the file wins if its
    // comment fits. An inner record claiming 500 comment bytes with only 5 behind it is passed
    // over for the outer one, while an empty record after the archive hides its member, so that
    // row lists no paths.
    return {
        {.name = "21 bytes", .archive = std::string(21, '\0'), .error = zipCorrupted(BookZipMessages::damaged)},
        {.name = "only an empty end record", .archive = ZipArchive{}.bytes()},
        {.name = "no end record",
         .archive = std::string(100, 'x'),
         .error = zipCorrupted(BookZipMessages::noStructure)},
        {.name = "longest comment",
         .archive = withEnd(one, [](ZipArchive& a) { a.comment = std::string(65'535, 'c'); }),
         .paths = {"a.txt"},
         .reads = {{"a.txt", "alpha"}}},
        {.name = "record beyond the longest comment",
         .archive = withEnd(one,
                            [](ZipArchive& a) {
                                // Here 65,534 + 2 = 65,536 bytes follow the record, one more than
                                // the longest comment. The stated 65,535 would fit in them, so
                                // only the distance from the end keeps the record from being
                                // found.
                                a.afterEnd = std::string(2, 't');
                                a.commentLength = 65'535;
                                a.comment = std::string(65'534, 'c');
                            }),
         .error = zipCorrupted(BookZipMessages::noStructure)},
        {.name = "record in the comment running past the end",
         .archive = withEnd(one, [](ZipArchive& a) { a.comment = endRecord(0, 0, 0, 500) + "short"; }),
         .paths = {"a.txt"},
         .reads = {{"a.txt", "alpha"}}},
        {.name = "trailing bytes after the comment",
         .archive = withEnd(one,
                            [](ZipArchive& a) {
                                a.comment = "note";
                                a.afterEnd = "trailing";
                            }),
         .paths = {"a.txt"}},
        {.name = "the higher of two records",
         .archive = withEnd(one, [](ZipArchive& a) { a.afterEnd = endRecord(0, 0, 0, 0); }),
         .reads = {{"a.txt", std::nullopt}}},
        {.name = "entries 0xFFFF",
         .archive = withEnd(one, [](ZipArchive& a) { a.totalEntries = 0xFFFF; }),
         .error = zipCorrupted(BookZipMessages::zip64)},
        {.name = "offset 0xFFFFFFFF",
         .archive = withEnd(one, [](ZipArchive& a) { a.directoryOffset = 0xFFFFFFFF; }),
         .error = zipCorrupted(BookZipMessages::zip64)},
        {.name = "size 0xFFFFFFFF",
         .archive = withEnd(one, [](ZipArchive& a) { a.directorySize = 0xFFFFFFFF; }),
         .error = zipCorrupted(BookZipMessages::zip64)},
        {.name = "directory past the end",
         .archive = withEnd(one, [](ZipArchive& a) { a.directorySize = 200; }),
         .error = zipCorrupted(BookZipMessages::damagedDirectory)},
        {.name = "directory offset and size near the 32-bit end",
         .archive = withEnd(one,
                            [](ZipArchive& a) {
                                // The sum is 0x100000010, which wraps to 0x10 in 32 bits and would
                                // seem to lie inside the archive. The range has to be checked in a
                                // wider type.
                                a.directoryOffset = 0xFFFFFFF0;
                                a.directorySize = 0x20;
                            }),
         .error = zipCorrupted(BookZipMessages::damagedDirectory)},
        {.name = "count 10 over 3 headers and garbage",
         .archive = withEnd(archiveOf({storedMember("1", "a"), storedMember("2", "b"), storedMember("3", "c")}),
                            [](ZipArchive& a) {
                                // The 80 bytes are enough for a whole header but carry no header
                                // signature, so the walk stops there. The three entries already
                                // read are kept and the wrong count is no error.
                                a.totalEntries = 10;
                                a.afterDirectory = std::string(80, 'g');
                            }),
         .paths = {"1", "2", "3"},
         .reads = {{"1", "a"}, {"3", "c"}}},
        {.name = "count smaller than the headers",
         .archive = withEnd(archiveOf({storedMember("1", "a"), storedMember("2", "b")}),
                            [](ZipArchive& a) { a.totalEntries = 1; }),
         .paths = {"1"}},
        {.name = "a header cut off in its name", .archive = cutName.bytes(), .paths = {"a.txt"}},
        {.name = "names that differ in case",
         .archive = archiveOf({storedMember("A.xhtml", "upper"), storedMember("a.xhtml", "lower")}).bytes(),
         .paths = {"A.xhtml", "a.xhtml"},
         .reads = {{"A.xhtml", "upper"}, {"a.xhtml", "lower"}, {"A.XHTML", "upper"}, {"a.XHTML", "upper"}}},
        {.name = "names refused, folded, repeated",
         .archive =
             archiveOf({storedMember("../evil.txt", "e"), storedMember("/etc/x", "e"), storedMember("C:\\x", "e"),
                        storedMember("a/..", "e"), storedMember("dir/", ""), storedMember("x\\y", "first"),
                        storedMember("x/./y", "second"), storedMember("ab:c", "colon"), storedMember("x:y", "drive"),
                        storedMember(std::string("n\0ul", 4), "nul"), storedMember("caf\xE9.txt", "latin")})
                 .bytes(),
         .paths = {"x/y", "ab:c", "caf\xEF\xBF\xBD.txt"},
         .reads = {{"x/y", "first"},
                   {"x\\y", "first"},
                   {".//x/z/../y", "first"},
                   {"../x/y", std::nullopt},
                   {"X/Y", "first"},
                   {"etc/x", std::nullopt},
                   {"ab:c", "colon"},
                   {"caf\xEF\xBF\xBD.txt", "latin"}}},
        {.name = "unreadable members",
         .archive = archiveOf({encrypted, method12, wrongLocal, tooLong, farLocal, garbage}).bytes(),
         .paths = {"secret.txt", "bzip2.txt", "local.txt", "long.txt", "far.txt", "bad.txt"},
         .reads = {{"secret.txt", std::nullopt},
                   {"bzip2.txt", std::nullopt},
                   {"local.txt", std::nullopt},
                   {"long.txt", std::nullopt},
                   {"far.txt", std::nullopt},
                   {"bad.txt", std::nullopt},
                   {"missing.txt", std::nullopt}}},
        {.name = "deflated members",
         .archive = archiveOf({deflatedMember("d.txt", prose), emptyDeflated, smallSize, hugeSize,
                               deflatedMember("zero.txt", ""), storedMember("e.txt", "")})
                        .bytes(),
         .paths = {"d.txt", "empty.txt", "small.txt", "huge.txt", "zero.txt", "e.txt"},
         .reads = {{"d.txt", prose},
                   {"empty.txt", ""},
                   {"small.txt", prose},
                   {"huge.txt", prose},
                   {"zero.txt", ""},
                   {"e.txt", ""},
                   {"d.txt", prose}}},
        {.name = "local name and extra fields",
         .archive = archiveOf({localNamed, storedMember("after.txt", "after")}).bytes(),
         .paths = {"named.txt", "after.txt"},
         .reads = {{"named.txt", "n"}, {"after.txt", "after"}}},
    };
}

TEST(BookZip, EdgeCases) {
    // A lookup prefers the exact name and then falls back to the first entry that matches ignoring
    // case: a.xhtml gives "lower", but a.XHTML gives "upper". Where two members fold to one path,
    // as x\y and x/./y do, the first is kept.
    for (const ZipCase& row : zipCases()) {
        SCOPED_TRACE(row.name);
        if (row.error) {
            try {
                BookZip zip(row.archive);
                ADD_FAILURE() << "opened";
            } catch (const BookParseError& error) {
                EXPECT_EQ(error, *row.error) << error.errorDescription();
            }
            continue;
        }
        BookZip zip(row.archive);
        EXPECT_EQ(zip.allPaths(), row.paths);
        // The map and the list must agree in size, which shows that a repeated path is neither
        // listed twice nor mapped apart.
        EXPECT_EQ(zip.entriesByPath().size(), row.paths.size());
        for (const std::string& path : row.paths) EXPECT_EQ(zip.entriesByPath().at(path).path, path);
        for (const ZipRead& read : row.reads) {
            SCOPED_TRACE(read.path);
            // The counter runs on over all reads of one archive, so each read is judged by the
            // difference. Stored members count too ("alpha" adds 5), a second read of the same
            // member counts again, and an absent result adds nothing.
            const std::int64_t before = zip.inflatedBytes();
            const std::optional<std::string> bytes = zip.data(read.path);
            EXPECT_EQ(bytes, read.bytes);
            const std::int64_t cost = read.cost.value_or(bytes ? static_cast<std::int64_t>(bytes->size()) : 0);
            EXPECT_EQ(zip.inflatedBytes() - before, cost);
        }
    }
}

// A deflate stream cut in half gives what the decoder made of it: a good start of the member.
TEST(BookZip, CutOffDeflateStreamKeepsItsStart) {
    const std::string prose = proseOf(200'000);
    ZipMember cut = deflatedMember("cut.txt", prose);
    cut.data.resize(cut.data.size() / 2);
    BookZip zip(archiveOf({cut}).bytes());
    const std::optional<std::string> bytes = zip.data("cut.txt");
    ASSERT_TRUE(bytes);
    // The exact length depends on where the decoder stops, so the test sets bounds and then
    // compares the bytes with the same length of the original.
    EXPECT_GT(bytes->size(), 50'000U);
    EXPECT_LT(bytes->size(), prose.size());
    EXPECT_EQ(*bytes, prose.substr(0, bytes->size()));
    EXPECT_EQ(zip.inflatedBytes(), static_cast<std::int64_t>(bytes->size()));
}

TEST(BookZip, NormalizePath) {
    // Backslashes become slashes, empty and "." parts go, and ".." takes back the part before it:
    // a/./b//c/../d gives a/b/d. The result is none when ".." has nothing to take back, when
    // nothing is left, or when the path is absolute, holds a null byte or has a colon after a
    // single character.
    const std::vector<std::pair<std::string, std::optional<std::string>>> rows = {
        {"OEBPS\\Text\\ch1.xhtml", "OEBPS/Text/ch1.xhtml"},
        {"a/./b//c/../d", "a/b/d"},
        {"a/b/", "a/b"},
        {"ab:c", "ab:c"},
        {"\xD0\x96\xCC\x81:x", std::nullopt},  // one perceived character, two code points, before the colon
        {"\xD0\x96\xD0\x96:x", "\xD0\x96\xD0\x96:x"},
        {"../x", std::nullopt},
        {"/x", std::nullopt},
        {"\\x", std::nullopt},
        {"C:/x", std::nullopt},
        {"C:\\x", std::nullopt},
        {"x:y", std::nullopt},
        {"a/..", std::nullopt},
        {"a/../../b", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& [path, expected] : rows) EXPECT_EQ(BookZip::normalizePath(path), expected) << path;
}

}  // namespace
}  // namespace tolvex
