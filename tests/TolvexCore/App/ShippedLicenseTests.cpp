#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

// The app licence files of the notices: the default one and every translation.
std::vector<std::string> appLicenseFiles(const json& index) {
    std::vector<std::string> files{index.at("app").get<std::string>()};
    if (const auto localized = index.find("appLocalized"); localized != index.end() && !localized->is_null()) {
        for (const auto& file : *localized) files.push_back(file.get<std::string>());
    }
    return files;
}

// Tolvex is under the GNU GPL version 3 as Debian ships its text. The notices open with that same text, byte for
// byte, after a note on why the whole program is under the GPL, so the licence they show is the one in LICENSE.
TEST(ShippedLicense, IsTheGplThreeAndOpensTheNoticesAfterItsReason) {
    const auto license = test::readFile(test::sourceDir() / "LICENSE");
    ASSERT_FALSE(license.empty());
    EXPECT_EQ(license, test::readFile("/usr/share/common-licenses/GPL-3"));

    const auto folder = test::sourceDir() / "resources/licenses";
    const auto index = json::parse(test::readFile(folder / "index.json"));
    for (const auto& file : appLicenseFiles(index)) {
        SCOPED_TRACE(file);
        const auto text = test::readFile(folder / file);
        ASSERT_GT(text.size(), license.size());
        EXPECT_TRUE(text.ends_with(license));
        const auto reason = text.substr(0, text.size() - license.size());
        EXPECT_TRUE(reason.ends_with("\n\n")) << reason;
        EXPECT_NE(reason.find("version 3 of the License, or (at your option)"), std::string::npos) << reason;
        EXPECT_NE(reason.find("Why the whole program is under the GPL: "), std::string::npos) << reason;
        EXPECT_NE(reason.find("FFmpeg"), std::string::npos) << reason;
    }
}

}  // namespace
}  // namespace tolvex
