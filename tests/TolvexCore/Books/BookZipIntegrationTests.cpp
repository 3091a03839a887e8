// Archives written by Info-ZIP's zip, as a file, to a pipe and from a pipe, read back through BookZip and
// compared with the files they were made from and with what unzip gives.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookZip.hpp"
#include "support/ChildProcess.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using test::ChildProcess;
using test::TempDir;
using test::writeFile;

// Runs a fixed shell script in `folder` with its arguments as $1, $2, …; returns the exit status.
int zipShell(const std::filesystem::path& folder, const std::string& script,
             const std::vector<std::string>& arguments) {
    // With `sh -c`, the first argument after the script becomes $0. The folder takes that place,
    // so `arguments` start at $1. The quotes keep paths with spaces whole, and `&&` keeps the
    // script from running in the wrong folder if `cd` fails.
    std::vector<std::string> all = {"-c", "cd \"$0\" && " + script, folder.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ChildProcess child("sh", all);
    // Waits for the shell to end, so the files the script wrote are complete when the caller reads
    // them.
    return child.wait();
}

// One way of making an archive and what BookZip should see in it. The order of `members` counts,
// because it is compared with `allPaths` as a list. When `error` is set, opening must fail and
// `members` is not used.
struct ZipToolCase {
    std::string name;
    std::string script;                                          // makes out.zip from a.txt, dir/b.txt and c.bin
    std::vector<std::pair<std::string, std::string>> members{};  // path in the archive, file it holds
    std::optional<std::string> error{};
};

TEST(BookZipTool, ArchivesOfInfoZip) {
    const TempDir folder;
    std::string prose;
    // Repetitive text that deflates well, with Cyrillic letters so that bytes above 127 are
    // covered too.
    for (int line = 0; line < 20'000; ++line) prose += "Строка " + std::to_string(line) + " of the book.\n";
    std::string binary;
    // Since 251 is prime, the values run through 0 to 250 in a mixed order (0, 131, 11, 142, …)
    // before they repeat. They include zero bytes and line ends, which a reader treating the data
    // as text would damage.
    for (int byte = 0; byte < 70'000; ++byte) binary += static_cast<char>(byte * 131 % 251);
    writeFile(folder / "a.txt", prose);
    writeFile(folder / "dir/b.txt", "hi\n");
    writeFile(folder / "c.bin", binary);
    // In the order in which the commands name the files. `zip -r` also stores an entry for the
    // folder "dir/" itself; it is missing here because `allPaths` is expected to list files only.
    const std::vector<std::pair<std::string, std::string>> all = {
        {"a.txt", "a.txt"}, {"dir/b.txt", "dir/b.txt"}, {"c.bin", "c.bin"}};
    // Writing to a pipe, zip cannot go back to fill in a local header, so sizes and checksum
    // follow the data. Reading from a pipe, it has no file name and stores the member as "-". `-0`
    // stores without compression, and `-fz` forces ZIP64 records, which BookZip refuses.
    const std::vector<ZipToolCase> cases = {
        {"plain", "zip -q -r out.zip a.txt dir c.bin", all},
        {"stored", "zip -q -0 out.zip a.txt dir/b.txt c.bin", all},
        {"to a pipe", "zip -q - a.txt dir/b.txt c.bin | cat > out.zip", all},
        {"from a pipe", "zip -q out.zip - < a.txt", {{"-", "a.txt"}}},
        {"forced ZIP64", "zip -q -fz out.zip a.txt c.bin", {}, std::string(BookZipMessages::zip64)},
    };
    for (const ZipToolCase& row : cases) {
        SCOPED_TRACE(row.name);
        // zip adds to an archive that already exists, so a leftover from the previous row would
        // bring its members along.
        std::filesystem::remove(folder / "out.zip");
        ASSERT_EQ(zipShell(folder.path(), row.script, {}), 0);
        const std::string archive = test::readFile(folder / "out.zip");
        if (row.error) {
            try {
                BookZip zip(archive);
                ADD_FAILURE() << "opened";
            } catch (const BookParseError& error) {
                // Compares the whole error, so the kind as well as the message must match.
                EXPECT_EQ(error, BookParseError::corrupted(*row.error));
            }
            continue;
        }
        BookZip zip(archive);
        std::vector<std::string> paths;
        for (const auto& [path, file] : row.members) paths.push_back(path);
        EXPECT_EQ(zip.allPaths(), paths);
        std::int64_t read = 0;
        for (const auto& [path, file] : row.members) {
            const std::optional<std::string> bytes = zip.data(path);
            ASSERT_TRUE(bytes) << path;
            EXPECT_EQ(*bytes, test::readFile(folder / file)) << path;
            read += static_cast<std::int64_t>(bytes->size());
            // The counter equals the sum of the sizes read so far, for stored members as much as
            // for deflated ones.
            EXPECT_EQ(zip.inflatedBytes(), read);
            if (path == "-") continue;  // unzip takes "-" for an option
            // The second opinion: unzip unpacks the same member to a file. The path is passed as
            // an argument and not pasted into the script, so the shell does not interpret its
            // characters.
            ASSERT_EQ(zipShell(folder.path(), "unzip -p out.zip \"$1\" > unzipped", {path}), 0);
            EXPECT_EQ(*bytes, test::readFile(folder / "unzipped")) << path;
        }
    }
}

// Every member of the live manual's EPUBs, in every language, as unzip unpacks it.
TEST(BookZipTool, TheLiveManualEpubsReadAsUnzipGivesThem) {
    for (const std::string language : {"ca", "de", "en", "es", "fr", "it", "ja", "pl", "pt_BR", "ro"}) {
        SCOPED_TRACE(language);
        // These archives were not made by this test, so names, order and compression are whatever
        // the book's own tools chose.
        const std::filesystem::path epub =
            test::corpusFile("live-manual-epub", "usr/share/doc/live-manual/epub/live-manual." + language + ".epub");
        const TempDir folder;
        // Unpacks the whole book and writes the member names one per line in archive order. If
        // unpacking fails, `&&` skips the listing and the status is not 0.
        ASSERT_EQ(zipShell(folder.path(), "unzip -qq \"$1\" -d unpacked && unzip -Z1 \"$1\" > names", {epub.string()}),
                  0);
        std::vector<std::string> names;
        std::istringstream listing(test::readFile(folder / "names"));
        // Folder entries end with '/' and are skipped, because `allPaths` does not list them.
        for (std::string name; std::getline(listing, name);)
            if (!name.ends_with('/')) names.push_back(name);
        BookZip zip(test::readFile(epub));
        EXPECT_EQ(zip.allPaths(), names);
        // Keeps the loop below from passing without comparing anything, should the listing be
        // almost empty.
        EXPECT_GT(names.size(), 10U);
        std::int64_t read = 0;
        for (const std::string& name : names) {
            const std::optional<std::string> bytes = zip.data(name);
            ASSERT_TRUE(bytes) << name;
            EXPECT_EQ(*bytes, test::readFile(folder.path() / "unpacked" / name)) << name;
            read += static_cast<std::int64_t>(bytes->size());
            // Checked after each member, so a wrong charge is reported at the member that caused
            // it.
            EXPECT_EQ(zip.inflatedBytes(), read);
        }
    }
}

}  // namespace
}  // namespace tolvex
