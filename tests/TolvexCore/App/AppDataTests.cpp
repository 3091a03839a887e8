#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "App/AppData.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

void write(const fs::path& file, std::size_t bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << std::string(bytes, 'x');
}

std::int64_t allocated(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(lstat(file.c_str(), &info), 0) << file;
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

// Every XDG home unset, so that locations follow the given home folder.
class AppDataTest : public testing::Test {
protected:
    TempDir home;
    ScopedEnv data{"XDG_DATA_HOME", std::nullopt};
    ScopedEnv state{"XDG_STATE_HOME", std::nullopt};
    ScopedEnv cache{"XDG_CACHE_HOME", std::nullopt};
    ScopedEnv config{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnv homeVariable{"HOME", home.path().string()};
};

TEST_F(AppDataTest, LocationsInFixedOrderUnderTheGivenHome) {
    const std::vector<fs::path> expected{home / ".local/share/Tolvex", home / ".local/state/Tolvex",
                                         home / ".cache/com.tolvex.app"};
    EXPECT_EQ(AppData::locations(home.path(), "com.tolvex.app", "Tolvex"), expected);

    const auto other = AppData::locations(home.path(), "org.example", "Other");
    EXPECT_EQ(other[0], home / ".local/share/Other");
    EXPECT_EQ(other[1], home / ".local/state/Tolvex") << "the log folder does not follow the folder name";
    EXPECT_EQ(other[2], home / ".cache/org.example");
}

TEST_F(AppDataTest, LocationsFollowXdgVariables) {
    TempDir elsewhere;
    ScopedEnv dataHome("XDG_DATA_HOME", (elsewhere / "data").string());
    ScopedEnv stateHome("XDG_STATE_HOME", (elsewhere / "state").string());
    ScopedEnv cacheHome("XDG_CACHE_HOME", "relative/is/ignored");
    const std::vector<fs::path> expected{elsewhere / "data/Tolvex", elsewhere / "state/Tolvex",
                                         home / ".cache/com.tolvex.app"};
    EXPECT_EQ(AppData::locations(home.path(), "com.tolvex.app", "Tolvex"), expected);
}

TEST_F(AppDataTest, HomeIsTheHomeVariable) { EXPECT_EQ(AppData::home(), home.path()); }

TEST_F(AppDataTest, SizeCountsAllocatedBlocksOfRegularFiles) {
    const fs::path single = home / "single.bin";
    write(single, 10000);
    EXPECT_EQ(AppData::size({single}), allocated(single));
    EXPECT_GE(AppData::size({single}), 10000);

    const fs::path folder = home / "folder";
    write(folder / "a.bin", 5000);
    write(folder / ".hidden/b.bin", 70000);
    write(folder / "deep/er/c.bin", 1);
    const std::int64_t filesBelow =
        allocated(folder / "a.bin") + allocated(folder / ".hidden/b.bin") + allocated(folder / "deep/er/c.bin");
    EXPECT_EQ(AppData::size({folder}), filesBelow);
    EXPECT_EQ(AppData::size({single, folder, home / "missing"}), allocated(single) + filesBelow);
}

TEST_F(AppDataTest, SizeOfNothing) {
    EXPECT_EQ(AppData::size({}), 0);
    EXPECT_EQ(AppData::size({home / "missing"}), 0);
    fs::create_directory(home / "empty");
    EXPECT_EQ(AppData::size({home / "empty"}), 0);
}

TEST_F(AppDataTest, SizeIsNotTheLogicalLength) {
    const fs::path sparse = home / "sparse.bin";
    const int fd = open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 64 << 20), 0);
    close(fd);
    EXPECT_LT(AppData::size({sparse}), 64 << 20);
}

TEST_F(AppDataTest, SizeDoesNotFollowLinks) {
    TempDir outside;
    write(outside / "big.bin", 200000);
    const fs::path folder = home / "folder";
    write(folder / "own.bin", 100);
    fs::create_symlink(outside / "big.bin", folder / "file-link");
    fs::create_directory_symlink(outside.path(), folder / "folder-link");
    fs::create_symlink(outside / "big.bin", home / "location-link");

    EXPECT_EQ(AppData::size({folder}), allocated(folder / "own.bin"));
    EXPECT_EQ(AppData::size({home / "location-link"}), 0);
}

TEST_F(AppDataTest, DeleteAllRemovesLocationsAndTheDefaultsFile) {
    const auto locations = AppData::locations(home.path(), "com.tolvex.test", "Tolvex");
    write(locations[0] / "config.json", 10);
    write(locations[0] / "models/llm/model.gguf", 10);
    write(locations[1] / "debug.log", 10);
    // the cache location does not exist and is skipped silently
    const fs::path defaults = AppData::defaultsFile("com.tolvex.test");
    EXPECT_EQ(defaults, home / ".config/com.tolvex.test.conf");
    write(defaults, 10);

    EXPECT_TRUE(AppData::deleteAll(locations, "com.tolvex.test").empty());
    for (const auto& location : locations) EXPECT_FALSE(fs::exists(location)) << location;
    EXPECT_FALSE(fs::exists(defaults));
    EXPECT_TRUE(fs::exists(home / ".local/share")) << "only the locations themselves go";
}

TEST_F(AppDataTest, DeleteAllOfMissingLocationsStillClearsTheDefaults) {
    const fs::path defaults = AppData::defaultsFile("com.tolvex.test");
    write(defaults, 10);
    EXPECT_TRUE(AppData::deleteAll({home / "missing", home / "also/missing"}, "com.tolvex.test").empty());
    EXPECT_FALSE(fs::exists(defaults));
}

TEST_F(AppDataTest, DeleteAllWithoutDomainLeavesTheDefaults) {
    const fs::path defaults = AppData::defaultsFile("com.tolvex.test");
    const fs::path data = home / ".local/share/data";
    write(defaults, 10);
    write(data / "file", 10);
    EXPECT_TRUE(AppData::deleteAll({data}, std::nullopt).empty());
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(fs::exists(defaults));
}

TEST_F(AppDataTest, DeleteAllNeverFollowsLinksOutOfALocation) {
    TempDir outside;
    const fs::path data = home / ".local/share/data";
    const fs::path linkLocation = home / ".cache/link-location";
    write(outside / "keep/file", 10);
    write(data / "own", 10);
    fs::create_directory_symlink(outside / "keep", data / "link-inside");
    fs::create_directories(linkLocation.parent_path());
    fs::create_directory_symlink(outside / "keep", linkLocation);

    EXPECT_TRUE(AppData::deleteAll({data, linkLocation}, std::nullopt).empty());
    EXPECT_FALSE(fs::exists(data));
    EXPECT_FALSE(fs::exists(fs::symlink_status(linkLocation)));
    EXPECT_TRUE(fs::exists(outside / "keep/file"));
}

TEST_F(AppDataTest, DeleteAllAnswersWhatItCouldNotRemoveAndGoesOn) {
    // A file of /proc cannot be removed, not even by root; as an entry of the data home it counts as the app's.
    ScopedEnv dataHome("XDG_DATA_HOME", "/proc/self");
    const fs::path stuck = "/proc/self/comm";
    const fs::path first = home / ".cache/first";
    const fs::path last = home / ".local/state/last";
    write(first / "file", 10);
    write(last / "file", 10);

    const auto failed = AppData::deleteAll({first, home / ".cache/missing", stuck, last}, std::nullopt);
    EXPECT_EQ(failed, std::vector<std::string>{stuck.string()});
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(last));
}

TEST_F(AppDataTest, LocationsRefuseANameThatIsNotAnEntryOfItsOwn) {
    for (const char* name : {"", ".", "..", "a/b", "/", "../Tolvex"}) {
        EXPECT_THROW(AppData::locations(home.path(), "com.tolvex.app", name), std::invalid_argument) << name;
        EXPECT_THROW(AppData::locations(home.path(), name, "Tolvex"), std::invalid_argument) << name;
    }
}

TEST_F(AppDataTest, DeleteAllLeavesEverythingThatIsNotTheAppsOwn) {
    const fs::path own = home / ".local/share/Tolvex";
    write(own / "config.json", 10);
    write(home / "Documents/letter.txt", 10);
    write(home / ".local/share/other-app/file", 10);
    write(home / ".cache/com.tolvex.app/file", 10);
    const fs::path notOwn[] = {
        home.path(),            // the home folder
        home / ".local",        // above the shared folders
        home / ".local/share",  // the data home itself
        home / ".cache/",       // the cache home, spelt as a folder
        home / "Documents",     // not where the app keeps anything
        own / "..",             // the data home again, through the app's folder
        home / ".local/share/Tolvex/../other-app",
    };
    for (const fs::path& location : notOwn) {
        EXPECT_EQ(AppData::deleteAll({location}, std::nullopt), std::vector<std::string>{location.string()})
            << location;
        EXPECT_TRUE(fs::exists(home / "Documents/letter.txt")) << location;
        EXPECT_TRUE(fs::exists(own / "config.json")) << location;
        EXPECT_TRUE(fs::exists(home / ".local/share/other-app/file")) << location;
        EXPECT_TRUE(fs::exists(home / ".cache/com.tolvex.app/file")) << location;
    }
}

}  // namespace
}  // namespace tolvex
