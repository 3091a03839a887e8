#include <QStringDecoder>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ModelFiles/DeviceDiagnostics.hpp"
#include "Notices/Licenses.hpp"
#include "Platform/ExecutableFile.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/EndedAsByTheSession.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// A program or a library of its own, not a link to one.
bool isElfFile(const fs::path& file) {
    if (!fs::is_regular_file(fs::symlink_status(file))) return false;
    char magic[4] = {};
    std::ifstream(file, std::ios::binary).read(magic, sizeof magic);
    return std::string_view(magic, sizeof magic) ==
           "\x7f"
           "ELF";
}

// The libraries a program or library names in its dynamic section as the ones it needs.
std::vector<std::string> neededLibraries(const fs::path& file, const fs::path& scratch) {
    test::ChildProcess readelf("readelf", {"--dynamic", "--wide", file.string()},
                               {.environment = {{"LC_ALL", "C"}}, .output = scratch});
    EXPECT_EQ(readelf.wait(), 0) << file;
    std::vector<std::string> names;
    std::istringstream lines(test::readFile(scratch));
    for (std::string line; std::getline(lines, line);) {
        const auto open = line.find('[');
        const auto close = line.rfind(']');
        if (line.find("(NEEDED)") != std::string::npos && open != std::string::npos && close > open) {
            names.push_back(line.substr(open + 1, close - open - 1));
        }
    }
    return names;
}

// A notice file the notices can show: there, not empty, and UTF-8 text throughout.
bool isUtf8Text(const fs::path& file) {
    const auto bytes = test::readFile(file);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !text.isEmpty() && !decoder.hasError();
}

// The notices index in the shape its reader decodes: each required key present with its JSON type, each
// optional one absent, null or of its type. Other keys are the index's own notes and are not read.
void expectNoticesIndexShape(const json& index) {
    using Check = std::function<bool(const json&)>;
    const Check text = [](const json& value) { return value.is_string(); };
    const Check texts = [](const json& value) {
        return value.is_array() && std::ranges::all_of(value, [](const json& item) { return item.is_string(); });
    };
    const Check flag = [](const json& value) { return value.is_boolean(); };
    const auto expectKeys = [](const json& object, const std::map<std::string, Check>& required,
                               const std::map<std::string, Check>& optional) {
        ASSERT_TRUE(object.is_object()) << object.dump();
        for (const auto& [key, check] : required) {
            EXPECT_TRUE(object.contains(key) && check(object[key])) << key << " in " << object.dump();
        }
        for (const auto& [key, check] : optional) {
            EXPECT_TRUE(!object.contains(key) || object[key].is_null() || check(object[key]))
                << key << " in " << object.dump();
        }
    };
    const Check textMap = [](const json& value) {
        return value.is_object() && std::ranges::all_of(value, [](const json& file) { return file.is_string(); });
    };
    expectKeys(index, {{"app", text}, {"groups", [](const json& value) { return value.is_array(); }}},
               {{"appLocalized", textMap}});
    for (const auto& group : index.value("groups", json::array())) {
        expectKeys(group, {{"id", text}, {"items", [](const json& value) { return value.is_array(); }}}, {});
        for (const auto& item : group.value("items", json::array())) {
            expectKeys(
                item,
                {{"name", text}, {"by", text}, {"version", text}, {"license", text}, {"url", text}, {"files", texts}},
                {{"restricted", flag}, {"platform", text}, {"ios", flag}});
        }
    }
}

// The build installed into a temporary prefix, as a user installs it with `cmake --install`.
class InstalledPrefix : public testing::Test {
protected:
    void SetUp() override {
        test::ChildProcess install(test::cmakeProgram(),
                                   {"--install", test::buildDir().string(), "--prefix", prefix.string()},
                                   {.environment = {}, .output = root / "install.txt"});
        ASSERT_EQ(install.wait(), 0) << test::readFile(root / "install.txt");
    }

    // What the desktop's handler lookup sees when it asks for the handler of tolvex: links: the prefix's share/ as
    // the user's data folder, and the prefix's bin/ not on PATH, as a prefix the user's session was not told of.
    std::string handlerOfTolvexLinks() {
        test::ChildProcess gio("gio", {"mime", "x-scheme-handler/tolvex"},
                               {.environment = {{"LC_ALL", "C"},
                                                {"PATH", "/usr/bin:/bin"},
                                                {"HOME", (root / "home").string()},
                                                {"XDG_CONFIG_HOME", (root / "config").string()},
                                                {"XDG_DATA_HOME", (prefix / "share").string()},
                                                {"XDG_DATA_DIRS", "/usr/share"}},
                                .output = root / "gio.txt"});
        gio.wait();
        return test::readFile(root / "gio.txt");
    }

    test::TempDir root;
    // A space in the prefix: its paths are quoted wherever they are written down.
    fs::path prefix = root / "my prefix";
};

TEST_F(InstalledPrefix, HoldsTheDataTheHelpersAndTheDesktopEntry) {
    const fs::path data = "share/tolvex";
    for (const fs::path& file :
         {fs::path("bin/tolvex"), data / "shared.json", data / DeviceDiagnostics::sampleFile,
          fs::path("lib/tolvex/tolvex-ffmpeg.so"), fs::path("lib/tolvex/tolvex-resampler.so"),
          fs::path("share/applications/tolvex.desktop"), fs::path("share/icons/hicolor/scalable/apps/tolvex.svg")}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    // Whatever the build's helper folder holds, its own helpers and the outside servers alike, is installed as a
    // program of its own rather than a link into the build or the dependency prefix.
    std::vector<fs::path> helpers;
    for (const auto& entry : fs::directory_iterator(test::helperDir())) helpers.push_back(entry.path().filename());
    EXPECT_FALSE(helpers.empty());
    for (const auto& helper : helpers) {
        const auto installed = prefix / "libexec/tolvex" / helper;
        EXPECT_TRUE(isElfFile(installed) && platform::isExecutableFile(installed)) << installed;
    }
}

// Every program and library of the prefix finds the libraries it links, and none of them in the build or the
// dependency prefix, which a user's machine does not have.
TEST_F(InstalledPrefix, NeedsNothingOfTheBuildOrTheDependencyPrefix) {
    const test::ScopedEnv noLibraryPath("LD_LIBRARY_PATH", std::nullopt);
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!isElfFile(entry.path())) continue;
        SCOPED_TRACE(entry.path());
        ++checked;
        const auto report = root / "ldd.txt";
        test::ChildProcess ldd("ldd", {entry.path().string()}, {.environment = {}, .output = report});
        EXPECT_EQ(ldd.wait(), 0);
        const std::string libraries = test::readFile(report);
        EXPECT_EQ(libraries.find("not found"), std::string::npos) << libraries;
        EXPECT_EQ(libraries.find(test::buildDir().string()), std::string::npos) << libraries;
        EXPECT_EQ(libraries.find(test::depsDir().string()), std::string::npos) << libraries;
    }
    EXPECT_GT(checked, 1);
}

// A browser that hands the sign-in back as a tolvex: link asks GIO for the handler; GIO passes over an entry whose
// program it cannot find, and knows only the entries of its handler database.
TEST_F(InstalledPrefix, IsTheHandlerOfTolvexLinksWithoutBeingOnPath) {
    const auto output = handlerOfTolvexLinks();
    EXPECT_NE(output.find("Registered applications:\n\ttolvex.desktop"), std::string::npos) << output;
    test::ChildProcess validate("desktop-file-validate", {(prefix / "share/applications/tolvex.desktop").string()},
                                {.environment = {}, .output = root / "validate.txt"});
    EXPECT_EQ(validate.wait(), 0) << test::readFile(root / "validate.txt");
}

// The tests, and a user with two prefixes, install from one build at once: each install's desktop entry runs the
// program of its own prefix, never another's half-written one.
TEST(DesktopEntryInstall, NamesItsOwnProgramWhenInstallsRunAtOnce) {
    const test::TempDir root;
    std::vector<std::unique_ptr<test::ChildProcess>> installs;
    std::vector<fs::path> prefixes;
    for (int round = 0; round < 32; ++round) {
        prefixes.push_back(root / ("prefix " + std::to_string(round)));
        installs.push_back(std::make_unique<test::ChildProcess>(
            test::cmakeProgram(),
            std::vector<std::string>{
                "-DTOLVEX_DESKTOP_ENTRY=" + (test::sourceDir() / "resources/tolvex.desktop").string(),
                "-DTOLVEX_STAGING=" + root.path().string(), "-DCMAKE_INSTALL_PREFIX=" + prefixes.back().string(), "-P",
                (test::sourceDir() / "cmake/InstallDesktopEntry.cmake").string()}));
    }
    for (auto& install : installs) EXPECT_EQ(install->wait(), 0);
    for (const auto& prefix : prefixes) {
        const auto entry = test::readFile(prefix / "share/applications/tolvex.desktop");
        EXPECT_NE(entry.find("\nExec=\"" + (prefix / "bin/tolvex").string() + "\" %u\n"), std::string::npos)
            << prefix << ":\n"
            << entry;
    }
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(root.path())) {
        if (!entry.path().filename().string().starts_with("prefix ")) left.push_back(entry.path());
    }
    EXPECT_EQ(left, std::vector<fs::path>{});
}

TEST_F(InstalledPrefix, CarriesNoDebugInformationOrSymbolTable) {
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!isElfFile(entry.path())) continue;
        ++checked;
        const auto report = root / "sections.txt";
        test::ChildProcess readelf("readelf", {"--section-headers", "--wide", entry.path().string()},
                                   {.environment = {{"LC_ALL", "C"}}, .output = report});
        ASSERT_EQ(readelf.wait(), 0) << entry.path();
        const auto sections = test::readFile(report);
        EXPECT_EQ(sections.find(" .debug_"), std::string::npos) << entry.path();
        EXPECT_EQ(sections.find(" .symtab "), std::string::npos) << entry.path();
    }
    EXPECT_GT(checked, 1);
}

// One command removes the install, whatever else lives in the prefix stays, and the handler goes with it.
TEST_F(InstalledPrefix, UninstallsWithOneCommandAndKeepsWhatElseIsInThePrefix) {
    const auto uninstall = prefix / "libexec/tolvex/uninstall";
    const std::vector<fs::path> others{prefix / "bin/other", prefix / "share/applications/other.desktop",
                                       prefix / "share/icons/hicolor/scalable/apps/other.svg", prefix / "lib/other.so"};
    for (const auto& file : others) test::writeFile(file, "someone else's");
    // A copy away from an install removes nothing, wherever it was run from.
    test::writeFile(root / "libexec/copy/uninstall", test::readFile(uninstall));
    fs::permissions(root / "libexec/copy/uninstall", fs::perms::owner_all);
    test::ChildProcess stray(root / "libexec/copy/uninstall", {}, {.environment = {}, .output = root / "stray.txt"});
    EXPECT_NE(stray.wait(), 0);
    ASSERT_TRUE(fs::exists(prefix / "bin/tolvex"));

    test::ChildProcess removal(uninstall, {}, {.environment = {}, .output = root / "uninstall.txt"});
    ASSERT_EQ(removal.wait(), 0) << test::readFile(root / "uninstall.txt");
    std::set<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!entry.is_directory()) left.insert(entry.path());
    }
    std::set<fs::path> expected(others.begin(), others.end());
    expected.insert(prefix / "share/applications/mimeinfo.cache");
    EXPECT_EQ(left, expected);
    EXPECT_EQ(handlerOfTolvexLinks().find("tolvex.desktop"), std::string::npos) << handlerOfTolvexLinks();
}

// The installed notices are an index of the two groups whose every named file is there as text, except where a
// component's note says why this build cannot carry it; no file in the folder goes unnamed; and every library
// that an installed program or library needs is one a component names, so a newly linked library cannot go
// without its notice.
// The installed notices as the app composes them: Tolvex's own licence first, and "(not in this build)" only for the
// components whose index entry says why their file is missing.
TEST_F(InstalledPrefix, ComposesItsNoticesWithItsOwnLicenceFirst) {
    const auto folder = prefix / "share/tolvex/licenses";
    const auto document = Licenses::document(folder, std::string("en"));
    ASSERT_TRUE(document);
    const json index = json::parse(test::readFile(folder / "index.json"));
    const auto licence = test::readFile(test::sourceDir() / "LICENSE");
    const auto ownLicence = document->find(licence.substr(0, licence.find("\n\n")));
    const auto firstComponent = document->find(index["groups"][0]["items"][0]["name"].get<std::string>());
    ASSERT_NE(ownLicence, std::string::npos);
    EXPECT_LT(ownLicence, firstComponent);
    std::size_t explained = 0;
    for (const auto& group : index["groups"])
        for (const auto& item : group["items"]) explained += item.contains("note") ? item["files"].size() : 0;
    std::size_t missing = 0;
    for (auto at = document->find("(not in this build)"); at != std::string::npos;
         at = document->find("(not in this build)", at + 1))
        ++missing;
    EXPECT_GT(explained, 0U);
    EXPECT_EQ(missing, explained);
}

TEST_F(InstalledPrefix, CarriesTheNoticesOfEverythingItLinks) {
    const auto folder = prefix / "share/tolvex/licenses";
    const json index = json::parse(test::readFile(folder / "index.json"));
    expectNoticesIndexShape(index);
    if (testing::Test::HasFailure()) return;

    std::set<std::string> named{"index.json", index["app"].get<std::string>()};
    EXPECT_TRUE(isUtf8Text(folder / index["app"].get<std::string>()));
    std::set<std::string> groups;
    std::set<std::string> libraries;
    for (const auto& group : index["groups"]) {
        groups.insert(group["id"].get<std::string>());
        for (const auto& item : group["items"]) {
            const auto name = item["name"].get<std::string>();
            EXPECT_EQ(item.value("platform", json()), "linux") << name;
            const bool explained = item.value("note", "").size() > 0;
            for (const auto& file : item["files"]) {
                named.insert(file.get<std::string>());
                EXPECT_NE(isUtf8Text(folder / file.get<std::string>()), explained) << name << ": " << file;
            }
            for (const auto& library : item.value("libraries", json::array())) libraries.insert(library);
        }
    }
    EXPECT_EQ(groups, (std::set<std::string>{"engines", "models"}));
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_TRUE(named.contains(entry.path().filename().string())) << entry.path();
    }

    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!isElfFile(entry.path())) continue;
        ++checked;
        for (const auto& library : neededLibraries(entry.path(), root / "readelf.txt")) {
            EXPECT_TRUE(libraries.contains(library)) << entry.path() << " needs " << library;
        }
    }
    EXPECT_GT(checked, 1);
}

// The installed program on a private display and session bus, with empty data folders and no tray: it comes up,
// says that the tray is missing, and ends cleanly on SIGTERM.
TEST_F(InstalledPrefix, StartsOnADesktopWithoutATrayAndEndsCleanly) {
    test::DesktopFixture desktop;
    const auto output = desktop.folder() / "app.txt";
    test::ChildProcess app(prefix / "bin/tolvex", {}, {.environment = {{"QT_QPA_PLATFORM", "xcb"}}, .output = output});
    const test::EndedAsByTheSession ending{app};
    const auto saysNoTray = [&] {
        return test::readFile(output).find("Tolvex: the desktop has no system tray yet") != std::string::npos;
    };

    ASSERT_TRUE(test::waitFor([&] { return saysNoTray() || !app.running(); }, 30s)) << test::readFile(output);
    ASSERT_TRUE(saysNoTray()) << test::readFile(output);
    ::kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait(), 0) << test::readFile(output);
}

}  // namespace
}  // namespace tolvex
