/*
 * Runs LocalLlmModelManager against a real temporary folder, where small files of chosen sizes
 * stand for model weights. The tests write such files, then read back whether a model counts as
 * installed, which path is picked and what is left after a deletion. The fixture builds one
 * manager over a made-up catalogue and records the statuses it sends, so a returned status can be
 * compared with the ones sent. Only names and sizes matter, as the content is one repeated letter.
 * The last test turns to RetiredEngine, which clears an old engine's folder, digest file and
 * keychain entry.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Localization/ModelError.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Settings/MemorySecrets.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Opening the stream truncates an existing file, so a test can write the same name again to change
// its size. The parent folder must exist: ofstream creates none, and a failed write would go
// unnoticed here.
void writeBytes(const fs::path& file, std::size_t count) {
    std::ofstream(file, std::ios::binary) << std::string(count, 'm');
}

LocalLlmModel model(std::string id, std::vector<LocalLlmFile> files, bool instruct = false) {
    LocalLlmModel entry;
    entry.id = std::move(id);
    // Reads entry.id and not the parameter, which has been moved from by now.
    entry.name = entry.id;
    entry.repo = "owner/" + entry.id;
    entry.files = std::move(files);
    // Stays at 1000 whatever the files add up to. That is why expected statuses show a total of
    // 1000 even for alpha, whose only file lists 100 bytes.
    entry.approxBytes = 1000;
    entry.instruct = instruct;
    return entry;
}

// "alpha" (one file of 100 bytes, instruct) and "beta" (two files, the default), with retired models that point
// at alpha: only old-alpha and old-alpha-2 can stand in for it.
LocalLlmCatalog testCatalog() {
    LocalLlmCatalog catalog({model("alpha", {{"alpha.gguf", 100, std::nullopt}}, true),
                             model("beta", {{"beta-1.bin", 50, std::nullopt}, {"beta-2.bin", 30, std::nullopt}})});
    // The default is the second model, so falling back to the default can be told apart from
    // taking the first entry.
    catalog.defaultId = "beta";
    // The last value is the instruct flag. Of the entries for alpha only old-alpha has it off, so
    // isInstruct("alpha") turning false shows that the answer came from old-alpha.
    catalog.retired = {
        {"zero", {"zero.gguf"}, 0, "alpha", true},
        {"two-files", {"two-1.gguf", "two-2.gguf"}, 10, "alpha", true},
        {"old-alpha", {"old-alpha.gguf"}, 200, "alpha", false},
        {"old-alpha-2", {"old-alpha-2.gguf"}, 100, "alpha", true},
        {"old-beta", {"old-beta.gguf"}, 10, "beta", true},
    };
    return catalog;
}

class LocalLlmFiles : public testing::Test {
protected:
    // Members are built in the order of declaration: folder needs dir, and the manager's callback
    // writes to statuses, which must therefore exist before the manager and outlive it.
    TempDir dir;
    fs::path folder = dir / "llm";
    test::Reports<LocalLlmStatus> statuses;
    LocalLlmModelManager manager{
        testCatalog(), folder, {}, true, [this](const LocalLlmStatus& status) { statuses.add(status); }};

    // Neither the manager's constructor nor writeBytes creates the folder, so it has to exist
    // before a test writes to it.
    void SetUp() override { fs::create_directories(folder); }
};

TEST_F(LocalLlmFiles, TheConstructorTouchesNoFile) {
    TempDir empty;
    LocalLlmModelManager unused(testCatalog(), empty / "llm", {}, true);
    EXPECT_FALSE(fs::exists(empty / "llm"));
    EXPECT_EQ(unused.baseDir(), empty / "llm");
    EXPECT_EQ(unused.catalog().models.size(), 2u);
}

TEST_F(LocalLlmFiles, FilesAtNinetyPercentOfTheirSizeCountAsComplete) {
    // Alpha's file lists 100 bytes, so 89 is one byte short and 90 is the smallest size that
    // counts.
    writeBytes(folder / "alpha.gguf", 89);
    EXPECT_FALSE(manager.hasOwnFiles("alpha"));
    EXPECT_FALSE(manager.isInstalled("alpha"));

    writeBytes(folder / "alpha.gguf", 90);
    EXPECT_TRUE(manager.hasOwnFiles("alpha"));
    const auto status = manager.download("alpha");  // nothing to do
    // The size on disk is the 90 bytes found, while the total stays the catalogue's approximate
    // 1000. Nothing was fetched, so received is 0.
    EXPECT_EQ(status, (LocalLlmStatus{.modelId = "alpha",
                                      .installed = true,
                                      .downloading = false,
                                      .received = 0,
                                      .total = 1000,
                                      .sizeOnDisk = 90}));
    // A download with nothing to do only returns its status. deleteModel differs: it also sends
    // one, even when no file was there.
    EXPECT_TRUE(statuses.all().empty());
    EXPECT_FALSE(fs::exists(folder / "alpha.gguf.part"));
}

// A catalogue without models, or an entry that lists no file, leaves nothing the server could load.
TEST_F(LocalLlmFiles, NothingToLoadIsNeverInstalled) {
    TempDir other;
    LocalLlmModelManager empty({std::vector<LocalLlmModel>{}}, other / "llm", {}, true);
    // A check that all listed files are complete holds trivially for an empty list, so an entry
    // without files has to be turned down on its own account.
    LocalLlmModelManager fileless(LocalLlmCatalog({model("bare", {}, true)}), other / "llm", {}, true);
    for (auto* models : {&empty, &fileless}) {
        EXPECT_FALSE(models->isInstalled("any"));
        EXPECT_FALSE(models->hasOwnFiles(std::nullopt));
        EXPECT_FALSE(models->download(std::nullopt).installed);
        EXPECT_FALSE(models->deleteModel("any").installed);
    }
    EXPECT_FALSE(empty.isInstruct("any"));
    // Without models there is no default to fall back on, so the status carries an empty id.
    EXPECT_EQ(empty.status(std::nullopt).modelId, "");
}

TEST_F(LocalLlmFiles, ADownloadThatCannotFitDoesNotStart) {
    auto huge = model("huge", {{"huge.gguf", 100, std::nullopt}});
    // 2^62 bytes, about 4.6 exabytes, is more than a test disk has free, while the number still
    // fits a signed 64-bit integer.
    huge.diskBytes = std::int64_t{1} << 62;
    // Hides the fixture's manager within this test. The loopback address keeps a download that did
    // start away from the public network.
    LocalLlmModelManager manager(LocalLlmCatalog({huge}), folder, {}, true, {}, "http://127.0.0.1:9/");
    const auto status = manager.download("huge");
    EXPECT_FALSE(status.installed);
    EXPECT_EQ(status.error, ModelError::keyed("err.diskFull").message());
    EXPECT_FALSE(fs::exists(folder / "huge.gguf.part"));
}

TEST_F(LocalLlmFiles, AModelWithTwoFilesNeedsBoth) {
    writeBytes(folder / "beta-1.bin", 50);
    EXPECT_FALSE(manager.isInstalled("beta"));
    // The size counts what is there, even while the model is incomplete.
    EXPECT_EQ(manager.status("beta").sizeOnDisk, 50);
    // 27 is exactly 90 % of the 30 bytes listed, the least that passes; together the files then
    // take 50 + 27 = 77 bytes.
    writeBytes(folder / "beta-2.bin", 27);
    EXPECT_TRUE(manager.isInstalled("beta"));
    EXPECT_EQ(manager.status("beta").sizeOnDisk, 77);
    // With several files, the path is that of the first one listed.
    EXPECT_EQ(manager.path("beta"), folder / "beta-1.bin");
    EXPECT_FALSE(manager.isInstruct("beta"));
}

TEST_F(LocalLlmFiles, OnlyARetiredModelWithOneFileAtNinetyPercentOfItsSizeStandsIn) {
    // Retired entries with no size or two files never stand in, whatever lies on disk.
    writeBytes(folder / "zero.gguf", 10);
    writeBytes(folder / "two-1.gguf", 10);
    writeBytes(folder / "two-2.gguf", 10);
    writeBytes(folder / "old-alpha.gguf", 179);  // 89.5 %
    EXPECT_FALSE(manager.isInstalled("alpha"));
    EXPECT_EQ(manager.path("alpha"), folder / "alpha.gguf");
    EXPECT_TRUE(manager.isInstruct("alpha"));

    // 95 of 100 bytes is enough, so old-alpha-2 is used although old-alpha comes earlier in the
    // catalogue: that one is a byte short of its 180.
    writeBytes(folder / "old-alpha-2.gguf", 95);
    EXPECT_EQ(manager.path("alpha"), folder / "old-alpha-2.gguf");
    EXPECT_TRUE(manager.isInstruct("alpha"));

    // The first qualifying entry in catalogue order wins.
    writeBytes(folder / "old-alpha.gguf", 180);
    EXPECT_EQ(manager.path("alpha"), folder / "old-alpha.gguf");
    EXPECT_FALSE(manager.isInstruct("alpha"));
    EXPECT_TRUE(manager.isInstalled("alpha"));
    EXPECT_FALSE(manager.hasOwnFiles("alpha"));
    EXPECT_EQ(
        manager.status("alpha"),
        (LocalLlmStatus{.modelId = "alpha", .installed = true, .total = 1000, .sizeOnDisk = 180, .outdated = true}));

    // Own files complete: the retired file no longer stands in.
    writeBytes(folder / "alpha.gguf", 100);
    EXPECT_EQ(manager.path("alpha"), folder / "alpha.gguf");
    EXPECT_TRUE(manager.isInstruct("alpha"));
    EXPECT_FALSE(manager.status("alpha").outdated);
    // The retired file of 180 bytes is still on disk but no longer counted.
    EXPECT_EQ(manager.status("alpha").sizeOnDisk, 100);
}

TEST_F(LocalLlmFiles, IdsResolveThroughTheCatalogue) {
    // No id and an unknown id both lead to the default, while a retired id leads to its
    // replacement.
    EXPECT_EQ(manager.status(std::nullopt).modelId, "beta");
    EXPECT_EQ(manager.status("unknown").modelId, "beta");
    EXPECT_EQ(manager.status("old-alpha").modelId, "alpha");
    EXPECT_EQ(manager.path(std::nullopt), folder / "beta-1.bin");
}

TEST_F(LocalLlmFiles, DeleteRemovesTheModelsFilesAndThoseOfTheModelsItReplaces) {
    // The mix holds alpha's own files, files of entries that alpha replaces, and two files on
    // beta's side that must survive. two-2.gguf lies there without its sibling: a missing file
    // must not stop the deletion, and entries that can never stand in are cleared as well.
    for (const auto* name : {"alpha.gguf", "alpha.gguf.part", "old-alpha.gguf", "old-alpha.gguf.part", "two-2.gguf",
                             "beta-1.bin", "old-beta.gguf"}) {
        writeBytes(folder / name, 100);
    }
    const auto status = manager.deleteModel("alpha");
    EXPECT_EQ(status, (LocalLlmStatus{.modelId = "alpha", .installed = false, .total = 1000}));
    for (const auto* gone : {"alpha.gguf", "alpha.gguf.part", "old-alpha.gguf", "old-alpha.gguf.part", "two-2.gguf"})
        EXPECT_FALSE(fs::exists(folder / gone)) << gone;
    EXPECT_TRUE(fs::exists(folder / "beta-1.bin"));
    EXPECT_TRUE(fs::exists(folder / "old-beta.gguf"));
    EXPECT_EQ(statuses.all(), std::vector{status});

    // A model with nothing on disk still answers, and sends its status.
    EXPECT_EQ(manager.deleteModel("alpha"), status);
    EXPECT_EQ(statuses.all().size(), 2u);
}

TEST_F(LocalLlmFiles, RetiredFilesGoOnceTheirReplacementHasItsOwnFiles) {
    writeBytes(folder / "old-alpha.gguf", 200);
    writeBytes(folder / "old-alpha.gguf.part", 5);
    writeBytes(folder / "old-alpha-2.gguf", 100);
    writeBytes(folder / "old-beta.gguf", 10);
    EXPECT_TRUE(manager.removeRetired().empty());  // alpha's own file is missing, beta's too

    writeBytes(folder / "alpha.gguf", 100);
    // The names come in catalogue order and leave out the .part file, although it is deleted too.
    // old-beta.gguf stays because beta still lacks its own files.
    EXPECT_EQ(manager.removeRetired(), (std::vector<std::string>{"old-alpha.gguf", "old-alpha-2.gguf"}));
    EXPECT_FALSE(fs::exists(folder / "old-alpha.gguf"));
    EXPECT_FALSE(fs::exists(folder / "old-alpha.gguf.part"));
    EXPECT_FALSE(fs::exists(folder / "old-alpha-2.gguf"));
    EXPECT_TRUE(fs::exists(folder / "old-beta.gguf"));

    // Alpha's own file is still complete here, so the last argument, false, is all that keeps
    // old-alpha.gguf.
    LocalLlmModelManager keeping(testCatalog(), folder, {}, false);
    writeBytes(folder / "old-alpha.gguf", 200);
    EXPECT_TRUE(keeping.removeRetired().empty());
    EXPECT_TRUE(fs::exists(folder / "old-alpha.gguf"));
}

TEST(RetiredEngine, RemovesTheEnvironmentFolderTheDigestAndTheKeychainItem) {
    TempDir dir;
    const auto models = dir / "models";
    const auto own = dir / "own";
    for (const auto& folder : {models, own}) {
        // The nested folder and the file in it mean that only a recursive removal can succeed.
        fs::create_directories(folder / "mlx_env" / "bin");
        writeBytes(folder / "mlx_env" / "bin" / "python", 3);
        writeBytes(folder / "mlx_env.digest", 3);
        writeBytes(folder / "keep.gguf", 3);
    }
    // The second entry shows that only the digest's own item is taken out of the keychain.
    MemorySecrets keychain({{"venv", "digest"}, {"other", "x"}});

    // The flag decides whether the second folder is cleaned too: with false, own keeps its
    // environment; with true, in the next call, it loses it.
    RetiredEngine::remove(models, own, false, &keychain);
    EXPECT_FALSE(fs::exists(models / "mlx_env"));
    EXPECT_FALSE(fs::exists(models / "mlx_env.digest"));
    EXPECT_TRUE(fs::exists(models / "keep.gguf"));
    EXPECT_TRUE(fs::exists(own / "mlx_env"));
    EXPECT_EQ(keychain.stored(), (Secrets{{"other", "x"}}));

    // The first folder has already been cleared and there is no keychain; neither keeps the second
    // folder from being cleaned.
    RetiredEngine::remove(models, own, true, nullptr);
    EXPECT_FALSE(fs::exists(own / "mlx_env"));
    EXPECT_FALSE(fs::exists(own / "mlx_env.digest"));
    EXPECT_TRUE(fs::exists(own / "keep.gguf"));

    RetiredEngine::remove(dir / "nothing", dir / "nothing", false, nullptr);  // nothing there: nothing happens
    EXPECT_EQ(RetiredEngine::digestService, "com.tolvex.app.mlx");
}

}  // namespace
}  // namespace tolvex
