/*
 * Checks how the model manager reads its catalogue and judges the files in its folder, with no
 * server behind it. One group of tests builds a manager from hand-made or shipped shared data and
 * looks at the entries and paths it derives. The other writes small files into a temporary folder
 * and compares the status, the reports and what is left on disk after downloading, tidying up or
 * deleting. The status follows the files present when it is asked for, so a test can write a file
 * behind a living manager and see the effect at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "Localization/ModelError.hpp"
#include "ModelFiles/FileDownload.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::TempDir;
using test::writeFile;

// Takes any JSON in place of an entry, so that a test can also pass null or a bare string.
json catalogue(const json& model, const json& vad) {
    return {{"dictation", {{"WHISPER_FILES", {{"model", model}, {"vad", vad}}}}}};
}

TEST(WhisperCatalogue, MissingOrMisshapenValuesGiveEmptyEntries) {
    const WhisperFile empty{};
    const json full = {{"name", "m.bin"}, {"url", "https://x/m.bin"}, {"size", 12}, {"sha256", "ab"}};
    struct Case {
        json root;
        WhisperFile model;
        WhisperFile vad;
    };
    // Each value is judged by itself. In the fifth case the name and the size survive although the
    // address is missing; the number 12.0 is read as 12, while the text "12" leaves the size as an
    // empty entry has it. A missing address becomes an empty string, a missing digest no value at
    // all.
    const std::vector<Case> cases{
        {json::object(), empty, empty},
        {{{"dictation", 3}}, empty, empty},
        {{{"dictation", {{"WHISPER_FILES", json::array()}}}}, empty, empty},
        {catalogue(full, nullptr), {"m.bin", "https://x/m.bin", 12, "ab"}, empty},
        {catalogue({{"name", "m.bin"}, {"size", 12.0}}, full),
         {"m.bin", "", 12, std::nullopt},
         {"m.bin", "https://x/m.bin", 12, "ab"}},
        {catalogue({{"name", 5}, {"url", false}, {"size", "12"}, {"sha256", 7}}, "vad"), empty, empty},
    };
    for (const auto& [root, model, vad] : cases) {
        TempDir dir;
        // No callback is passed: a manager works without an owner to report to.
        const WhisperModelManager manager(test::sharedDataWith(root), dir / "whisper");
        EXPECT_EQ(manager.model(), model) << root;
        EXPECT_EQ(manager.vad(), vad) << root;
        EXPECT_FALSE(fs::exists(dir / "whisper"));  // the constructor touches no file
    }
}

TEST(WhisperCatalogue, TheAppsSharedDataListsBothFiles) {
    const WhisperModelManager manager(SharedData(test::sourceDir() / "resources" / "shared.json"), "/models/whisper");
    // Name, address, size and digest are spelled out here, so a change to the files listed in
    // shared.json must be made in this test too.
    EXPECT_EQ(manager.model(),
              (WhisperFile{"ggml-large-v3-turbo-q5_0.bin",
                           "https://huggingface.co/ggerganov/whisper.cpp/resolve/"
                           "5359861c739e955e79d9a303bcbc70fb988958b1/ggml-large-v3-turbo-q5_0.bin",
                           574041195, "394221709cd5ad1f40c46e6031ca61bce88931e6e088c188294c6d5a55ffa7e2"}));
    EXPECT_EQ(manager.vad(), (WhisperFile{"ggml-silero-v5.1.2.bin",
                                          "https://huggingface.co/ggml-org/whisper-vad/resolve/"
                                          "9ffd54a1e1ee413ddf265af9913beaf518d1639b/ggml-silero-v5.1.2.bin",
                                          885098, "29940d98d42b91fbd05ce489f3ecf7c72f0a42f027e4875919a28fb4c04ea2cf"}));
    EXPECT_EQ(manager.modelId(), "ggml-large-v3-turbo-q5_0.bin");
    // The paths are the folder joined with the listed names; neither folder nor file has to exist
    // for them.
    EXPECT_EQ(manager.modelPath(), "/models/whisper/ggml-large-v3-turbo-q5_0.bin");
    EXPECT_EQ(manager.vadPath(), "/models/whisper/ggml-silero-v5.1.2.bin");
}

// A catalogue whose addresses lead nowhere: any transfer would end in an error.
class WhisperFiles : public testing::Test {
protected:
    TempDir dir;
    fs::path folder = dir / "whisper";
    test::Reports<WhisperModelStatus> reports;
    std::unique_ptr<WhisperModelManager> manager;

    // Neither entry lists a digest, so the size is what a present file is measured by. The default
    // sizes are tiny, 40 + 10, and give the total of 50 that the tests expect.
    void start(std::int64_t modelSize = 40, std::int64_t vadSize = 10) {
        const json model = {
            {"name", "ggml-model.bin"}, {"url", "http://127.0.0.1:1/ggml-model.bin"}, {"size", modelSize}};
        const json vad = {{"name", "ggml-vad.bin"}, {"url", "http://127.0.0.1:1/ggml-vad.bin"}, {"size", vadSize}};
        manager =
            std::make_unique<WhisperModelManager>(test::sharedDataWith(catalogue(model, vad)), folder,
                                                  [this](const WhisperModelStatus& status) { reports.add(status); });
    }

    // A test can call start again with other sizes; the new manager then finds the files already
    // written.
    void SetUp() override { start(); }
};

TEST_F(WhisperFiles, InstalledNeedsBothFilesTheVoiceModelItsListedSize) {
    EXPECT_EQ(manager->status(), (WhisperModelStatus{.total = 50}));
    // One byte where 40 are listed: for the installed state the model's presence counts, not its
    // size, as the check after the voice model is written shows.
    writeFile(folder / "ggml-model.bin", "m");
    EXPECT_FALSE(manager->isInstalled());
    EXPECT_FALSE(manager->vadInstalled());

    writeFile(folder / "ggml-vad.bin", "123456789");  // one byte short: enough for whisper-server, not for vadscan
    EXPECT_TRUE(manager->isInstalled());
    EXPECT_FALSE(manager->vadInstalled());
    // On disk are 1 byte of the model and 9 of the voice model, so 10, while the total stays the
    // listed 50.
    EXPECT_EQ(manager->status(), (WhisperModelStatus{.installed = true, .total = 50, .sizeOnDisk = 10}));

    writeFile(folder / "ggml-vad.bin", "0123456789");
    EXPECT_TRUE(manager->vadInstalled());

    // Without a listed size any file that is not empty will do; a missing one never.
    start(40, 0);
    EXPECT_TRUE(manager->vadInstalled());
    writeFile(folder / "ggml-vad.bin", "");
    EXPECT_FALSE(manager->vadInstalled());
    fs::remove(folder / "ggml-vad.bin");
    EXPECT_FALSE(manager->vadInstalled());
    EXPECT_FALSE(manager->isInstalled());
}

TEST_F(WhisperFiles, AVoiceModelOnlyDownloadWithTheFileCompleteFetchesNothingAndStillTidiesUp) {
    writeFile(folder / "ggml-model.bin", "m");
    writeFile(folder / "ggml-vad.bin", "damaged!!!");  // its listed size: never fetched again, damaged or not
    writeFile(folder / "ggml-base.en.bin", "old");

    manager->download(true);
    // The complete voice model counts as 10 bytes received. The total is back at 50 for both
    // files, and the size on disk is 1 + 10.
    const WhisperModelStatus done{.installed = true, .received = 10, .total = 50, .sizeOnDisk = 11};
    EXPECT_EQ(manager->status(), done);
    EXPECT_EQ(test::readFile(folder / "ggml-vad.bin"), "damaged!!!");
    EXPECT_FALSE(fs::exists(folder / "ggml-base.en.bin"));
    // While a voice-only download runs, its total covers that file alone, 10 bytes. The retired
    // file is still there at this point, yet its three bytes are not part of the 11 on disk.
    const WhisperModelStatus first{
        .installed = true, .downloading = true, .phase = DownloadPhase::connecting, .total = 10, .sizeOnDisk = 11};
    EXPECT_EQ(reports.all(), (std::vector{first, done}));
}

TEST_F(WhisperFiles, RetiredModelsGoOnlyWhenBothFilesArePresent) {
    writeFile(folder / "ggml-vad.bin", "0123456789");
    // Of these, "ggml-old.bin" and "ggml-base.bin" fit the rule for a retired model: "ggml-" in
    // front, ".bin" at the end and not listed in the catalogue. The other three each miss one part
    // of it and must stay.
    for (const auto* name : {"ggml-old.bin", "ggml-base.bin", "ggml-model.bin.part", "ggml-notes.txt", "old.bin"})
        writeFile(folder / name, "x");
    EXPECT_TRUE(manager->removeRetired().empty());  // the model is missing
    EXPECT_TRUE(fs::exists(folder / "ggml-old.bin"));

    writeFile(folder / "ggml-model.bin", "m");
    // The names come back in alphabetical order, although "ggml-old.bin" was written first.
    EXPECT_EQ(manager->removeRetired(), (std::vector<std::string>{"ggml-base.bin", "ggml-old.bin"}));
    for (const auto* kept : {"ggml-model.bin", "ggml-vad.bin", "ggml-model.bin.part", "ggml-notes.txt", "old.bin"})
        EXPECT_TRUE(fs::exists(folder / kept)) << kept;
    EXPECT_FALSE(fs::exists(folder / "ggml-old.bin"));
    EXPECT_FALSE(fs::exists(folder / "ggml-base.bin"));
}

TEST_F(WhisperFiles, AnEntryWithoutAValidAddressIsSkippedWithoutAnError) {
    const json model = {{"name", "ggml-model.bin"}, {"url", ""}, {"size", 40}};
    const json vad = {{"name", "ggml-vad.bin"}, {"url", "not an address"}, {"size", 10}};
    WhisperModelManager unlisted(test::sharedDataWith(catalogue(model, vad)), folder);
    unlisted.download();
    EXPECT_EQ(unlisted.status(), (WhisperModelStatus{.total = 50}));
    // The folder is made before the addresses are looked at, so it exists even though nothing was
    // fetched.
    EXPECT_TRUE(fs::is_directory(folder));
}

// A retry after a full disk asks room only for what its kept partial download still lacks. The partial file is
// sparse: as large as more than the free space, it takes none of it.
TEST_F(WhisperFiles, ARetryAsksRoomOnlyForWhatThePartialDownloadLacks) {
    fs::create_directories(folder);
    const auto free = static_cast<std::int64_t>(fs::space(folder).available);
    // One GiB more than the disk has free: with 10 GiB free, the model is listed as 11. The wide
    // margin keeps small changes of the free space during the test from turning the result.
    const std::int64_t modelSize = free + (std::int64_t{1} << 30);
    // Addresses that are no addresses: a download that gets past the space check skips the files without an error.
    const json model = {{"name", "ggml-model.bin"}, {"url", "not an address"}, {"size", modelSize}};
    const json vad = {{"name", "ggml-vad.bin"}, {"url", "not an address"}, {"size", 10}};
    WhisperModelManager resumed(test::sharedDataWith(catalogue(model, vad)), folder);
    writeFile(folder / "ggml-vad.bin", "0123456789");
    std::ofstream(folder / "ggml-model.bin.part").close();
    // Just 100 bytes are missing now. Extending a file this way writes no data, which is why a
    // size beyond the free space works on a file system with sparse files.
    fs::resize_file(folder / "ggml-model.bin.part", static_cast<std::uintmax_t>(modelSize - 100));

    resumed.download();
    EXPECT_EQ(resumed.status().error, std::nullopt);

    // Without the partial file the whole model does not fit.
    fs::remove(folder / "ggml-model.bin.part");
    // The same manager looks at the disk again and now needs the whole model, one GiB more than
    // there is.
    resumed.download();
    EXPECT_EQ(resumed.status().error, failureText(std::make_exception_ptr(ModelError::keyed("err.diskFull"))));
}

// The voice-activity model that cloud recognition uses stays when the model's paused download is removed; a link at
// a partial file's place counts for nothing and goes itself, never what it points to.
TEST_F(WhisperFiles, APausedDownloadCountsWhatIsThereAndRemovingItKeepsTheWholeFiles) {
    writeFile(folder / "ggml-vad.bin", "0123456789");
    // A whole file alone is no paused download; it takes a partial one.
    EXPECT_EQ(manager->status().paused, std::nullopt);
    writeFile(folder / "ggml-model.bin.part", std::string(25, 'm'));
    // The whole voice model counts in with its 10 bytes, next to the 25 of the partial model.
    EXPECT_EQ(manager->status().paused, 10 + 25);
    writeFile(dir / "outside.bin", std::string(29, 'o'));
    fs::create_symlink(dir / "outside.bin", folder / "ggml-vad.bin.part");
    // Following the link would have brought the 29 bytes of its target into the sum.
    EXPECT_EQ(manager->status().paused, 10 + 25);
    // The link is listed although it counts for nothing, which is how it gets removed below.
    EXPECT_EQ(manager->partialFiles(),
              (std::vector<fs::path>{folder / "ggml-model.bin.part", folder / "ggml-vad.bin.part"}));

    manager->removePaused();
    // symlink_status looks at the link itself, so a link left behind would show even if its target
    // were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "ggml-model.bin.part")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "ggml-vad.bin.part")));
    EXPECT_EQ(test::readFile(dir / "outside.bin"), std::string(29, 'o'));
    EXPECT_EQ(test::readFile(folder / "ggml-vad.bin"), "0123456789");
    EXPECT_EQ(manager->status().paused, std::nullopt);
    ASSERT_FALSE(reports.all().empty());
    EXPECT_EQ(reports.all().back().paused, std::nullopt);
}

TEST_F(WhisperFiles, AFolderThatCannotBeMadeFailsTheDownloadAndDeleteClearsIt) {
    writeFile(folder, "a file where the folder belongs");
    manager->download();
    const auto failed = manager->status();
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_FALSE(failed.downloading);
    EXPECT_EQ(reports.all().back(), failed);

    // Deleting removes whatever stands at the folder's path, here a plain file, and clears the
    // error of the failed download.
    manager->deleteModel();
    EXPECT_FALSE(fs::exists(folder));
    const WhisperModelStatus gone{.total = 50};
    EXPECT_EQ(manager->status(), gone);
    EXPECT_EQ(reports.all().back(), gone);

    manager->deleteModel();  // nothing there: still a report
    EXPECT_EQ(reports.all().back(), gone);
}

// The recognition files the app ships with come from a fixed commit and are checked by size and digest.
TEST(WhisperCatalogue, ShippedFilesArePinnedAndChecked) {
    const SharedData shared(SharedData::resourceFile());
    TempDir dir;
    const WhisperModelManager manager(shared, dir / "whisper");
    // After "resolve/" come exactly forty lower-case hex digits, so a branch such as "main" does
    // not match.
    const std::regex pinned(R"(https://[^/]+/[^/]+/[^/]+/resolve/[0-9a-f]{40}/[^/]+)");
    for (const auto* file : {&manager.model(), &manager.vad()}) {
        SCOPED_TRACE(file->name);
        EXPECT_FALSE(file->name.empty());
        EXPECT_TRUE(std::regex_match(file->url, pinned)) << file->url;
        EXPECT_TRUE(file->url.ends_with("/" + file->name));
        EXPECT_GT(file->size, 0);
        // Ends the test here if there is no digest, since the next line reads its value.
        ASSERT_TRUE(file->sha256);
        EXPECT_TRUE(std::regex_match(*file->sha256, std::regex("[0-9a-f]{64}")));
    }
}

}  // namespace
}  // namespace tolvex
