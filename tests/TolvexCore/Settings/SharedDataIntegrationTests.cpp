#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/ProcessInfo.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

// A program that prints the shared.json it uses, copied into a prefix of its own as an installation would put it.
class InstalledProgram : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(prefix / "bin");
        fs::copy_file(platform::ProcessInfo::executableFolder().value() / "tolvex_test_resource_file", program);
    }

    // The program's two lines of output and its exit status.
    std::pair<std::string, int> run() {
        test::ChildProcess child(program, {}, {{}, prefix / "output.txt"});
        const int status = child.wait();
        return {test::readFile(prefix / "output.txt"), status};
    }

    test::TempDir prefix;
    fs::path program = prefix / "bin/tolvex_test_resource_file";
    fs::path installed = prefix / "share/tolvex/shared.json";
};

TEST_F(InstalledProgram, ReadsTheInstalledSharedDataOnly) {
    const auto [missing, failed] = run();
    EXPECT_EQ(missing.substr(0, missing.find('\n')), installed.string());
    EXPECT_EQ(failed, 1) << "without its own copy it reads nothing else: " << missing;

    fs::create_directories(installed.parent_path());
    std::ofstream(installed) << R"({"presets": {}})";
    EXPECT_EQ(run(), std::make_pair(installed.string() + "\nread\n", 0));
}

}  // namespace
}  // namespace tolvex
