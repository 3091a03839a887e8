/*
 * Checks the catalogue of model files and how a manager derives its state from the folder, without
 * a server. The catalogue tests pin names, sizes, digests and download addresses. The folder tests
 * use a list of 40 + 30 + 10 bytes, write files of chosen sizes and compare the manager's answers
 * with them. Reports go into a shared list, so a test can also tell whether a call announced a
 * change. Tests that call download() either have everything installed already or set a mirror
 * address that cannot be used, so no transfer starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Recognition/OfflineWhisperModelManager.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFile;

const std::string marker(OfflineWhisper::encoderCompiledMarker);
const std::string package(OfflineWhisper::encoderPackageName);
const std::string modelName(OfflineWhisper::modelName);

TEST(OfflineWhisperCatalogue, TheModelIsOneFileAndAnEncoderPackageOfThree) {
    const auto& files = OfflineWhisper::files;
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0], (OfflineWhisperFile{"acft-large-v3-turbo-q5_0.bin", 574041195,
                                            "a514c94dc61f86e13f5ba190cd22b107c7e376c2d86fd5bfbd283da245974dcf"}));
    EXPECT_EQ(files[3], (OfflineWhisperFile{"acft-large-v3-turbo-encoder.mlpackage/Manifest.json", 617,
                                            "1ac9f764653cb18df0ad92384c42eafd503f21ed0e18e54c912a53a922284e3d",
                                            "acft-large-v3-turbo-encoder.mlmodelc/coremldata.bin"}));
    // The loop starts after the model file, which has no compiled marker. Package files must share
    // one marker, since a single compiled file makes all of them unnecessary.
    for (std::size_t i = 1; i < files.size(); ++i) {
        EXPECT_TRUE(files[i].name.starts_with(package + "/")) << files[i].name;
        EXPECT_EQ(files[i].compiledMarker, marker);
        EXPECT_EQ(files[i].sha256.size(), 64u);
    }
    // A manager's total is the sum of its list. With 574041195 bytes for the model and 617 for the
    // manifest, the two files between them must add up to 638182467. Changing a catalogue entry
    // means changing this number too.
    EXPECT_EQ(OfflineWhisper::totalBytes, 1212224279);
    // A default status already carries the real catalogue's total, which is why tests with a small
    // list set the total explicitly in each expected status.
    EXPECT_EQ(OfflineWhisperStatus{}.total, 1212224279);
    EXPECT_EQ(OfflineWhisperModelManager("/models/offline").totalBytes(), 1212224279);
}

TEST(OfflineWhisperCatalogue, MirrorAddresses) {
    const auto& file = OfflineWhisper::files[3];
    const std::string expected =
        "https://mirror.example/models/tolvex/acft-whisper-large-v3-turbo/"
        "6f95623c4821f6fec36f280ebc7946cc6730854c/"
        "acft-large-v3-turbo-encoder.mlpackage/Manifest.json";
    // The three spellings of the base give one address: slashes at either end are dropped and one
    // is put back before the path. A base that cannot form an address gives no value instead of a
    // broken one.
    EXPECT_EQ(OfflineWhisper::remoteURL(file, "https://mirror.example/models"), expected);
    EXPECT_EQ(OfflineWhisper::remoteURL(file, "https://mirror.example/models/"), expected);
    EXPECT_EQ(OfflineWhisper::remoteURL(file, "/https://mirror.example/models//"), expected);
    EXPECT_EQ(OfflineWhisper::remoteURL(file, "no base"), std::nullopt);

    {
        // The inner block ends this override before the next one sets the same variable.
        test::ScopedDebugEnvironment mirror{{"TOLVEX_MODEL_MIRROR", "https://mirror.example/models/"}};
        EXPECT_EQ(OfflineWhisper::sources(file), std::vector{expected});
    }
    test::ScopedDebugEnvironment broken{{"TOLVEX_MODEL_MIRROR", "no base"}};
    // An unusable base yields an empty list of sources, not an error; the download test with the
    // same setting relies on this.
    EXPECT_TRUE(OfflineWhisper::sources(file).empty());
}

// A small model of the same shape: one model file and two files of the encoder package.
const std::vector<OfflineWhisperFile> smallFiles{
    {modelName, 40, "unused"},
    {package + "/Data/weights/weight.bin", 30, "unused", marker},
    {package + "/Manifest.json", 10, "unused", marker},
};

// Gives each test a fresh folder path, a manager over the small list and a record of its reports.
// The files hold filler that cannot match the listed digests, so the state must come from names
// and sizes alone.
class OfflineWhisperFiles : public testing::Test {
protected:
    TempDir dir;
    fs::path folder = dir / "offline";
    test::Reports<OfflineWhisperStatus> reports;
    OfflineWhisperModelManager manager{
        folder, {}, smallFiles, [this](const OfflineWhisperStatus& status) { reports.add(status); }};

public:  // the state table prepares the folder through these
    void writeModel(std::size_t bytes) { writeFile(folder / modelName, std::string(bytes, 'm')); }
    void writePackage() {
        writeFile(folder / package / "Data/weights/weight.bin", std::string(30, 'w'));
        writeFile(folder / package / "Manifest.json", std::string(10, 'j'));
    }
    void writeMarker() { writeFile(folder / marker, std::string(5, 'c')); }
};

// One manager serves all cases while the folder changes underneath it, so each query has to look
// at the disk again and may not answer from an earlier result.
TEST_F(OfflineWhisperFiles, StateFollowsTheFolder) {
    struct Case {
        const char* name;
        std::function<void(OfflineWhisperFiles&)> prepare;
        bool installed, hasWhisper, hasEncoder, packageReady;
        std::int64_t sizeOnDisk;
    };
    const std::vector<Case> cases{
        {"empty", [](auto&) {}, false, false, false, false, 0},
        {"model only", [](auto& t) { t.writeModel(40); }, false, true, false, false, 40},
        {"model one byte short",
         [](auto& t) {
             // One byte below the listed 40 is enough to lose hasWhisper, yet those bytes still
             // take up space: 39 + 30 + 10 = 79.
             t.writeModel(39);
             t.writePackage();
         },
         false, false, false, true, 79},
        {"package waiting to be compiled",
         [](auto& t) {
             // Installed does not require the compiled encoder: the complete package is enough,
             // and packageReady says that it still has to be compiled.
             t.writeModel(40);
             t.writePackage();
         },
         true, true, false, true, 80},
        {"compiled, package gone",
         [](auto& t) {
             // The marker stands in for both package files, so the model is installed without
             // them. The size is 40 + 5 = 45.
             t.writeModel(40);
             t.writeMarker();
         },
         true, true, true, false, 45},
        {"compiled and package",
         [](auto& t) {
             // Once the marker exists, the package no longer counts as ready even though it is
             // complete. Both copies are on disk, so the size is 40 + 40 + 5 = 85.
             t.writeModel(40);
             t.writePackage();
             t.writeMarker();
         },
         true, true, true, false, 85},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote; a leftover marker would change the later answers.
        fs::remove_all(folder);
        c.prepare(*this);
        EXPECT_EQ(manager.isInstalled(), c.installed);
        EXPECT_EQ(manager.hasWhisper(), c.hasWhisper);
        EXPECT_EQ(manager.hasEncoder(), c.hasEncoder);
        EXPECT_EQ(manager.encoderPackageReady(), c.packageReady);
        EXPECT_EQ(manager.sizeOnDisk(), c.sizeOnDisk);
        EXPECT_EQ(manager.status(), (OfflineWhisperStatus{.installed = c.installed,
                                                          .hasWhisper = c.hasWhisper,
                                                          .hasEncoder = c.hasEncoder,
                                                          .total = 80,
                                                          .sizeOnDisk = c.sizeOnDisk}));
    }
}

TEST_F(OfflineWhisperFiles, SizeOnDiskSkipsHiddenFilesAndCountsNothingElse) {
    writeModel(40);
    writePackage();
    writeMarker();
    writeFile(folder / package / ".DS_Store", std::string(100, 'h'));
    writeFile(folder / package / ".cache" / "piece", std::string(100, 'h'));
    writeFile(folder / "unrelated.bin", std::string(100, 'u'));
    writeFile(folder / (modelName + ".part"), std::string(100, 'p'));
    // The sum is 40 for the model, 40 for the package and 5 for the marker. The file "piece" has
    // an ordinary name but lies in a hidden folder, so it is skipped as well. The partial file
    // does not count either.
    EXPECT_EQ(manager.sizeOnDisk(), 85);
}

TEST_F(OfflineWhisperFiles, ListsWithoutModelOrEncoderFiles) {
    OfflineWhisperModelManager none(folder, {}, {});
    // With nothing listed, nothing is missing, so the model is installed. The other answers need a
    // matching entry in the list and stay false.
    EXPECT_TRUE(none.isInstalled());
    EXPECT_FALSE(none.hasWhisper());
    EXPECT_FALSE(none.hasEncoder());
    EXPECT_FALSE(none.encoderPackageReady());
    EXPECT_EQ(none.totalBytes(), 0);

    OfflineWhisperModelManager modelOnly(folder, {}, {smallFiles[0]});
    writeModel(40);
    // Without package entries, the model file alone completes the installation.
    EXPECT_TRUE(modelOnly.isInstalled());
    EXPECT_FALSE(modelOnly.hasEncoder());
    EXPECT_FALSE(modelOnly.encoderPackageReady());
}

TEST_F(OfflineWhisperFiles, DownloadingWhatIsInstalledReturnsWithoutAReport) {
    writeModel(40);
    writeMarker();  // the compiled encoder makes the package unnecessary
    manager.download();
    EXPECT_TRUE(reports.all().empty());
    EXPECT_EQ(manager.status(),
              (OfflineWhisperStatus{
                  .installed = true, .hasWhisper = true, .hasEncoder = true, .total = 80, .sizeOnDisk = 45}));
}

TEST_F(OfflineWhisperFiles, AFileWithoutAValidMirrorAddressIsSkippedWithoutAnError) {
    test::ScopedDebugEnvironment broken{{"TOLVEX_MODEL_MIRROR", "no base"}};
    // With no address to try, each file is passed over and the download ends normally. The caller
    // learns that nothing arrived from installed, not from an error.
    manager.download();
    const auto status = manager.status();
    EXPECT_FALSE(status.installed);
    EXPECT_EQ(status.error, std::nullopt);
    EXPECT_FALSE(status.downloading);
    EXPECT_EQ(reports.all().size(), 2u);  // the start and the end
}

TEST_F(OfflineWhisperFiles, DeleteRemovesTheModelFilesAndTheEncoderFolders) {
    writeModel(40);
    writeFile(folder / (modelName + ".part"), "p");
    writePackage();
    writeMarker();
    // An unrelated file shows that deletion goes by name and does not clear the whole folder.
    writeFile(folder / "keep.txt", "k");

    manager.deleteModel();
    // The compiled encoder is checked as a folder, not just by its marker, so nothing of it may
    // remain.
    for (const auto& gone : {modelName, modelName + ".part", package, std::string(OfflineWhisper::encoderCompiledName)})
        EXPECT_FALSE(fs::exists(folder / gone)) << gone;
    EXPECT_TRUE(fs::exists(folder / "keep.txt"));
    const OfflineWhisperStatus empty{.total = 80};
    // The deletion sends exactly one report, after the files are gone: its size is already 0.
    EXPECT_EQ(reports.all(), std::vector{empty});

    TempDir other;
    OfflineWhisperModelManager nothing(other / "offline", {}, smallFiles,
                                       [this](const OfflineWhisperStatus& status) { reports.add(status); });
    nothing.deleteModel();  // an empty (even missing) folder still reports
    EXPECT_EQ(reports.all().back(), empty);
}

}  // namespace
}  // namespace tolvex
