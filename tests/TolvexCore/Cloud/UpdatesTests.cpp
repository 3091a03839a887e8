#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "Cloud/Updates.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using json = nlohmann::json;

constexpr const char* site = "https://tolvex.app";
const Updates::System ubuntu{"ubuntu", "24.04"};

// A feed as the site publishes it for both apps: the macOS packages, and a Linux page for x86_64 only.
UpdateFeed feed(const std::string& version = "2.0") {
    return {
        version,
        "https://tolvex.app/download/Tolvex-" + version + "-arm64.pkg",
        std::map<std::string, std::string>{{"arm64", "https://tolvex.app/download/Tolvex-" + version + "-arm64.pkg"},
                                           {"x86_64", "https://tolvex.app/download/Tolvex-" + version + "-x86_64.pkg"},
                                           {"linux-x86_64", "https://tolvex.app/download/linux/" + version}},
        std::nullopt,
        std::nullopt,
        std::nullopt};
}

// The same feed without any Linux entry.
UpdateFeed macFeed(const std::string& version = "2.0") {
    auto result = feed(version);
    result.downloads->erase("linux-x86_64");
    return result;
}

TEST(UpdatesIsNewer, ComparesDotSeparatedNumbers) {
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.9", true},      {"1.9", "1.10", false},
        {"1.2", "1.2.0", false},    {"1.2.0", "1.2", false},
        {"2.0.1", "2.0", true},     {"2.0-beta", "2.0", false},
        {"2.0", "2.0-beta", false}, {"2.1", "2.0-beta", true},
        {"1..2", "1.1", true},      {"+3", "2", true},
        {"-1", "0", false},         {"0", "-1", true},
        {"1.2", "1.2", false},      {"99999999999999999999", "1", false},
        {"", "0", false},           {"1", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(Updates::isNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST(UpdatesDownload, ChoosesTheLinuxEntryOfTheProcessorAndNeverAMacPackage) {
    auto both = feed();
    both.downloads->emplace("linux-aarch64", "https://tolvex.app/download/linux");
    EXPECT_EQ(Updates::download(both, CpuArchitecture::x86_64), "https://tolvex.app/download/linux/2.0");
    EXPECT_EQ(Updates::download(both, CpuArchitecture::arm64), "https://tolvex.app/download/linux");
    EXPECT_EQ(Updates::download(feed(), CpuArchitecture::arm64), std::nullopt) << "not the url, nor arm64";
    EXPECT_EQ(Updates::download(macFeed(), CpuArchitecture::x86_64), std::nullopt) << "not the x86_64 package";
    auto bare = macFeed();
    bare.downloads.reset();
    EXPECT_EQ(Updates::download(bare, CpuArchitecture::arm64), std::nullopt);
    EXPECT_EQ(Updates::downloadPath("2.0"), "/download/linux/2.0");
    EXPECT_EQ(Updates::downloadPath(std::nullopt), "/download/linux");
}

TEST(UpdatesOwnDownload, AcceptsOnlyTheDownloadPagesOnTheSitesHost) {
    for (const char* address : {"https://tolvex.app/download/linux/2.0", "https://TOLVEX.app/download/linux/2.0",
                                "https://tolvex.app/download/linux"})
        EXPECT_TRUE(Updates::isOwnDownload(address, "2.0", site)) << address;
    EXPECT_TRUE(Updates::isOwnDownload("https://tolvex.app/download/linux/2.0", "2.0", "http://Tolvex.App"))
        << "the site's scheme is not looked at";
    for (const char* address : {
             "http://tolvex.app/download/linux/2.0",
             "https://tolvex.app:443/download/linux/2.0",
             "https://tolvex.app/download/linux/2.0?x=1",
             "https://tolvex.app/download/linux/2.0#x",
             "https://user@tolvex.app/download/linux/2.0",
             "https://evil.example/download/linux/2.0",
             "https://tolvex.app.evil.example/download/linux/2.0",
             "https://tolvex.app/download/linux/1.9",
             "https://tolvex.app/download/linux/",
             "https://tolvex.app/download/Linux/2.0",
             "https://tolvex.app/download/../download/linux/2.0",
             "https://tolvex.app/download/linu%78/2.0",
             "https://tolvex.app/download/Tolvex-2.0-x86_64.pkg",
             "https://tolvex.app/download/Tolvex-2.0-arm64.pkg",
             "https://tolvex.app/download/linux/Tolvex-2.0-x86_64.pkg",
             "tolvex.app/download/linux/2.0",
         })
        EXPECT_FALSE(Updates::isOwnDownload(address, "2.0", site)) << address;
    EXPECT_FALSE(Updates::isOwnDownload("https://tolvex.app/download/linux/2.0", "2.0", "tolvex.app"));
}

TEST(UpdatesAvailable, OffersOnlyNewerReleasesWithAnOwnLinuxPage) {
    const auto arch = CpuArchitecture::x86_64;
    const auto offered = Updates::available(feed("2.0"), "1.9", ubuntu, site, arch);
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->url, "https://tolvex.app/download/linux/2.0");
    EXPECT_EQ(offered->version, "2.0");
    EXPECT_EQ(offered->downloads, feed("2.0").downloads);

    EXPECT_EQ(Updates::available(feed("2.0"), "2.0", ubuntu, site, arch), std::nullopt);
    EXPECT_EQ(Updates::available(feed("2.0"), "2.1", ubuntu, site, arch), std::nullopt);
    EXPECT_EQ(Updates::available(feed("2.0"), "1.0", ubuntu, site, CpuArchitecture::arm64), std::nullopt)
        << "no aarch64 entry: the macOS package is never the fallback";
    for (const auto architecture : CpuArchitectures::allCases)
        EXPECT_EQ(Updates::available(macFeed("2.0"), "1.0", ubuntu, site, architecture), std::nullopt);
    auto foreign = feed("2.0");
    foreign.downloads->at("linux-x86_64") = "https://mirror.example/download/linux/2.0";
    EXPECT_EQ(Updates::available(foreign, "1.0", ubuntu, site, arch), std::nullopt);
    auto package = feed("2.0");
    package.downloads->at("linux-x86_64") = package.downloads->at("x86_64");
    EXPECT_EQ(Updates::available(package, "1.0", ubuntu, site, arch), std::nullopt);
}

// A version goes into the page's path, so only a plain dotted version is ever offered, and the page offered is
// written from that version alone: another text could make the browser open another page of the site.
TEST(UpdatesAvailable, OnlyAPlainDottedVersionIsOffered) {
    struct Case {
        std::string version;
        bool offered;
    };
    const Case cases[] = {
        {"2", true},
        {"2.0", true},
        {"10.20.30.40", true},
        {"1.0.0.01", true},
        {"2.0/../../evil", false},
        {"2.0/..", false},
        {"2.0/../../../download/linux/2.0", false},
        {"2.0\\..\\evil", false},
        {"2.0%2F..%2Fevil", false},
        {"2.0;x", false},
        {"2.0?x=1", false},
        {"2.0#x", false},
        {"2.0.0.0.1", false},
        {"2..0", false},
        {"2.0.", false},
        {".2.0", false},
        {"..", false},
        {"", false},
        {"2.0-beta", false},
        {"+2.0", false},
        {" 2.0", false},
        {"2.0\n", false},
        {"\u0662.0", false},  // an Arabic-Indic two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string page = "https://tolvex.app/download/linux/" + c.version;
        EXPECT_EQ(Updates::isOwnDownload(page, c.version, site), c.offered);
        for (const std::string& link : {page, std::string("https://TOLVEX.app/download/linux")}) {
            auto release = feed(c.version);
            release.downloads->at("linux-x86_64") = link;
            const auto offered = Updates::available(release, "1.0", ubuntu, site, CpuArchitecture::x86_64);
            EXPECT_EQ(offered.has_value(), c.offered) << link;
            if (offered) {
                EXPECT_EQ(offered->url, link == page ? page : "https://tolvex.app/download/linux");
            }
        }
    }
}

TEST(UpdatesAvailable, MinimumSystemCountsOnlyOnTheDistributionItNames) {
    const auto arch = CpuArchitecture::x86_64;
    auto withMinimum = [](const std::string& minimum) {
        auto result = feed("2.0");
        result.minimumSystem = minimum;
        return result;
    };
    EXPECT_EQ(Updates::available(withMinimum("ubuntu 24.10"), "1.0", ubuntu, site, arch), std::nullopt);
    EXPECT_TRUE(Updates::available(withMinimum("ubuntu 24.04"), "1.0", ubuntu, site, arch));
    EXPECT_TRUE(Updates::available(withMinimum("ubuntu 22.04"), "1.0", ubuntu, site, arch));
    EXPECT_TRUE(Updates::available(withMinimum("ubuntu 24.04"), "1.0", {"ubuntu", "25.04"}, site, arch));
    EXPECT_TRUE(Updates::available(withMinimum("debian 13"), "1.0", ubuntu, site, arch)) << "another distribution";
    EXPECT_TRUE(Updates::available(withMinimum("15.5"), "1.0", ubuntu, site, arch)) << "a macOS version";
    EXPECT_TRUE(Updates::available(withMinimum("Ubuntu 99"), "1.0", ubuntu, site, arch)) << "IDs are lower case";
    EXPECT_TRUE(Updates::available(withMinimum("ubuntu 99"), "1.0", {"", ""}, site, arch)) << "no os-release";
}

TEST(UpdateFeed, DecodesStrictlyAndWritesOnlyPresentFields) {
    const auto full = json::parse(R"({"version":"2.0","url":"u","downloads":{"x86_64":"d"},"security":true,
        "notes":{"en":"Fixes","pl":"Poprawki"},"minimumSystem":"debian 12","unknown":[1]})");
    const auto decoded = UpdateFeed::decode(full);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->security, true);
    EXPECT_EQ(decoded->minimumSystem, "debian 12");
    auto written = json(*decoded);
    EXPECT_FALSE(written.contains("unknown"));
    EXPECT_EQ(UpdateFeed::decode(written), decoded);
    auto bare = feed("1.0");
    bare.downloads.reset();
    EXPECT_EQ(json(bare), (json{{"version", "1.0"}, {"url", bare.url}}));

    for (const char* text :
         {R"({"version":"2.0"})", R"({"url":"u"})", R"({"version":2,"url":"u"})",
          R"({"version":"2.0","url":"u","security":"yes"})", R"({"version":"2.0","url":"u","downloads":{"x86_64":1}})",
          R"({"version":"2.0","url":"u","notes":["en"]})", R"([])"})
        EXPECT_EQ(UpdateFeed::decode(json::parse(text)), std::nullopt) << text;
}

TEST(UpdateFeed, NotesFallBackToEnglish) {
    auto withNotes = feed();
    EXPECT_EQ(withNotes.notesFor("de"), std::nullopt);
    withNotes.notes = std::map<std::string, std::string>{};
    EXPECT_EQ(withNotes.notesFor("en"), std::nullopt);
    withNotes.notes = std::map<std::string, std::string>{{"en", "Fixes"}, {"pl", "Poprawki"}};
    EXPECT_EQ(withNotes.notesFor("de"), "Fixes");
    EXPECT_EQ(withNotes.notesFor("pl"), "Poprawki");
    withNotes.notes = std::map<std::string, std::string>{{"pl", "Poprawki"}};
    EXPECT_EQ(withNotes.notesFor("de"), std::nullopt);
}

TEST(Updates, FeedAddressJoinsAsGiven) {
    EXPECT_EQ(Updates::feed("https://tolvex.app", "https://cloud.tolvex.app", false),
              "https://tolvex.app/updates.json");
    EXPECT_EQ(Updates::feed("https://tolvex.app/", "https://cloud.tolvex.app/", true),
              "https://cloud.tolvex.app//app/updates.json");
    EXPECT_EQ(Updates::checkEvery, std::chrono::hours(4));
}

TEST(Updates, RunningSystemComesFromOsRelease) {
    test::TempDir root;
    EXPECT_EQ(Updates::runningSystem(root.path()).distribution, "");
    std::filesystem::create_directories(root / "usr/lib");
    std::ofstream(root / "usr/lib/os-release") << "ID=fedora\nVERSION_ID=40\n";
    EXPECT_EQ(Updates::runningSystem(root.path()).distribution, "fedora");
    std::filesystem::create_directories(root / "etc");
    std::ofstream(root / "etc/os-release") << "NAME=\"Ubuntu\"\nID=ubuntu\nVERSION_ID=\"24.04\"\n";
    const auto system = Updates::runningSystem(root.path());
    EXPECT_EQ(system.distribution, "ubuntu");
    EXPECT_EQ(system.version, "24.04");
}

}  // namespace
}  // namespace tolvex
