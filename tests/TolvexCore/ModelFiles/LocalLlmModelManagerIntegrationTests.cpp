/*
 * Runs a LocalLlmModelManager against a local HTTP hub and a temporary folder, and checks the
 * statuses it returns, the ones it sends to its callback, the requests it makes and the files it
 * leaves. Since download() blocks until it ends, tests that act in the middle run it in a
 * background task. They script a reply that stalls at a gate, wait until the transfer has reached
 * that point, then stop it or open the gate and collect the result from the task. Unfinished
 * content lives in a file with the suffix .part, which a pause keeps and a cancel removes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "ModelFiles/FileDownload.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "support/LocalModelHub.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/ProcessWatch.hpp"
#include "support/RangeFileServer.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"
#include "support/VirtualTime.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::bytesOf;
using test::digestOf;
using test::FileReply;
using test::RangeFileServer;
using test::TempDir;
using test::waitFor;
using test::writeFile;

const std::string pinnedCommit = "89abcdef0123456789abcdef0123456789abcdef";

// Sizes and digests are taken from the given contents, so a served copy of the same string passes
// the checks. The strings are read during the call and not kept. approxBytes is a fixed 5000,
// unrelated to the real sizes, which is why expected statuses have a total of 5000 even for 80
// bytes.
LocalLlmModel modelOf(std::string id, std::vector<std::pair<std::string, const std::string*>> files,
                      bool withDigests = true) {
    LocalLlmModel model;
    model.id = std::move(id);
    model.name = model.id;
    model.repo = "owner/" + model.id;
    model.approxBytes = 5000;
    for (const auto& [name, content] : files) {
        model.files.push_back({name, static_cast<std::int64_t>(content->size()),
                               withDigests ? std::optional(digestOf(*content)) : std::nullopt});
    }
    return model;
}

// The member order matters. The byte strings come before the models built from them, and statuses
// and dir come before manager, so the manager, whose callback writes to statuses, is destroyed
// before them. The hub, the mirrors and the clock come from the base class and outlive it as well.
class LocalLlmDownloads : public testing::Test, protected test::LocalModelHub {
protected:
    const std::string alphaBytes = bytesOf(64, 'a');
    const std::string beta1Bytes = bytesOf(50, 'b');
    const std::string beta2Bytes = bytesOf(30, 'B');

    TempDir dir;
    fs::path folder = dir / "llm";
    test::Reports<LocalLlmStatus> statuses;
    std::unique_ptr<LocalLlmModelManager> manager;

    LocalLlmModel alpha = modelOf("alpha", {{"alpha.gguf", &alphaBytes}});
    LocalLlmModel beta = modelOf("beta", {{"beta-1.bin", &beta1Bytes}, {"beta-2.bin", &beta2Bytes}});

    // Calling it again replaces the manager but keeps the folder and the collected statuses, so
    // tests that loop clear the folder themselves.
    void start(LocalLlmCatalog catalog, bool removesRetired = true) {
        manager = std::make_unique<LocalLlmModelManager>(
            std::move(catalog), folder, HttpConfiguration{}, removesRetired,
            [this](const LocalLlmStatus& status) { statuses.add(status); }, hub.url("/"), mirrors, clock);
    }

    void start() { start(LocalLlmCatalog({alpha, beta})); }

    // For alpha this gives /owner/alpha/resolve/main/alpha.gguf, as a model without a revision of
    // its own uses main.
    std::string hubPath(const LocalLlmModel& model, const std::string& name) const {
        return "/" + model.repo + "/resolve/" + model.revision + "/" + name;
    }

    // The script covers the first requests. In the pause test its one held reply stalls the first
    // download, and the request that resumes it is answered normally.
    void serve(const LocalLlmModel& model, const std::string& name, std::string content,
               std::vector<FileReply> script = {}) {
        hub.serve(hubPath(model, name), std::move(content), std::move(script));
    }

    Task<LocalLlmStatus> downloadInBackground(const std::string& id) {
        // The id is copied into the task, but this is captured as a pointer, so a test has to
        // collect the task before the fixture goes away.
        return Task<LocalLlmStatus>::spawn([this, id] { return manager->download(id); });
    }
};

TEST_F(LocalLlmDownloads, DownloadsTheMissingFilesAfterCountingThePresentOnes) {
    start();
    fs::create_directories(folder);
    writeFile(folder / "beta-1.bin", beta1Bytes);
    const auto gate = hub.gate();
    // Held at 0 bytes: the request arrives, but no content follows until the gate opens, so the
    // status below is read at a known point.
    serve(beta, "beta-2.bin", beta2Bytes, {FileReply::held(0, gate)});
    auto task = downloadInBackground("beta");

    ASSERT_TRUE(hub.waitForRequests(1));
    const auto during = manager->status("beta");
    EXPECT_TRUE(during.downloading);
    EXPECT_EQ(during.received, 50);  // the listed size of the file already there
    EXPECT_FALSE(during.installed);

    gate->open();
    // Here total is the 5000 of approxBytes, while sizeOnDisk is the real 50 + 30 = 80. The
    // received count is back at its default once the download is over.
    const LocalLlmStatus installed{.modelId = "beta", .installed = true, .total = 5000, .sizeOnDisk = 80};
    EXPECT_EQ(task.get(), installed);
    EXPECT_EQ(test::readFile(folder / "beta-2.bin"), beta2Bytes);
    EXPECT_FALSE(fs::exists(folder / "beta-2.bin.part"));
    // A single request shows that beta-1.bin, present in its listed size, was not fetched again.
    ASSERT_EQ(hub.requests().size(), 1u);

    // The clock stood still, so no progress passed the throttle: the first and the last status, and the turn to
    // receiving.
    const LocalLlmStatus first{
        .modelId = "beta", .downloading = true, .phase = DownloadPhase::connecting, .total = 5000, .sizeOnDisk = 50};
    // Both files count as received, 50 + 30 = 80, but sizeOnDisk stays at the 50 found at the
    // start until the last status.
    const LocalLlmStatus receiving{.modelId = "beta",
                                   .downloading = true,
                                   .phase = DownloadPhase::receiving,
                                   .received = 80,
                                   .total = 5000,
                                   .sizeOnDisk = 50};
    EXPECT_EQ(statuses.all(), (std::vector{first, receiving, installed}));
}

TEST_F(LocalLlmDownloads, ProgressReachesTheInterfaceAtMostFiveTimesASecond) {
    const auto large = bytesOf(64 * 1024, 'L');
    LocalLlmModel big = modelOf("big", {{"big.gguf", &large}});
    start(LocalLlmCatalog({big}));
    const auto gate = hub.gate();
    FileReply reply = FileReply::held(0, gate);
    // 64 × 1024 bytes in pieces of 4096 make 16 progress steps, far more than the throttle may let
    // through.
    reply.piece = 4096;
    reply.pause = 1ms;
    serve(big, "big.gguf", large, {reply});
    auto task = downloadInBackground("big");

    ASSERT_TRUE(hub.waitForRequests(1));  // the first status has gone out
    // Moves the clock by one throttle interval, 1 s / 5 = 200 ms, and then leaves it. One piece
    // passes and the rest find no time gone by. Advancing before the first status went out would
    // leave no interval for any piece.
    clock.advance(200ms);
    gate->open();
    EXPECT_TRUE(task.get().installed);

    const auto sent = statuses.all();
    ASSERT_EQ(sent.size(), 4u);  // the first status, one of the sixteen pieces, the turn to receiving, the last
    EXPECT_EQ(sent[0].received, 0);
    EXPECT_TRUE(sent[1].downloading);
    EXPECT_GT(sent[1].received, 0);
    EXPECT_EQ(sent[2].phase, DownloadPhase::receiving);
    EXPECT_FALSE(sent[3].downloading);
}

TEST_F(LocalLlmDownloads, AFileWhoseDigestDiffersIsNotInstalled) {
    start();
    // The same length as the listed file, so the size cannot give it away and the digest has to.
    serve(alpha, "alpha.gguf", bytesOf(64, 'z'));
    const auto status = manager->download("alpha");
    EXPECT_FALSE(status.installed);
    EXPECT_EQ(status.error, "alpha.gguf is damaged (its checksum does not match). Download it again.");
    EXPECT_FALSE(fs::exists(folder / "alpha.gguf"));
    EXPECT_FALSE(fs::exists(folder / "alpha.gguf.part"));

    // The last failure shows on every model while no download runs; a delete clears it.
    EXPECT_EQ(manager->status("beta").error, status.error);
    // The error belongs to the manager and not to one model: deleting beta, which was never
    // downloaded, also clears what alpha shows.
    EXPECT_EQ(manager->deleteModel("beta").error, std::nullopt);
    EXPECT_EQ(manager->status("alpha").error, std::nullopt);
}

TEST_F(LocalLlmDownloads, WithoutADigestOnlyTheExactListedSizePasses) {
    struct Case {
        std::size_t served;
        std::optional<std::string> error;
    };
    const std::optional<std::string> incomplete = "The download is incomplete. Try again.";
    // The listed size is 64. Smaller files and the larger one of 70 bytes get the same message.
    for (const auto& [served, error] :
         {Case{64, std::nullopt}, Case{60, incomplete}, Case{57, incomplete}, Case{70, incomplete}}) {
        const auto content = bytesOf(64, 'n');
        auto plain = modelOf("plain", {{"plain.gguf", &content}}, false);
        // Without this, the file installed by the first case would still be there for the next
        // one.
        fs::remove_all(folder);
        start(LocalLlmCatalog({plain}));
        serve(plain, "plain.gguf", bytesOf(served, 'n'));
        const auto status = manager->download("plain");
        EXPECT_EQ(status.error, error) << served;
        EXPECT_EQ(status.installed, !error) << served;
        EXPECT_FALSE(fs::exists(folder / "plain.gguf.part")) << served;
    }
}

TEST_F(LocalLlmDownloads, AHubAddressThatIsNotAnAddressIsAnErrorTheUserSees) {
    auto broken = alpha;
    // The space makes the address invalid, so the download fails before a request is sent.
    broken.repo = "owner/a model";
    start(LocalLlmCatalog({broken}));
    const auto status = manager->download("alpha");
    EXPECT_EQ(status.error, "The model\u2019s address is not valid.");
    EXPECT_FALSE(status.installed);
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(LocalLlmDownloads, OneDownloadAtATime) {
    start();
    const auto gate = hub.gate();
    serve(alpha, "alpha.gguf", alphaBytes, {FileReply::held(0, gate)});
    serve(beta, "beta-1.bin", beta1Bytes);
    serve(beta, "beta-2.bin", beta2Bytes);
    auto task = downloadInBackground("alpha");
    ASSERT_TRUE(hub.waitForRequests(1));

    // A second download is neither queued nor reported as an error: the call returns at once with
    // beta's idle status. The request count of 1 further down confirms that nothing was fetched
    // for it later.
    const auto other = manager->download("beta");
    EXPECT_FALSE(other.downloading);
    EXPECT_FALSE(other.installed);
    EXPECT_EQ(other.received, 0);
    EXPECT_TRUE(manager->download("alpha").downloading);
    EXPECT_EQ(manager->status(std::nullopt).modelId, "alpha");

    gate->open();
    EXPECT_TRUE(task.get().installed);
    EXPECT_EQ(hub.requests().size(), 1u);
    EXPECT_TRUE(manager->download("beta").installed);
}

TEST_F(LocalLlmDownloads, CancellingLeavesNoErrorAndNoPartialFile) {
    start();
    const auto gate = hub.gate();
    serve(alpha, "alpha.gguf", alphaBytes, {FileReply::held(16, gate)});
    auto task = downloadInBackground("alpha");
    // Waits until the 16 bytes have been counted, so that the cancel surely lands in the middle of
    // the transfer. The gate stays closed, and the download has to end without it.
    ASSERT_TRUE(test::waitFor([&] { return manager->status("alpha").received == 16; }));
    manager->cancel();
    const auto final = task.get();
    // The 16 received bytes are gone from the status too: no error, no progress and nothing
    // paused.
    EXPECT_EQ(final, (LocalLlmStatus{.modelId = "alpha", .total = 5000}));
    EXPECT_EQ(statuses.all().back(), final);
    EXPECT_FALSE(fs::exists(folder / "alpha.gguf.part"));
    manager->cancel();  // nothing runs: nothing happens
}

TEST_F(LocalLlmDownloads, PausingKeepsThePartialFileForTheNextDownloadToResume) {
    start();
    const auto gate = hub.gate();
    serve(alpha, "alpha.gguf", alphaBytes, {FileReply::held(16, gate)});
    auto task = downloadInBackground("alpha");
    ASSERT_TRUE(waitFor([&] { return manager->status("alpha").received == 16; }));
    manager->pause("beta");  // another model: nothing happens
    manager->pause("alpha");
    const auto paused = task.get();
    EXPECT_FALSE(paused.downloading);
    EXPECT_EQ(paused.error, std::nullopt);
    EXPECT_EQ(fileSizeOrZero(folder / "alpha.gguf.part"), 16);

    EXPECT_TRUE(manager->download("alpha").installed);
    ASSERT_EQ(hub.requests().size(), 2u);
    // The partial file holds bytes 0 to 15, so the request starts at offset 16 and the remaining
    // 48 of 64 are appended.
    EXPECT_EQ(hub.requests()[1].range, "bytes=16-");
    EXPECT_EQ(test::readFile(folder / "alpha.gguf"), alphaBytes);
}

// A partial file left by a stopped download shows as paused with what is on disk, in the status sent at the end
// and in every status after it; Resume continues from its size, and Remove takes the partial file alone.
TEST_F(LocalLlmDownloads, APausedDownloadShowsWhatItLeftAndResumesOrIsRemoved) {
    start();
    EXPECT_EQ(manager->status("beta").paused, std::nullopt);
    writeFile(folder / "beta-1.bin", beta1Bytes);
    serve(beta, "beta-2.bin", beta2Bytes, {FileReply::held(12, hub.gate())});
    auto task = downloadInBackground("beta");
    // Progress spans the whole model: 50 bytes of the file already present plus 12 of the second.
    ASSERT_TRUE(waitFor([&] { return manager->status("beta").received == 50 + 12; }));
    EXPECT_EQ(manager->status("beta").paused, std::nullopt) << "not paused while it downloads";
    manager->pause("beta");
    EXPECT_EQ(task.get().paused, 50 + 12);
    EXPECT_EQ(statuses.all().back().paused, 50 + 12);
    EXPECT_EQ(manager->status("alpha").paused, std::nullopt);

    manager->removePaused("beta");
    EXPECT_FALSE(fs::exists(folder / "beta-2.bin.part"));
    EXPECT_TRUE(fs::exists(folder / "beta-1.bin"));
    EXPECT_EQ(statuses.all().back().paused, std::nullopt);

    // Written by hand, with no pause before it: the paused state is read from the disk, not
    // remembered. It has to be a true prefix of the content, or the digest of the resumed file
    // would not match.
    writeFile(folder / "beta-2.bin.part", beta2Bytes.substr(0, 7));
    EXPECT_EQ(manager->status("beta").paused, 50 + 7);
    EXPECT_TRUE(manager->download("beta").installed);
    EXPECT_EQ(hub.requests().back().range, "bytes=7-");
    EXPECT_EQ(manager->status("beta").paused, std::nullopt);
}

// A link at the final file's place is replaced by the downloaded file, never written through, and the file is the
// owner's alone whatever the umask.
TEST_F(LocalLlmDownloads, TheFinishedFileReplacesALinkAtItsPlaceAndIsPrivate) {
    start();
    serve(alpha, "alpha.gguf", alphaBytes);
    fs::create_directories(folder);
    // The link's target has a content and length of its own, so writing through the link would
    // show in the last check.
    writeFile(dir / "outside.gguf", std::string(29, 'o'));
    fs::create_symlink(dir / "outside.gguf", folder / "alpha.gguf");
    // With a umask of 0 nothing is masked out, so mode 0600 can only come from the manager itself.
    // The umask applies to the whole process and is therefore restored right after the download.
    const auto previous = ::umask(0);
    const auto status = manager->download("alpha");
    ::umask(previous);
    EXPECT_TRUE(status.installed);
    // symlink_status does not follow links, so a link left in place would fail here even if its
    // target were a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "alpha.gguf")));
    EXPECT_EQ(test::readFile(folder / "alpha.gguf"), alphaBytes);
    EXPECT_EQ(fs::status(folder / "alpha.gguf").permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(test::readFile(dir / "outside.gguf"), std::string(29, 'o'));
}

TEST_F(LocalLlmDownloads, RemovingAPausedDownloadWaitsForNoRunningOne) {
    start();
    writeFile(folder / "beta-2.bin.part", "x");
    serve(alpha, "alpha.gguf", alphaBytes, {FileReply::held(16, hub.gate())});
    auto task = downloadInBackground("alpha");
    ASSERT_TRUE(waitFor([&] { return manager->status("alpha").received == 16; }));
    // Ignored although beta is not the model being downloaded: a running download of any model
    // blocks the removal.
    manager->removePaused("beta");
    EXPECT_TRUE(fs::exists(folder / "beta-2.bin.part")) << "nothing is removed while a download runs";
    manager->cancel();
    // cancel() only asks for the stop. Collecting the task makes sure the download has ended
    // before the removal is tried again.
    task.get();
    manager->removePaused("beta");
    EXPECT_FALSE(fs::exists(folder / "beta-2.bin.part"));
}

TEST_F(LocalLlmDownloads, ThePartialFilesAreThoseOfEveryModelAndRetiredModel) {
    LocalLlmCatalog catalog({alpha, beta});
    catalog.retired.push_back({"old", {"old.gguf"}, 10, "alpha"});
    start(std::move(catalog));
    // The paths are listed whether or not the files exist, as nothing has been written here:
    // models first in catalogue order, then the retired ones.
    EXPECT_EQ(manager->partialFiles(), (std::vector<fs::path>{folder / "alpha.gguf.part", folder / "beta-1.bin.part",
                                                              folder / "beta-2.bin.part", folder / "old.gguf.part"}));
}

// A server that sends its head and then nothing: a stop must not wait for its next byte.
TEST_F(LocalLlmDownloads, AStopEndsAStalledTransferAtOnce) {
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "pause" : "cancel");
        fs::remove_all(folder);
        start();
        serve(alpha, "alpha.gguf", alphaBytes, {FileReply::held(0, hub.gate())});
        auto task = downloadInBackground("alpha");
        ASSERT_TRUE(waitFor([&] { return fs::exists(folder / "alpha.gguf.part"); }));  // the head has arrived
        if (pause)
            manager->pause("alpha");
        else
            manager->cancel();
        // Polls with a limit instead of calling get() directly, which would hang the test if the
        // stop went unnoticed.
        ASSERT_TRUE(waitFor([&] { return task.done(); }, 30s)) << "the stalled transfer went on";
        EXPECT_EQ(task.get().error, std::nullopt);
        // The partial file must remain after a pause and be gone after a cancel, which is the
        // value of pause itself.
        EXPECT_EQ(fs::exists(folder / "alpha.gguf.part"), pause);
    }
}

TEST_F(LocalLlmDownloads, DeletingTheModelBeingDownloadedCancelsIt) {
    start();
    const auto gate = hub.gate();
    serve(alpha, "alpha.gguf", alphaBytes, {FileReply::held(16, gate)});
    auto task = downloadInBackground("alpha");
    ASSERT_TRUE(test::waitFor([&] { return manager->status("alpha").received == 16; }));
    EXPECT_FALSE(manager->deleteModel("alpha").installed);
    // The files are checked after the task has ended, when the download can no longer write them.
    const auto final = task.get();
    EXPECT_FALSE(final.downloading);
    EXPECT_FALSE(final.installed);
    EXPECT_EQ(final.error, std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "alpha.gguf.part"));
    EXPECT_FALSE(fs::exists(folder / "alpha.gguf"));
}

TEST_F(LocalLlmDownloads, CancellingDuringTheSecondFileKeepsTheFirst) {
    start();
    const auto gate = hub.gate();
    serve(beta, "beta-1.bin", beta1Bytes);
    serve(beta, "beta-2.bin", beta2Bytes, {FileReply::held(10, gate)});
    auto task = downloadInBackground("beta");
    // 50 bytes of the finished first file plus 10 of the second.
    ASSERT_TRUE(test::waitFor([&] { return manager->status("beta").received == 60; }));
    manager->cancel();
    const auto final = task.get();
    EXPECT_FALSE(final.installed);
    // A finished file stays when the model is cancelled, so a later download has only the second
    // one to fetch.
    EXPECT_EQ(final.sizeOnDisk, 50);
    EXPECT_EQ(test::readFile(folder / "beta-1.bin"), beta1Bytes);
    EXPECT_FALSE(fs::exists(folder / "beta-2.bin.part"));
}

TEST_F(LocalLlmDownloads, UpdatingAnOutdatedModelRemovesTheRetiredFile) {
    for (const bool removesRetired : {true, false}) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeFile(folder / "old-alpha.gguf", bytesOf(20, 'o'));
        writeFile(folder / "old-alpha.gguf.part", "x");
        LocalLlmCatalog catalog({alpha, beta});
        catalog.retired = {{"old-alpha", {"old-alpha.gguf"}, 20, "alpha", false}};
        start(catalog, removesRetired);
        serve(alpha, "alpha.gguf", alphaBytes);
        // Outdated means that the retired file is on disk while its replacement, alpha, is not yet
        // installed.
        EXPECT_TRUE(manager->status("alpha").outdated);
        EXPECT_FALSE(manager->isInstruct("old-alpha"));

        const auto status = manager->download("old-alpha");  // the retired id leads to its replacement
        EXPECT_EQ(status.modelId, "alpha");
        EXPECT_TRUE(status.installed);
        // Holds in both rounds: once the replacement is installed the model is no longer outdated,
        // even if the retired file was left in place.
        EXPECT_FALSE(status.outdated);
        EXPECT_EQ(fs::exists(folder / "old-alpha.gguf"), !removesRetired);
        EXPECT_EQ(fs::exists(folder / "old-alpha.gguf.part"), !removesRetired);
    }
}

TEST_F(LocalLlmDownloads, WithTheHubDownTheMirrorServesAndComesFirstAfterwards) {
    RangeFileServer mirror(&clock);
    test::ScopedDebugEnvironment down{{"TOLVEX_MODEL_PRIMARY", "down"}, {"TOLVEX_MODEL_MIRROR", mirror.url("/models")}};
    auto pinned = alpha;
    pinned.revision = pinnedCommit;
    start(LocalLlmCatalog({pinned}));
    // The mirror's path has the revision directly after the model, without the "resolve" part of
    // the hub's path.
    mirror.serve("/models/owner/alpha/" + pinnedCommit + "/alpha.gguf", alphaBytes);

    const auto begin = clock.now();
    auto task = downloadInBackground("alpha");
    // Moves the manual clock while the task waits between attempts, so the seven seconds of delay
    // are not spent in real time.
    const auto status = test::finishInVirtualTime(task, clock);
    EXPECT_TRUE(status.installed);
    EXPECT_EQ(status.error, std::nullopt);
    ASSERT_EQ(mirror.requests().size(), 1u);
    // The hub was tried three times (its host does not resolve), the mirror after the two delays.
    EXPECT_EQ(mirror.requests()[0].at - begin, 7s);
    EXPECT_TRUE(hub.requests().empty());

    const auto hubAddress = hub.url(hubPath(pinned, "alpha.gguf"));
    // The manager was given this same mirrors object, so the success it recorded shows here: asked
    // for the hub's address, it now puts the mirror's address first.
    EXPECT_EQ(mirrors.sources(hubAddress, clock.date()).front(), mirror.url(mirror.requests()[0].path));
}

}  // namespace
}  // namespace tolvex
