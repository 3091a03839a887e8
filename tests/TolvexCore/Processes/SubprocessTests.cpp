#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "App/HelperBinaries.hpp"
#include "Processes/Subprocess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

TEST(SubprocessError, DescriptionIsTheOutputOrTheExitStatus) {
    EXPECT_STREQ(SubprocessError(2, "b c d").what(), "b c d");
    EXPECT_EQ(SubprocessError(1, "").description(), "exit 1");
    EXPECT_EQ(SubprocessError(-1, "").description(), "exit -1");
}

class Disclaimed : public testing::Test {
protected:
    void SetUp() override { HelperBinaries::directory = helpers.path(); }
    void TearDown() override { HelperBinaries::directory.reset(); }
    test::TempDir helpers;
};

TEST_F(Disclaimed, PutsTheCommandBehindSoloexecWhenTheHelperFolderHasIt) {
    const auto unchanged = Subprocess::disclaimed("/m/whisper-cli", {"-m", "a.bin"});
    EXPECT_EQ(unchanged.executable, "/m/whisper-cli");
    EXPECT_EQ(unchanged.arguments, (std::vector<std::string>{"-m", "a.bin"}));

    std::ofstream(helpers / "soloexec") << "#!/bin/sh\n";
    chmod((helpers / "soloexec").c_str(), 0755);
    const auto prefixed = Subprocess::disclaimed("/m/whisper-cli", {"-m", "a.bin"});
    EXPECT_EQ(prefixed.executable, helpers / "soloexec");
    EXPECT_EQ(prefixed.arguments, (std::vector<std::string>{"/m/whisper-cli", "-m", "a.bin"}));
}

}  // namespace
}  // namespace tolvex
