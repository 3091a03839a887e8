#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Cloud/DeviceIdentity.hpp"
#include "Platform/MachineFacts.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

class DeviceIdentityTest : public testing::Test {
protected:
    void put(const std::string& relative, const std::string& bytes) { test::writeFile(root.path() / relative, bytes); }
    void dmi(const std::string& name, const std::string& bytes) { put("sys/class/dmi/id/" + name, bytes); }

    test::TempDir root;
};

TEST(DeviceIdentityHash, IsAStableLowercaseSha256WithTheFixedPrefix) {
    EXPECT_EQ(DeviceIdentity::hashPrefix.size(), 26u);
    EXPECT_EQ(DeviceIdentity::hashPrefix.back(), ':');
    const auto hash = DeviceIdentity::hash("3d1219c7c4c5404aaa1f6d2a48adfda4");
    EXPECT_EQ(hash, DeviceIdentity::hash("3d1219c7c4c5404aaa1f6d2a48adfda4"));
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos) << hash;
    EXPECT_NE(hash, DeviceIdentity::hash("3d1219c7c4c5404aaa1f6d2a48adfda5"));
    // Pinned: a computer keeps its fingerprint across builds.
    EXPECT_EQ(DeviceIdentity::hash(""), "9dad028f4d6d0f1a9301355972de7b9303a8f4063760e9f46aa84e460b26a442");
}

TEST_F(DeviceIdentityTest, FingerprintHashesTheMachineIdAndNeverShowsIt) {
    put("etc/machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    EXPECT_EQ(DeviceIdentity::hardwareIdentifier(root.path()), "3d1219c7c4c5404aaa1f6d2a48adfda4");
    const auto fingerprint = DeviceIdentity::fingerprint(root.path());
    EXPECT_EQ(fingerprint, DeviceIdentity::hash("3d1219c7c4c5404aaa1f6d2a48adfda4"));
    EXPECT_EQ(fingerprint.find("3d1219c7"), std::string::npos);
}

TEST_F(DeviceIdentityTest, WithoutAMachineIdTheHostNameStandsIn) {
    put("etc/machine-id", " \n");
    const auto host = platform::MachineFacts::hostName();
    ASSERT_TRUE(host) << "this machine has a host name";
    EXPECT_EQ(DeviceIdentity::hardwareIdentifier(root.path()), *host);
    EXPECT_EQ(DeviceIdentity::fingerprint(root.path()), DeviceIdentity::hash(*host));
}

TEST_F(DeviceIdentityTest, LabelTakesTheFirstUsableFirmwareName) {
    EXPECT_EQ(DeviceIdentity::label(root.path()), "Linux computer");
    dmi("sys_vendor", "LENOVO\n");
    EXPECT_EQ(DeviceIdentity::label(root.path()), "LENOVO");
    dmi("product_family", std::string("ThinkPad X1 Carbon Gen 11\0", 26));
    EXPECT_EQ(DeviceIdentity::label(root.path()), "ThinkPad X1 Carbon Gen 11");
    dmi("product_name", " \t\n");  // blank: passed over
    EXPECT_EQ(DeviceIdentity::label(root.path()), "ThinkPad X1 Carbon Gen 11");
    dmi("product_name", "\xff\xfe broken\n");  // not UTF-8: passed over
    EXPECT_EQ(DeviceIdentity::label(root.path()), "ThinkPad X1 Carbon Gen 11");
    dmi("product_name", std::string("\tXPS 13 9340 \0\n", 15));
    EXPECT_EQ(DeviceIdentity::label(root.path()), "XPS 13 9340");
}

}  // namespace
}  // namespace tolvex
