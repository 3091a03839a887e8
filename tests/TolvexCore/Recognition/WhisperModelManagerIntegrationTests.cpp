/*
 * Runs real downloads of the model manager against a local HTTP hub and checks what it reports,
 * what it asks the server for and what it leaves on disk. A test shapes the two catalogue entries,
 * builds the manager with start, scripts the hub's answers with serve and then downloads, either
 * on its own thread or in a background task. Entries must be changed before start, because the
 * manager gets them through the shared data built there. A manual clock drives the report throttle
 * and the retry delays, while gates hold an answer half way so that a test can act in the middle
 * of a transfer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "support/FreePort.hpp"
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
using nlohmann::json;
using test::bytesOf;
using test::digestOf;
using test::FileReply;
using test::RangeFileServer;
using test::TempDir;
using test::waitFor;
using test::writeFile;

// Forty hex digits, the form in which an address names a fixed commit; the mirror test below pins
// both entries to it.
const std::string whisperCommit = "5359861c739e955e79d9a303bcbc70fb988958b1";

// The two files served by a local stand-in for the model hub (at addresses without a commit, so without a mirror
// unless a test pins one), with a manager over them.
class WhisperDownloads : public testing::Test, protected test::LocalModelHub {
protected:
    // The sizes differ on purpose: a received count of 1600 can be read as the whole voice model
    // (1500) plus 100 bytes of the model.
    const std::string modelBytes = bytesOf(4000, 'm');
    const std::string vadBytes = bytesOf(1500, 'v');

    TempDir dir;
    fs::path folder = dir / "whisper";
    test::Reports<WhisperModelStatus> reports;
    // Declared after the reports and so destroyed before them: the manager's callback writes into
    // reports.
    std::unique_ptr<WhisperModelManager> manager;

    // These initialisers read the bytes above and the hub's address. The bytes must therefore stay
    // declared before them; the hub belongs to the base class, which is constructed first.
    json model = entry("ggml-model.bin", modelBytes);
    json vad = entry("ggml-vad.bin", vadBytes);

    static std::string hubPath(const std::string& revision, const std::string& name) {
        return "/ggerganov/whisper.cpp/resolve/" + revision + "/" + name;
    }

    // Size and digest are computed from the given bytes, so a test that serves other bytes under
    // the same name makes one of the checks fail.
    json entry(const std::string& name, const std::string& bytes, const std::string& revision = "main") const {
        return {{"name", name},
                {"url", hub.url(hubPath(revision, name))},
                {"size", bytes.size()},
                {"sha256", digestOf(bytes)}};
    }

    // Builds a manager from the entries as they are now. A second call replaces the former manager
    // but leaves the folder alone, so the new one meets the files of the old.
    void start() {
        const json root{{"dictation", {{"WHISPER_FILES", {{"model", model}, {"vad", vad}}}}}};
        manager = std::make_unique<WhisperModelManager>(
            test::sharedDataWith(root), folder, [this](const WhisperModelStatus& status) { reports.add(status); },
            HttpConfiguration{}, mirrors, clock);
    }

    // Serves at the main revision, which is where entry points by default; an entry pinned to a
    // commit has another path and is not answered by this.
    void serve(const std::string& name, std::string content, std::vector<FileReply> script = {}) {
        hub.serve(hubPath("main", name), std::move(content), std::move(script));
    }

    // A download on another thread; dropping the task cancels it, so that a failed test does not wait on a gate.
    Task<void> downloadInBackground(bool vadOnly = false) {
        return Task<void>::spawn([this, vadOnly](std::stop_token stop) {
            // The callback lives as long as the lambda: a stop request during the download calls
            // cancel, and one made before this line calls it right here. The manager is reached
            // through the fixture, so the task must end before the fixture does, as a local of the
            // test does.
            std::stop_callback cancel(stop, [this] { manager->cancel(); });
            manager->download(vadOnly);
        });
    }

    // 4000 + 1500 = 5500, signed like the counts in the status it is compared with.
    std::int64_t both() const { return static_cast<std::int64_t>(modelBytes.size() + vadBytes.size()); }
};

TEST_F(WhisperDownloads, DownloadsBothFilesAndThenRemovesAnOlderModel) {
    start();
    serve("ggml-model.bin", modelBytes);
    serve("ggml-vad.bin", vadBytes);
    writeFile(folder / "ggml-base.bin", "an earlier model");

    manager->download();
    const WhisperModelStatus done{.installed = true, .received = both(), .total = both(), .sizeOnDisk = both()};
    EXPECT_EQ(manager->status(), done);
    EXPECT_EQ(test::readFile(folder / "ggml-model.bin"), modelBytes);
    EXPECT_EQ(test::readFile(folder / "ggml-vad.bin"), vadBytes);
    EXPECT_FALSE(fs::exists(folder / "ggml-model.bin.part"));
    EXPECT_FALSE(fs::exists(folder / "ggml-base.bin"));
    ASSERT_EQ(hub.requests().size(), 2u);
    EXPECT_EQ(hub.requests()[0].path, hubPath("main", "ggml-vad.bin"));  // the voice model comes first

    // The clock stood still: no progress passed the throttle, only the start, the end and each turn of phase.
    const WhisperModelStatus first{.downloading = true, .phase = DownloadPhase::connecting, .total = both()};
    const auto sent = reports.all();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), first);
    EXPECT_EQ(sent.back(), done);
    using enum DownloadPhase;
    // Each file goes through connecting and receiving; the closing nullopt belongs to the final
    // status, which has no phase.
    EXPECT_EQ(test::phasesOf(sent), (test::Phases{connecting, receiving, connecting, receiving, std::nullopt}));

    manager->download();  // complete files are not fetched again
    EXPECT_EQ(hub.requests().size(), 2u);
}

TEST_F(WhisperDownloads, ASecondDownloadWhileOneRunsReturnsAtOnceAndChangesNothing) {
    start();
    writeFile(folder / "ggml-vad.bin", vadBytes);
    const auto gate = hub.gate();
    // The hub sends 100 bytes and then waits for the gate. With the 1500 bytes of the voice model
    // already on disk, that makes the 1600 awaited below.
    serve("ggml-model.bin", modelBytes, {FileReply::held(100, gate)});
    auto task = downloadInBackground();
    ASSERT_TRUE(waitFor([&] { return manager->status().received == 1600; }));  // the present file counts in full

    const auto during = manager->status();
    EXPECT_TRUE(during.downloading);
    EXPECT_EQ(during.total, both());
    const auto reported = reports.all().size();
    // Both calls run on this thread while the gate is still closed. If either waited for the
    // running download, the test would hang, since the gate is opened further down.
    manager->download(true);
    manager->download();
    EXPECT_EQ(manager->status(), during);
    EXPECT_EQ(reports.all().size(), reported);

    gate->open();
    task.get();
    EXPECT_TRUE(manager->status().installed);
    EXPECT_EQ(hub.requests().size(), 1u);
}

TEST_F(WhisperDownloads, AFileThatFailsItsCheckIsNotInstalledAndFilesBeforeItStay) {
    // The served bytes are what the hub sends, while size and withDigest shape the entry the
    // manager checks them against. A size of 0 stands for an entry that lists none.
    struct Case {
        std::string name;
        std::string served;
        json size;
        bool withDigest;
        std::optional<std::string> error;
    };
    // The length is judged before the digest: the short file that also has a digest is reported as
    // incomplete, not as damaged. With no size listed, the 3000 wrong bytes pass as to length and
    // the digest alone catches them.
    const std::vector<Case> cases{
        {"one byte short", modelBytes.substr(1), modelBytes.size(), false,
         "The download is incomplete: 3999 of 4000 bytes. Try again."},
        {"one byte short, with digest", modelBytes.substr(1), modelBytes.size(), true,
         "The download is incomplete: 3999 of 4000 bytes. Try again."},
        {"damaged", bytesOf(4000, 'x'), modelBytes.size(), true,
         "ggml-model.bin is damaged (its checksum does not match). Download it again."},
        {"no size, damaged", bytesOf(3000, 'x'), 0, true,
         "ggml-model.bin is damaged (its checksum does not match). Download it again."},
        {"no digest, right size", modelBytes, modelBytes.size(), false, std::nullopt},
        {"no size, right digest", modelBytes, 0, true, std::nullopt},
    };
    for (const auto& [name, served, size, withDigest, error] : cases) {
        SCOPED_TRACE(name);
        // Files kept from the case before would change what is fetched: a complete voice model,
        // for one, is not asked for again.
        fs::remove_all(folder);
        model = entry("ggml-model.bin", modelBytes);
        model["size"] = size;
        if (!withDigest) model.erase("sha256");
        start();
        serve("ggml-model.bin", served);
        serve("ggml-vad.bin", vadBytes);

        manager->download();
        const auto status = manager->status();
        EXPECT_EQ(status.error, error);
        EXPECT_EQ(status.installed, !error);
        EXPECT_FALSE(status.downloading);
        EXPECT_EQ(fs::exists(folder / "ggml-model.bin"), !error);
        EXPECT_FALSE(fs::exists(folder / "ggml-model.bin.part"));
        EXPECT_EQ(test::readFile(folder / "ggml-vad.bin"), vadBytes);
    }

    // A file listed without a size is fetched again on every download.
    const auto before = hub.requests().size();
    // Uses the manager the last case left behind, whose model has size 0 and is installed, so that
    // case must stay last. The voice model has its listed size and adds no request.
    manager->download();
    EXPECT_EQ(hub.requests().size(), before + 1);
    EXPECT_EQ(hub.requests().back().path, hubPath("main", "ggml-model.bin"));
}

TEST_F(WhisperDownloads, CancellingEndsTheDownloadWithoutAnError) {
    start();
    const auto gate = hub.gate();
    serve("ggml-vad.bin", vadBytes, {FileReply::held(16, gate)});
    auto task = downloadInBackground(true);
    ASSERT_TRUE(waitFor([&] { return manager->status().received == 16; }));
    manager->cancel();
    // Nothing opens the gate, so the task ends through the cancellation. An exception thrown by
    // download would come out of get; cancelling is an ordinary return.
    task.get();

    const auto status = manager->status();
    EXPECT_FALSE(status.downloading);
    EXPECT_EQ(status.error, std::nullopt);
    EXPECT_EQ(status.received, 0);  // the cancelled transfer took its bytes back
    EXPECT_EQ(reports.all().back(), status);
    EXPECT_FALSE(fs::exists(folder / "ggml-vad.bin.part"));
    EXPECT_FALSE(fs::exists(folder / "ggml-vad.bin"));
    manager->cancel();  // nothing runs: nothing happens
}

TEST_F(WhisperDownloads, DeletingDuringADownloadCancelsItAndRemovesTheFolder) {
    start();
    writeFile(folder / "ggml-vad.bin", vadBytes);
    const auto gate = hub.gate();
    serve("ggml-model.bin", modelBytes, {FileReply::held(16, gate)});
    auto task = downloadInBackground();
    // 1500 bytes of the present voice model and the 16 sent before the gate: 1516.
    ASSERT_TRUE(waitFor([&] { return manager->status().received == 1516; }));
    manager->deleteModel();
    task.get();

    EXPECT_FALSE(fs::exists(folder));
    const auto status = manager->status();
    EXPECT_FALSE(status.downloading);
    EXPECT_FALSE(status.installed);
    EXPECT_EQ(status.error, std::nullopt);
}

TEST_F(WhisperDownloads, ProgressReachesTheOwnerAtMostFiveTimesASecond) {
    vad = entry("ggml-vad.bin", bytesOf(64 * 1024, 'L'));
    start();
    const auto gate = hub.gate();
    FileReply reply = FileReply::held(0, gate);
    // 65536 bytes in pieces of 4096 make sixteen pieces, each of which could bring a progress
    // report.
    reply.piece = 4096;
    reply.pause = 1ms;
    serve("ggml-vad.bin", bytesOf(64 * 1024, 'L'), {reply});
    auto task = downloadInBackground(true);

    ASSERT_TRUE(hub.waitForRequests(1));  // the first status has gone out
    // 200 ms is the gap that five reports a second allow. The clock moves once, before the first
    // byte, so one progress report passes the throttle; time then stands still and holds the other
    // pieces back. Moving it before the first status went out would spoil that count.
    clock.advance(200ms);
    gate->open();
    task.get();

    const auto sent = reports.all();
    ASSERT_EQ(sent.size(), 4u);  // the start, one of the sixteen pieces, the turn to receiving, the end
    EXPECT_TRUE(sent[1].downloading);
    EXPECT_GT(sent[1].received, 0);
    EXPECT_EQ(sent[1].total, 64 * 1024);
    EXPECT_EQ(sent[2].phase, DownloadPhase::receiving);
    EXPECT_FALSE(sent[3].downloading);
    EXPECT_EQ(sent[3].received, 64 * 1024);
}

TEST_F(WhisperDownloads, WithoutAConnectionTheStatusSaysWhyBeforeTheFirstDelay) {
    // Nothing listens at a port just found free, so the connection is refused, which is the reason
    // expected below.
    vad["url"] = "http://127.0.0.1:" + std::to_string(test::freeLocalPort()) + "/ggml-vad.bin";
    start();
    auto task = downloadInBackground(true);
    // The manager sleeps on the manual clock, so it stays in its retry phase for as long as the
    // test looks at it.
    clock.waitForSleepers(1);  // the first retry delay
    const auto status = manager->status();
    EXPECT_TRUE(status.downloading);
    EXPECT_EQ(status.phase, DownloadPhase::retrying);
    EXPECT_EQ(status.retryReason, RetryReason{RetryReasons::refused});
    EXPECT_EQ(reports.all().back(), status) << "the owner has not heard of it";

    manager->cancel();
    // The clock has not moved, so this returns only if cancel also ends the retry delay.
    task.get();
    EXPECT_EQ(manager->status().phase, std::nullopt);
    EXPECT_EQ(manager->status().retryReason, std::nullopt);
}

TEST_F(WhisperDownloads, PausingStopsTheTransferAtOnceAndTheNextDownloadResumesThePartialFile) {
    const auto large = bytesOf(64 * 1024, 'L');
    vad = entry("ggml-vad.bin", large);
    start();
    // Pieces of 256 bytes, one every 80 ms: the whole body would take some twenty seconds.
    serve("ggml-vad.bin", large, {{.piece = 256, .pause = 80ms}});
    auto task = downloadInBackground(true);
    ASSERT_TRUE(waitFor([&] { return manager->status().received >= 1024; }));
    manager->pause();
    // The body needs 256 pieces of 80 ms, about 20.5 seconds. Waiting at most ten tells a stopped
    // transfer from one that ran to its end.
    ASSERT_TRUE(waitFor([&] { return task.done(); }, 10s)) << "the transfer went on";
    task.get();

    const auto status = manager->status();
    EXPECT_FALSE(status.downloading);
    EXPECT_EQ(status.error, std::nullopt);
    EXPECT_EQ(status.phase, std::nullopt);
    // Read after the task has ended, so the size no longer changes. The same number must appear as
    // the received count and as the start of the next range.
    const auto kept = fileSizeOrZero(folder / "ggml-vad.bin.part");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 64 * 1024);
    EXPECT_EQ(status.received, kept);
    ASSERT_TRUE(hub.waitForAnswers(1));
    EXPECT_TRUE(hub.requests()[0].clientLeft) << "the body was still read";

    manager->download(true);
    ASSERT_EQ(hub.requests().size(), 2u);
    // The range begins at the first missing byte: with 1280 bytes kept it would read
    // "bytes=1280-".
    EXPECT_EQ(hub.requests()[1].range, "bytes=" + std::to_string(kept) + "-");
    EXPECT_TRUE(manager->vadInstalled());
    EXPECT_EQ(test::readFile(folder / "ggml-vad.bin"), large);
}

// A download that fails before it asks any server leaves its reason in the debug log too.
TEST_F(WhisperDownloads, AFolderThatCannotBeMadeIsLogged) {
    // A plain file at the folder's path makes creating the directory fail, before any request goes
    // out.
    writeFile(dir / "whisper", "a file where the folder should be");
    start();
    TempDir state;
    // The log is looked for under XDG_STATE_HOME, so a directory of the test's own keeps the
    // user's log out of it.
    test::ScopedDebugEnvironment logging{{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", state.path().string()}};
    manager->download(true);
    ASSERT_TRUE(manager->status().error);
    EXPECT_TRUE(hub.requests().empty());
    const auto log = test::readFile(state / "Tolvex/debug.log");
    EXPECT_NE(log.find("[download] the download of vad failed: "), std::string::npos) << log;
}

TEST_F(WhisperDownloads, WithTheHubDownTheMirrorServesBothFiles) {
    // The mirror shares the manual clock, so the times it notes for its requests are virtual and
    // can be compared exactly.
    RangeFileServer mirror(&clock);
    test::ScopedDebugEnvironment down{{"TOLVEX_MODEL_PRIMARY", "down"},
                                      {"TOLVEX_MODEL_MIRROR", mirror.url("/models/")}};
    model = entry("ggml-model.bin", modelBytes, whisperCommit);
    vad = entry("ggml-vad.bin", vadBytes, whisperCommit);
    start();
    // The mirror's path has the repository, the commit and the name, without the "resolve" part
    // that the hub's path carries.
    mirror.serve("/models/ggerganov/whisper.cpp/" + whisperCommit + "/ggml-model.bin", modelBytes);
    mirror.serve("/models/ggerganov/whisper.cpp/" + whisperCommit + "/ggml-vad.bin", vadBytes);

    const auto begin = clock.now();
    auto task = downloadInBackground();
    test::finishInVirtualTime(task, clock);
    const auto status = manager->status();
    EXPECT_TRUE(status.installed);
    EXPECT_EQ(status.error, std::nullopt);
    EXPECT_EQ(status.received, both());
    EXPECT_EQ(test::readFile(folder / "ggml-model.bin"), modelBytes);
    EXPECT_EQ(test::readFile(folder / "ggml-vad.bin"), vadBytes);
    EXPECT_TRUE(hub.requests().empty());
    // The hub's unreachable host was tried three times for the first file; the mirror then comes first.
    ASSERT_EQ(mirror.requests().size(), 2u);
    EXPECT_EQ(mirror.requests()[0].at - begin, 7s);
    // The same instant as the first request: the second file goes to the mirror without waiting
    // through the hub's retries again.
    EXPECT_EQ(mirror.requests()[1].at - begin, 7s);
}

}  // namespace
}  // namespace tolvex
