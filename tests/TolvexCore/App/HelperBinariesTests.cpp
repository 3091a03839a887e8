#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "App/HelperBinaries.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

void makeFile(const fs::path& file, mode_t mode) {
    std::ofstream(file) << "#!/bin/sh\n";
    chmod(file.c_str(), mode);
}

// Points the lookup at a folder of the test's own and puts it back afterwards.
class HelperBinariesTest : public testing::Test {
protected:
    void SetUp() override { HelperBinaries::directory = helpers.path(); }
    void TearDown() override { HelperBinaries::directory.reset(); }
    TempDir helpers;
};

enum class Kind { executable, notExecutable, folder, missing, linkToExecutable, linkToFolder };

struct PathCase {
    const char* what;
    Kind kind;
    bool found;
};

class HelperPath : public HelperBinariesTest, public testing::WithParamInterface<PathCase> {};

TEST_P(HelperPath, AnswersOnlyExecutableFiles) {
    const auto& c = GetParam();
    const fs::path candidate = helpers / "vadscan";
    switch (c.kind) {
        case Kind::executable:
            makeFile(candidate, 0755);
            break;
        case Kind::notExecutable:
            makeFile(candidate, 0644);
            break;
        case Kind::folder:
            fs::create_directory(candidate);
            break;
        case Kind::missing:
            break;
        case Kind::linkToExecutable:
            makeFile(helpers / "real", 0755);
            fs::create_symlink(helpers / "real", candidate);
            break;
        case Kind::linkToFolder:
            fs::create_directory(helpers / "real");
            fs::create_symlink(helpers / "real", candidate);
            break;
    }
    const auto found = HelperBinaries::path("vadscan");
    if (c.found) {
        ASSERT_TRUE(found) << c.what;
        EXPECT_EQ(*found, candidate) << c.what;
    } else {
        EXPECT_FALSE(found) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HelperPath,
                         testing::Values(PathCase{"executable file", Kind::executable, true},
                                         PathCase{"file without execute permission", Kind::notExecutable, false},
                                         PathCase{"folder of that name", Kind::folder, false},
                                         PathCase{"missing", Kind::missing, false},
                                         PathCase{"link to an executable", Kind::linkToExecutable, true},
                                         PathCase{"link to a folder", Kind::linkToFolder, false}));

// A helper left in the build's own helper folder, removed again at the end.
class BuildTreeHelper {
public:
    BuildTreeHelper() : file_(test::helperDir() / ("test-helper-" + std::to_string(getpid()))) {
        makeFile(file_, 0755);
    }
    ~BuildTreeHelper() { fs::remove(file_); }
    std::string name() const { return file_.filename().string(); }
    const fs::path& file() const { return file_; }

private:
    fs::path file_;
};

TEST(HelperBinaries, DefaultFolderIsLibexecBesideTheExecutables) {
    ASSERT_FALSE(HelperBinaries::directory);
    BuildTreeHelper helper;
    const auto found = HelperBinaries::path(helper.name());
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(*found, helper.file()));
    EXPECT_FALSE(HelperBinaries::path("sh")) << "PATH is never searched";
}

TEST_F(HelperBinariesTest, DirectoryReplacesTheDefaultFolder) {
    BuildTreeHelper inDefaultFolder;
    EXPECT_FALSE(HelperBinaries::path(inDefaultFolder.name())) << "no other folder is tried";

    makeFile(helpers / inDefaultFolder.name(), 0755);
    EXPECT_EQ(HelperBinaries::path(inDefaultFolder.name()), helpers / inDefaultFolder.name());
}

}  // namespace
}  // namespace tolvex
