/*
 * Downloads a 7100-byte model of three generated files through a real manager and a local file
 * server, then checks the folder, the status, the reports and the requests the server saw. A test
 * first sets what the server serves, then runs download() directly or on a second thread. To look
 * at a transfer midway, it holds a reply behind a gate and waits for the request or the byte count
 * before it acts. The report callback records each status and then calls a hook that a test may
 * replace. Background tests join the task before they check the final state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Recognition/OfflineWhisperModelManager.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/ProcessWatch.hpp"
#include "support/RangeFileServer.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using test::bytesOf;
using test::digestOf;
using test::FileReply;
using test::RangeFileServer;
using test::TempDir;
using test::waitFor;
using test::writeFile;

const std::string marker(OfflineWhisper::encoderCompiledMarker);
const std::string package(OfflineWhisper::encoderPackageName);
const std::string modelName(OfflineWhisper::modelName);
const std::string weightName = package + "/Data/weights/weight.bin";
const std::string manifestName = package + "/Manifest.json";

// A small model of the real shape on a local stand-in for the model mirror, with the hub marked down.
class OfflineWhisperDownloads : public testing::Test {
protected:
    const std::string modelBytes = bytesOf(4000, 'm');
    const std::string weightBytes = bytesOf(3000, 'w');
    const std::string manifestBytes = bytesOf(100, 'j');
    const std::vector<OfflineWhisperFile> files{
        {modelName, 4000, digestOf(modelBytes)},
        {weightName, 3000, digestOf(weightBytes), marker},
        {manifestName, 100, digestOf(manifestBytes), marker},
    };

    // Members are built from top to bottom, and later ones rely on earlier ones: the server takes
    // the clock, the environment takes the server's address, and the manager's callback uses the
    // reports and the hook. With the manager last, it is built after all of them and destroyed
    // before them.
    ManualClock clock;
    RangeFileServer mirror{&clock};
    test::ScopedDebugEnvironment environment{{"TOLVEX_MODEL_PRIMARY", "down"},
                                             {"TOLVEX_MODEL_MIRROR", mirror.url("/models/")}};
    TempDir dir;
    fs::path folder = dir / "offline";
    test::Reports<OfflineWhisperStatus> reports;
    // The default does nothing but is not empty: calling an empty std::function would throw from
    // inside the manager's callback.
    std::function<void(const OfflineWhisperStatus&)> alsoOnChange = [](const OfflineWhisperStatus&) {};
    OfflineWhisperModelManager manager{folder,
                                       {},
                                       files,
                                       [this](const OfflineWhisperStatus& status) {
                                           // Recording comes before the hook, so a hook that
                                           // cancels cannot keep the status that triggered it out
                                           // of the list.
                                           reports.add(status);
                                           alsoOnChange(status);
                                       },
                                       clock};

    static std::string mirrorPath(const std::string& name) {
        return "/models/tolvex/acft-whisper-large-v3-turbo/6f95623c4821f6fec36f280ebc7946cc6730854c/" + name;
    }

    // Without a script the content is served whole. A reply of held(16, gate) lets 16 bytes
    // through and then waits for the gate.
    void serve(const std::string& name, std::string content, std::vector<FileReply> script = {}) {
        mirror.serve(mirrorPath(name), std::move(content), std::move(script));
    }

    void serveAll() {
        serve(modelName, modelBytes);
        serve(weightName, weightBytes);
        serve(manifestName, manifestBytes);
    }

    // A download on another thread; dropping the task cancels it, so that a failed test does not wait on a gate.
    Task<void> downloadInBackground(OfflineWhisperModelManager& which) {
        // The manager is captured by reference, so it must outlive the task. Declare a local
        // manager before its task, as locals are destroyed in reverse order.
        return Task<void>::spawn([&which](std::stop_token stop) {
            std::stop_callback cancel(stop, [&which] { which.cancel(); });
            which.download();
        });
    }
    Task<void> downloadInBackground() { return downloadInBackground(manager); }
};

TEST_F(OfflineWhisperDownloads, DownloadsEveryFileFromTheMirrorChecksAndMovesIt) {
    serveAll();
    manager.download();

    // The total is 4000 + 3000 + 100 = 7100. The model counts as installed while hasEncoder stays
    // false, because the package has arrived but its compiled marker does not exist.
    const OfflineWhisperStatus done{.installed = true, .hasWhisper = true, .total = 7100, .sizeOnDisk = 7100};
    EXPECT_EQ(manager.status(), done);  // nothing is received while no download runs
    EXPECT_TRUE(manager.encoderPackageReady());
    EXPECT_EQ(test::readFile(folder / modelName), modelBytes);
    EXPECT_EQ(test::readFile(folder / weightName), weightBytes);
    EXPECT_EQ(test::readFile(folder / manifestName), manifestBytes);
    for (const auto& file : files) EXPECT_FALSE(fs::exists(folder / (file.name + ".part"))) << file.name;

    const auto requests = mirror.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Files are requested one at a time in list order; the tests that hold or damage a later file
    // count on the earlier ones being finished by then.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(requests[i].path, mirrorPath(files[i].name));
    // The clock stood still: no progress passed the throttle, only the start, the end and each turn of phase.
    const OfflineWhisperStatus first{.downloading = true, .phase = DownloadPhase::connecting, .total = 7100};
    const auto sent = reports.all();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), first);
    EXPECT_EQ(sent.back(), done);
    using enum DownloadPhase;
    // Each of the three files gives one connecting and one receiving turn, and the closing report
    // has no phase.
    EXPECT_EQ(test::phasesOf(sent),
              (test::Phases{connecting, receiving, connecting, receiving, connecting, receiving, std::nullopt}));
}

TEST_F(OfflineWhisperDownloads, AShortModelFileIsFetchedAgainAndTheCompiledEncoderIsNotFetched) {
    // At 3999 bytes against the listed 4000, the file does not count as present. The marker
    // written next makes both package files unnecessary, so a single request remains.
    writeFile(folder / modelName, modelBytes.substr(1));
    writeFile(folder / marker, "compiled");
    // The model last, so that the unneeded files have been counted while it downloads.
    OfflineWhisperModelManager modelLast(folder, {}, {files[1], files[2], files[0]}, {}, clock);
    const auto gate = mirror.gate();
    serve(modelName, modelBytes, {FileReply::held(0, gate)});
    auto task = downloadInBackground(modelLast);

    ASSERT_TRUE(mirror.waitForRequests(1));
    EXPECT_EQ(mirror.requests()[0].range, "");  // the short file is not the partial file: nothing to resume
    const auto during = modelLast.status();
    EXPECT_TRUE(during.downloading);
    // The two skipped package files count as received, 3000 + 100, while the model's reply is held
    // at 0 bytes.
    EXPECT_EQ(during.received, 3100);

    gate->open();
    task.get();
    EXPECT_EQ(test::readFile(folder / modelName), modelBytes);
    EXPECT_EQ(mirror.requests().size(), 1u);
    const auto status = modelLast.status();
    EXPECT_TRUE(status.installed);
    EXPECT_TRUE(status.hasEncoder);
    EXPECT_EQ(status.received, 0);
    EXPECT_FALSE(fs::exists(folder / package));
}

TEST_F(OfflineWhisperDownloads, ADamagedFileFailsTheDownloadAndKeepsTheFilesBeforeIt) {
    // The first variant has the right length of 100 but the wrong content, so the digest has to
    // catch it. The second is the right content cut to 99 bytes.
    for (const auto& served : {bytesOf(100, 'x'), manifestBytes.substr(1)}) {
        // Each round starts from an empty folder; otherwise files kept from the previous round
        // would not be fetched again.
        fs::remove_all(folder);
        serve(modelName, modelBytes);
        serve(weightName, weightBytes);
        serve(manifestName, served);
        manager.download();

        const auto status = manager.status();
        EXPECT_EQ(status.error, manifestName + ": the download is damaged. Try again.");
        EXPECT_FALSE(status.installed);
        EXPECT_FALSE(status.downloading);
        // The model was complete before the manifest failed, and a failure does not undo finished
        // files.
        EXPECT_TRUE(status.hasWhisper);
        EXPECT_FALSE(fs::exists(folder / manifestName));
        EXPECT_FALSE(fs::exists(folder / (manifestName + ".part")));
        EXPECT_EQ(reports.all().back(), status);
    }

    // A later download fetches only what is missing, and clears the error.
    const auto before = mirror.requests().size();
    serve(manifestName, manifestBytes);
    manager.download();
    EXPECT_EQ(manager.status().error, std::nullopt);
    EXPECT_TRUE(manager.isInstalled());
    ASSERT_EQ(mirror.requests().size(), before + 1);
    EXPECT_EQ(mirror.requests().back().path, mirrorPath(manifestName));
}

TEST_F(OfflineWhisperDownloads, ASecondDownloadReturnsAtOnceAndCancellingLeavesNoError) {
    const auto gate = mirror.gate();
    serve(modelName, modelBytes, {FileReply::held(16, gate)});
    auto task = downloadInBackground();
    // Once 16 bytes have arrived, the first download is certain to be running and stuck at the
    // gate, so the second call really overlaps it.
    ASSERT_TRUE(waitFor([&] { return manager.status().received == 16; }));

    const auto reported = reports.all().size();
    manager.download();
    EXPECT_EQ(manager.status().received, 16);
    EXPECT_EQ(reports.all().size(), reported);

    manager.cancel();
    // The gate is never opened: the cancel alone must end the held transfer. Joining the thread
    // first makes the last report and the removal of the partial file final before they are
    // checked.
    task.get();
    const auto status = manager.status();
    EXPECT_FALSE(status.downloading);
    EXPECT_EQ(status.error, std::nullopt);
    EXPECT_EQ(status.received, 0);
    EXPECT_EQ(reports.all().back(), status);
    EXPECT_FALSE(fs::exists(folder / (modelName + ".part")));
    EXPECT_EQ(mirror.requests().size(), 1u);
}

TEST_F(OfflineWhisperDownloads, ACancelAsTheDownloadStartsStillCancelsIt) {
    // The cancel is issued from within the report that announces the start, before a request has
    // gone out. The manager must therefore accept cancel() while its own callback is running.
    alsoOnChange = [this](const OfflineWhisperStatus& status) {
        if (status.downloading) manager.cancel();
    };
    // Every file is available, so an ignored cancel would install the model and fail the checks
    // below.
    serveAll();
    manager.download();
    EXPECT_TRUE(mirror.requests().empty());
    const auto status = manager.status();
    EXPECT_FALSE(status.installed);
    EXPECT_EQ(status.error, std::nullopt);
    EXPECT_EQ(reports.all().size(), 2u);
}

TEST_F(OfflineWhisperDownloads, DeletingDuringADownloadCancelsItAndRemovesTheFiles) {
    serve(modelName, modelBytes);
    const auto gate = mirror.gate();
    serve(weightName, weightBytes, {FileReply::held(16, gate)});
    auto task = downloadInBackground();
    // The finished model gives 4000 bytes and the held weights give 16, so the deletion meets one
    // complete file and one partial file.
    ASSERT_TRUE(waitFor([&] { return manager.status().received == 4016; }));

    manager.deleteModel();
    task.get();
    EXPECT_FALSE(fs::exists(folder / modelName));
    EXPECT_FALSE(fs::exists(folder / package));
    const auto status = manager.status();
    // Fields left out of the literal keep their defaults: nothing present, no error and no
    // download running.
    EXPECT_EQ(status, (OfflineWhisperStatus{.total = 7100}));
}

}  // namespace
}  // namespace tolvex
