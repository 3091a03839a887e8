#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/MachineFacts.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::platform {
namespace {

class MachineFactsTest : public testing::Test {
protected:
    void put(const std::string& relative, const std::string& bytes) { test::writeFile(root.path() / relative, bytes); }

    test::TempDir root;
};

TEST_F(MachineFactsTest, MachineIdIsTheFileWithoutSurroundingSpace) {
    EXPECT_EQ(MachineFacts::machineId(root.path()), std::nullopt);
    put("etc/machine-id", "\n");
    EXPECT_EQ(MachineFacts::machineId(root.path()), std::nullopt);
    put("etc/machine-id", " 3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    EXPECT_EQ(MachineFacts::machineId(root.path()), "3d1219c7c4c5404aaa1f6d2a48adfda4");
}

TEST_F(MachineFactsTest, DmiValuesComeAsTheKernelWritesThem) {
    EXPECT_EQ(MachineFacts::dmiValue("product_name", root.path()), std::nullopt);
    put("sys/class/dmi/id/product_name", "XPS 13\n");
    EXPECT_EQ(MachineFacts::dmiValue("product_name", root.path()), "XPS 13\n");
}

TEST(MachineFacts, ThisMachineHasAHostName) {
    const auto host = MachineFacts::hostName();
    ASSERT_TRUE(host);
    EXPECT_FALSE(host->empty());
}

}  // namespace
}  // namespace tolvex::platform
