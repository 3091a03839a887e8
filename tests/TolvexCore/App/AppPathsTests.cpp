#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "App/AppPaths.hpp"
#include "support/ScopedDebugEnvironment.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using test::ScopedDebugEnvironment;
using test::TempDir;

void write(const fs::path& file, const std::string& text, mode_t mode = 0644) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    chmod(file.c_str(), mode);
}

TEST(AppPaths, FoldersFollowTheXdgHomes) {
    TempDir home;
    TempDir state;
    ScopedDebugEnvironment env(
        {{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}, {"XDG_STATE_HOME", state.path().string()}});
    EXPECT_EQ(AppPaths::support(), home / ".local/share/Tolvex");
    EXPECT_EQ(AppPaths::models(), home / ".local/share/Tolvex/models");
    EXPECT_EQ(AppPaths::logs(), state / "Tolvex");
    EXPECT_FALSE(fs::exists(home / ".local")) << "reading the folders creates nothing";
}

TEST(AppPaths, SupportIgnoresTheDataRootVariable) {
    TempDir data;
    ScopedDebugEnvironment env({{"XDG_DATA_HOME", data.path().string()}, {"TOLVEX_DATA_ROOT", "/elsewhere"}});
    EXPECT_EQ(AppPaths::support(), data / "Tolvex");
    EXPECT_EQ(AppPaths::models(), data / "Tolvex/models");
}

TEST(AppPaths, LogsFolderComesFromTheGivenHomeWhenStateHomeIsUnset) {
    ScopedDebugEnvironment env({{"XDG_STATE_HOME", std::nullopt}});
    EXPECT_EQ(AppPaths::logs("/home/other"), fs::path("/home/other/.local/state/Tolvex"));
}

struct DataRootCase {
    const char* what;
    std::optional<std::string> variable;
    fs::path dataRoot;  // relative expectations are against the current folder
    fs::path models;
};

class ModelPathsFollowDataRoot : public testing::TestWithParam<DataRootCase> {};

TEST_P(ModelPathsFollowDataRoot, Folders) {
    const auto& c = GetParam();
    TempDir data;
    ScopedDebugEnvironment env({{"XDG_DATA_HOME", data.path().string()}, {"TOLVEX_DATA_ROOT", c.variable}});
    const fs::path here = fs::current_path();
    const fs::path base = c.variable ? here : data.path();
    EXPECT_EQ(ModelPaths::dataRoot(), c.dataRoot.empty() ? base : base / c.dataRoot) << c.what;
    EXPECT_EQ(ModelPaths::models(), base / c.models) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelPathsFollowDataRoot,
    testing::Values(DataRootCase{"unset: the data folder", std::nullopt, "Tolvex", "Tolvex/models"},
                    DataRootCase{"absolute", "/srv/tolvex data", "/srv/tolvex data", "/srv/tolvex data/models"},
                    DataRootCase{"untrimmed", "/srv/x ", "/srv/x ", "/srv/x /models"},
                    DataRootCase{"relative", "some/dir", "some/dir", "some/dir/models"},
                    DataRootCase{"empty: the current folder", "", "", "models"}));

TEST(ModelPaths, ReadTheSnapshotNotTheLiveEnvironment) {
    TempDir data;
    ScopedDebugEnvironment env({{"XDG_DATA_HOME", data.path().string()}, {"TOLVEX_DATA_ROOT", std::nullopt}});
    EXPECT_EQ(ModelPaths::models(), AppPaths::models());  // takes the snapshot
    test::ScopedEnv late("TOLVEX_DATA_ROOT", "/late");
    EXPECT_EQ(ModelPaths::dataRoot(), AppPaths::support());
    EXPECT_EQ(ModelPaths::models(), AppPaths::models());
}

class AdoptSettings : public testing::Test {
protected:
    TempDir base;
    const fs::path settings = base / "Tolvex/config.json";
};

TEST_F(AdoptSettings, ShippedBuildTouchesNothing) {
    write(settings, "{\"a\":1}");
    EXPECT_FALSE(AppPaths::adoptCustomerSettingsOnce(base.path(), false));
    EXPECT_EQ(test::readFile(settings), "{\"a\":1}");
    EXPECT_EQ(test::fileMode(settings), 0644u);
}

TEST_F(AdoptSettings, SameFolderNameNeverCopies) {
    EXPECT_FALSE(AppPaths::adoptCustomerSettingsOnce(base.path(), true));
    EXPECT_TRUE(fs::is_empty(base.path())) << "no source: nothing created";

    write(settings, "{\"a\":1}");
    EXPECT_FALSE(AppPaths::adoptCustomerSettingsOnce(base.path(), true));
    EXPECT_EQ(test::readFile(settings), "{\"a\":1}");
    EXPECT_EQ(test::fileMode(settings), 0644u);
}

TEST_F(AdoptSettings, DefaultBaseIsTheDataHome) {
    ScopedDebugEnvironment env({{"XDG_DATA_HOME", base.path().string()}});
    EXPECT_FALSE(AppPaths::adoptCustomerSettingsOnce(std::nullopt, true));
    EXPECT_TRUE(fs::is_empty(base.path()));
}

TEST_F(AdoptSettings, CopiesOnceWithOwnerOnlyMode) {
    const fs::path source = base / "Customer/config.json";
    const fs::path target = base / "Dev/config.json";
    write(source, "{\"theme\":\"dark\"}", 0644);

    const mode_t previousMask = ::umask(022);
    EXPECT_TRUE(AppPaths::detail::adoptSettings(base.path(), "Customer", "Dev"));
    ::umask(previousMask);
    EXPECT_EQ(test::readFile(target), "{\"theme\":\"dark\"}");
    EXPECT_EQ(test::fileMode(target), 0600u);
    EXPECT_EQ(test::fileMode(base / "Dev"), 0700u) << "the data folder it creates is the owner's only";

    write(source, "{\"theme\":\"light\"}");
    EXPECT_FALSE(AppPaths::detail::adoptSettings(base.path(), "Customer", "Dev"));
    EXPECT_EQ(test::readFile(target), "{\"theme\":\"dark\"}") << "an existing settings file is never replaced";
}

TEST_F(AdoptSettings, MissingSourceCreatesNoFolder) {
    EXPECT_FALSE(AppPaths::detail::adoptSettings(base.path(), "Customer", "Dev"));
    EXPECT_FALSE(fs::exists(base / "Dev"));
}

TEST_F(AdoptSettings, TargetFolderBlockedByAFile) {
    write(base / "Customer/config.json", "{}");
    write(base / "Dev", "not a folder");
    EXPECT_FALSE(AppPaths::detail::adoptSettings(base.path(), "Customer", "Dev"));
    EXPECT_EQ(test::readFile(base / "Dev"), "not a folder");
}

}  // namespace
}  // namespace tolvex
