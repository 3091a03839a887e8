#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Notices/Licenses.hpp"
#include "Settings/SharedData.hpp"
#include "support/SpecialFiles.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using test::TempDir;

void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

TEST(Licenses, LiesBesideTheSharedData) {
    ASSERT_TRUE(Licenses::folder().has_value());
    EXPECT_EQ(*Licenses::folder(), SharedData::resourceFile().parent_path() / "licenses");
}

TEST(Licenses, ReadsOnlyWholeRegularUtf8Files) {
    const TempDir dir;
    write(dir / "text", "Grüße");
    write(dir / "latin1", "Gr\xfc\xdf");
    write(dir / "big", std::string(101, 'x'));
    write(dir / "limit", std::string(100, 'x'));
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(Licenses::readText(dir / "text", 100), "Grüße");
    EXPECT_EQ(Licenses::readText(dir / "limit", 100), std::string(100, 'x'));
    EXPECT_EQ(Licenses::readText(dir / "big", 100), std::nullopt);
    EXPECT_EQ(Licenses::readText(dir / "latin1", 100), std::nullopt);
    EXPECT_EQ(Licenses::readText(dir / "missing", 100), std::nullopt);
    EXPECT_EQ(Licenses::readText(dir / "folder", 100), std::nullopt);
    EXPECT_TRUE(
        test::endsPromptly([&] { EXPECT_EQ(Licenses::readText(dir / "fifo", 100), std::nullopt); }, dir / "fifo"));
}

TEST(Licenses, HasNoDocumentWithoutAnIndexThatDecodes) {
    const TempDir dir;
    EXPECT_EQ(Licenses::document(dir / "absent", "en"), std::nullopt);
    EXPECT_EQ(Licenses::document(dir.path(), "en"), std::nullopt);
    write(dir / "index.json", R"({"app": "A"})");
    EXPECT_EQ(Licenses::document(dir.path(), "en"), std::nullopt);
    write(dir / "index.json", R"({"app": "A", "groups": []})");
    EXPECT_TRUE(Licenses::document(dir.path(), "en").has_value());
}

}  // namespace
}  // namespace tolvex
