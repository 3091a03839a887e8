/*
 * Checks the limits that BookZip puts on the work an archive can cause: a cap for each member, a
 * cap for all reads together and a cap on the number of entries. Archives are built in memory,
 * members are read one after another, and `inflatedBytes` is compared after the reads. That
 * counter belongs to the BookZip object and only grows here, so the order of the reads decides
 * which of them still succeed. A refused read gives nullopt, while too many entries make the
 * constructor throw.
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

// Taken from the class and not written out, so these tests follow a change of the default caps.
constexpr std::int64_t entryCap = BookZip::defaultMaxEntryBytes;
constexpr std::int64_t totalCap = BookZip::defaultMaxTotalBytes;

// A member of zeros that inflates to `bytes`: deflate makes about a thousandth of it.
ZipMember zeroBomb(std::string name, std::int64_t bytes) {
    // The zeros are built in full in memory before they are deflated, so a call needs `bytes` of
    // memory for a moment.
    return deflatedMember(std::move(name), std::string(static_cast<std::size_t>(bytes), '\0'));
}

std::string numberedName(std::size_t index) { return "f" + std::to_string(index); }

TEST(BookZipBudget, SmallCapsBoundEachReadAndTheTotal) {
    // The last two arguments are the member cap, 5, and the total cap, 10.
    BookZip zip(ZipArchive{.members = {storedMember("four", "1234"), storedMember("five", "12345"),
                                       deflatedMember("six", "123456")}}
                    .bytes(),
                5, 10);
    EXPECT_EQ(zip.maxEntryBytes(), 5);
    EXPECT_EQ(zip.maxTotalBytes(), 10);
    const std::vector<std::pair<std::string, std::optional<std::string>>> reads = {
        {"six", std::nullopt},  // inflates past the member cap: costs the cap
        {"five", "12345"},
        {"four", std::nullopt},  // 4 bytes with 0 left
        {"five", std::nullopt}};
    // "six" is cut off at 5 bytes and costs 5 though it gives nothing. "five" brings the total to
    // 10, and the two reads after that are refused without adding to it.
    const std::vector<std::int64_t> inflatedAfter = {5, 10, 10, 10};
    for (std::size_t at = 0; at < reads.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(zip.data(reads[at].first), reads[at].second);
        EXPECT_EQ(zip.inflatedBytes(), inflatedAfter[at]);
    }
}

TEST(BookZipBudget, StoredMemberLargerThanWhatIsLeft) {
    // Each member fits the cap of 8, so only the total of 6 can refuse a read here.
    BookZip zip(ZipArchive{.members = {storedMember("four", "1234"), storedMember("three", "123")}}.bytes(), 8, 6);
    EXPECT_EQ(zip.data("four"), "1234");
    // Only 2 bytes are left and 4 are needed. A stored member's size is known without inflating,
    // so the refusal costs nothing and the counter stays at 4.
    EXPECT_EQ(zip.data("four"), std::nullopt);
    EXPECT_EQ(zip.inflatedBytes(), 4);
    EXPECT_EQ(zip.data("three"), std::nullopt);
    // An unknown name gives nullopt as well and is not charged.
    EXPECT_EQ(zip.data("x"), std::nullopt);
    EXPECT_EQ(zip.inflatedBytes(), 4);
}

TEST(BookZipBudget, MemberOfExactlyTheCapIsReadAndOneByteMoreIsNot) {
    BookZip zip(ZipArchive{.members = {zeroBomb("exact", entryCap), zeroBomb("over", entryCap + 1)}}.bytes());
    const std::optional<std::string> exact = zip.data("exact");
    // ASSERT ends the test here if the read failed, since the next lines dereference the optional.
    ASSERT_TRUE(exact);
    EXPECT_EQ(static_cast<std::int64_t>(exact->size()), entryCap);
    EXPECT_EQ(exact->find_first_not_of('\0'), std::string::npos);
    EXPECT_EQ(zip.inflatedBytes(), entryCap);
    EXPECT_EQ(zip.data("over"), std::nullopt);
    // The member one byte too large is charged the cap and not the cap plus one: inflating stops
    // at the limit.
    EXPECT_EQ(zip.inflatedBytes(), 2 * entryCap);
}

TEST(BookZipBudget, NothingIsReadOnceTheTotalIsSpent) {
    BookZip zip(ZipArchive{.members = {zeroBomb("big", entryCap), storedMember("small", "s")}}.bytes());
    // Reads the same member again and again. Each read is charged in full, so repeating a name
    // does not get round the total. The loop ends with the total exactly spent, which relies on
    // `totalCap` being a multiple of `entryCap`.
    for (std::int64_t read = 1; read * entryCap <= totalCap; ++read) {
        const std::optional<std::string> bytes = zip.data("big");
        ASSERT_TRUE(bytes) << read;
        EXPECT_EQ(static_cast<std::int64_t>(bytes->size()), entryCap);
        ASSERT_EQ(zip.inflatedBytes(), read * entryCap);
    }
    // Even a single stored byte is now refused, and the counter no longer moves.
    for (const char* path : {"big", "small", "SMALL", "big"}) {
        EXPECT_EQ(zip.data(path), std::nullopt) << path;
        EXPECT_EQ(zip.inflatedBytes(), totalCap);
    }
}

// Many names for one member that inflates past the cap: each failed read costs its work, so all of them together
// inflate no more than the total cap.
TEST(BookZipBudget, AliasesOfOneBombCostAtMostTheTotal) {
    const std::size_t aliases = BookZip::maxEntries;
    ZipArchive archive{.members = {zeroBomb(numberedName(0), entryCap + 1)}};
    // A copy, not a reference: the push_back calls below may reallocate the vector and would leave
    // a reference dangling.
    const ZipMember bomb = archive.members.front();
    for (std::size_t index = 1; index < aliases; ++index) {
        // Adds only a directory entry that points at the first member's local header at offset 0.
        // With `writeLocal` false no data is repeated, so the archive stays small however many
        // names it has.
        archive.members.push_back(ZipMember{.name = numberedName(index),
                                            .method = 8,
                                            .compressedSize = static_cast<std::uint32_t>(bomb.data.size()),
                                            .uncompressedSize = bomb.uncompressedSize,
                                            .localHeaderOffset = 0,
                                            .writeLocal = false});
    }
    BookZip zip(archive.bytes());
    // Opening succeeds with exactly the allowed number of entries, so what follows tests the byte
    // budget and not the entry count.
    ASSERT_EQ(zip.allPaths().size(), aliases);
    for (std::size_t index = 0; index < aliases; ++index) {
        ASSERT_EQ(zip.data(numberedName(index)), std::nullopt) << index;
        const auto paid = static_cast<std::int64_t>(index + 1) * entryCap;
        // Each failed read adds one `entryCap` until the total is spent; from then on the sum
        // stays at `totalCap`.
        ASSERT_EQ(zip.inflatedBytes(), std::min(paid, totalCap)) << index;
    }
}

TEST(BookZipBudget, EntryCount) {
    // Builds an archive of `headers` empty members. `count` sets the number of entries that the
    // archive claims, which may differ from the number it holds.
    const auto archiveOfCount = [](std::size_t headers, std::optional<std::uint16_t> count) {
        ZipArchive archive{.totalEntries = count};
        for (std::size_t index = 0; index < headers; ++index)
            archive.members.push_back(storedMember(numberedName(index), ""));
        return archive.bytes();
    };
    EXPECT_EQ(BookZip(archiveOfCount(50'000, std::nullopt)).allPaths().size(), 50'000U);
    try {
        BookZip zip(archiveOfCount(50'001, std::nullopt));
        // Reached only if the constructor did not throw, so opening such an archive fails the
        // test.
        ADD_FAILURE() << "opened";
    } catch (const BookParseError& error) {
        EXPECT_EQ(error, BookParseError::tooLarge(std::string(BookZipMessages::tooManyFiles)));
        // The words are Russian because no interface language is installed here.
        EXPECT_EQ(error.errorDescription(), "В архиве слишком много файлов.");
    }
    // The archive claims 50,000 entries but has three headers; the paths come from the headers
    // that are there.
    const BookZip three(archiveOfCount(3, 50'000));
    EXPECT_EQ(three.allPaths(), (std::vector<std::string>{"f0", "f1", "f2"}));
}

}  // namespace
}  // namespace tolvex
