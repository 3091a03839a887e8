/*
 * Runs SupertonicModelManager's downloads against local servers and checks disk, requests and
 * reported status together. A test changes the file list or the disk first, calls start() to build
 * the manager and serveAll() to fill the hub, and then replaces single answers with replies that
 * are damaged, cut off or held. Downloads run on the test's own thread or through
 * downloadInBackground(), where gates and the test clock decide how far a transfer gets before the
 * test looks. The last test uses the real catalogue with sparse files instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Task.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "support/LocalModelHub.hpp"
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

const std::string voiceCommit = "1111111111111111111111111111111111111111";

// A small voice model in the catalogue's form, two folders deep, with a generator from a second repository, served
// by a local hub and a local mirror.
class SupertonicDownloads : public testing::Test, protected test::LocalModelHub {
protected:
    // Member order matters from here: the mirror must exist before its address goes into the
    // environment, the byte strings before the file list built from them, and the manager comes
    // last so that it is destroyed first, while the reports its callback writes to still exist.
    RangeFileServer mirror{&clock};
    test::ScopedDebugEnvironment mirrorSwitch{{"TOLVEX_MODEL_PRIMARY", std::nullopt},
                                              {"TOLVEX_MODEL_MIRROR", mirror.url("/models/")}};
    const std::string encoder = bytesOf(3000, 'e');
    const std::string style = bytesOf(700, 's');
    const std::string generator = bytesOf(1200, 'g');

    TempDir dir;
    fs::path folder = dir / "supertonic-3";
    test::Reports<SupertonicStatus> reports;
    // Files are requested in this order, which the tests rely on when they compare paths or change
    // files[0] and files[1].
    std::vector<SupertonicFile> files{
        voiceFile("onnx/encoder.onnx", encoder),
        voiceFile("voice_styles/deep/F1.json", style),
        {std::string(AudioSeal::generatorPath), static_cast<std::int64_t>(generator.size()), digestOf(generator),
         std::string(AudioSeal::repo), std::string(AudioSeal::revision)},
    };
    std::unique_ptr<SupertonicModelManager> manager;

    static SupertonicFile voiceFile(const std::string& name, const std::string& bytes) {
        return {name, static_cast<std::int64_t>(bytes.size()), digestOf(bytes), "Supertone/small", voiceCommit};
    }

    static std::string voicePath(const std::string& name) {
        return "/Supertone/small/resolve/" + voiceCommit + "/" + name;
    }
    static std::string generatorPath() {
        return "/kelvash/audioseal-onnx/resolve/" + std::string(AudioSeal::revision) +
               "/audioseal_generator_16bits.onnx";
    }
    // Drops the 8 characters of /resolve and adds the mirror's prefix, so /a/b/resolve/c/x becomes
    // /models/a/b/c/x. A path without /resolve makes erase() throw.
    static std::string mirrorPath(const std::string& hubPath) {
        std::string path = hubPath;
        path.erase(path.find("/resolve"), 8);
        return "/models" + path;
    }

    // Builds a new manager on each call, over whatever the folder holds then. Changes to files
    // must come before it.
    void start() {
        manager = std::make_unique<SupertonicModelManager>(
            folder, HttpConfiguration{}, files, [this](const SupertonicStatus& status) { reports.add(status); },
            hub.url("/"), mirrors, clock);
    }

    // Fills the hub alone; the mirror has nothing to offer unless a test serves it. Tests that
    // want a special reply for one path set it after this call.
    void serveAll() {
        hub.serve(voicePath("onnx/encoder.onnx"), encoder);
        hub.serve(voicePath("voice_styles/deep/F1.json"), style);
        hub.serve(generatorPath(), generator);
    }

    std::int64_t total() const { return static_cast<std::int64_t>(encoder.size() + style.size() + generator.size()); }

    std::vector<std::string> hubPaths() const {
        std::vector<std::string> paths;
        for (const auto& request : hub.requests()) paths.push_back(request.path);
        return paths;
    }

    // download() blocks until it ends, so it gets its own task. The stop callback turns a stop
    // request on the task into manager->cancel(), and is gone once download() has returned.
    Task<void> downloadInBackground(bool markerOnly = false) {
        return Task<void>::spawn([this, markerOnly](std::stop_token stop) {
            std::stop_callback cancel(stop, [this] { manager->cancel(); });
            manager->download(markerOnly);
        });
    }
};

TEST_F(SupertonicDownloads, DownloadsEveryFileAndThenNothingMore) {
    start();
    serveAll();
    manager->download(false);

    // All three files count: 3000 + 700 + 1200 = 4900 bytes, both expected and on disk.
    const SupertonicStatus done{.installed = true, .total = total(), .sizeOnDisk = total()};
    EXPECT_EQ(manager->status(), done);
    EXPECT_EQ(reports.all().back(), done);
    EXPECT_EQ(test::readFile(folder / "voice_styles/deep/F1.json"), style);
    EXPECT_EQ(test::readFile(folder / AudioSeal::generatorPath), generator);
    EXPECT_FALSE(fs::exists(folder / "onnx/encoder.onnx.part"));
    EXPECT_EQ(hubPaths(), (std::vector<std::string>{voicePath("onnx/encoder.onnx"),
                                                    voicePath("voice_styles/deep/F1.json"), generatorPath()}));

    // A second download finds everything present and neither asks the hub nor sends a report.
    const auto reported = reports.all().size();
    manager->download(false);
    EXPECT_EQ(hub.requests().size(), 3u);
    EXPECT_EQ(reports.all().size(), reported);
}

TEST_F(SupertonicDownloads, WhatIsOnDiskDecidesWhatIsFetched) {
    struct Case {
        std::string name;
        std::string onDisk;  // the encoder's file
        std::string partial;
        std::size_t requests;
        std::string range;
    };
    // Presence is judged by size alone: 3000 wrong bytes pass without a request, 2999 right ones
    // do not. The digest plays no part for a file already in place.
    const std::vector<Case> cases{
        {"a partial file resumes", "", encoder.substr(0, 1000), 1, "bytes=1000-"},
        {"one byte short is fetched again", encoder.substr(0, encoder.size() - 1), "", 1, ""},
        {"the right size counts whatever its bytes", bytesOf(encoder.size(), 'x'), "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder and a new manager, but the hub keeps its request
        // list, hence the count taken before.
        fs::remove_all(folder);
        const auto before = hub.requests().size();
        writeFile(folder / "voice_styles/deep/F1.json", style);
        writeFile(folder / AudioSeal::generatorPath, generator);
        if (!c.onDisk.empty()) writeFile(folder / "onnx/encoder.onnx", c.onDisk);
        if (!c.partial.empty()) writeFile(folder / "onnx/encoder.onnx.part", c.partial);
        start();
        serveAll();

        manager->download(false);
        EXPECT_TRUE(manager->status().installed);
        EXPECT_EQ(manager->status().error, std::nullopt);
        ASSERT_EQ(hub.requests().size(), before + c.requests);
        if (c.requests == 0) continue;
        EXPECT_EQ(hub.requests().back().range, c.range);
        EXPECT_EQ(test::readFile(folder / "onnx/encoder.onnx"), encoder);
    }
}

TEST_F(SupertonicDownloads, ATransferCutOffStaysPartialAndResumes) {
    start();
    serveAll();
    hub.serve(voicePath("onnx/encoder.onnx"), encoder, {FileReply::cut(1000)});
    auto task = downloadInBackground();

    // Once the download sleeps on the test clock, the partial file holds all that came before the
    // cut, and the checks do not race with the transfer. Advancing 30 seconds then ends the delay
    // without real waiting.
    clock.waitForSleepers(1);  // the delay before the next attempt
    EXPECT_EQ(test::readFile(folder / "onnx/encoder.onnx.part"), encoder.substr(0, 1000));
    EXPECT_FALSE(fs::exists(folder / "onnx/encoder.onnx"));
    EXPECT_EQ(manager->status().phase, DownloadPhase::retrying);
    clock.advance(std::chrono::seconds(30));
    task.get();

    EXPECT_TRUE(manager->status().installed);
    EXPECT_EQ(manager->status().error, std::nullopt);
    ASSERT_GE(hub.requests().size(), 2u);
    EXPECT_EQ(hub.requests()[1].path, voicePath("onnx/encoder.onnx"));
    // 1000 bytes were kept, so only the remaining 2000 are asked for.
    EXPECT_EQ(hub.requests()[1].range, "bytes=1000-");
    EXPECT_EQ(test::readFile(folder / "onnx/encoder.onnx"), encoder);
    EXPECT_FALSE(fs::exists(folder / "onnx/encoder.onnx.part"));
}

TEST_F(SupertonicDownloads, ADamagedFileOnEverySourceFailsWithItsName) {
    start();
    serveAll();
    // The damaged bytes have the right length, so the digest has to give them away. The mirror is
    // asked once, and with both sources bad the partial file goes too; otherwise a later attempt
    // could resume from damaged bytes.
    hub.serve(voicePath("voice_styles/deep/F1.json"), bytesOf(style.size(), 'x'));
    mirror.serve(mirrorPath(voicePath("voice_styles/deep/F1.json")), bytesOf(style.size(), 'y'));

    manager->download(false);
    const auto status = manager->status();
    EXPECT_EQ(status.error, "voice_styles/deep/F1.json: the download is damaged. Try again.");
    EXPECT_FALSE(status.installed);
    EXPECT_FALSE(status.downloading);
    EXPECT_EQ(test::readFile(folder / "onnx/encoder.onnx"), encoder);
    EXPECT_FALSE(fs::exists(folder / "voice_styles/deep/F1.json"));
    EXPECT_FALSE(fs::exists(folder / "voice_styles/deep/F1.json.part"));
    EXPECT_FALSE(fs::exists(folder / AudioSeal::generatorPath));  // the download ended at the damaged file
    EXPECT_EQ(mirror.requests().size(), 1u);
}

TEST_F(SupertonicDownloads, MarkerOnlyFetchesTheGeneratorAlone) {
    start();
    serveAll();
    EXPECT_FALSE(manager->markerInstalled());
    manager->download(true);

    EXPECT_EQ(hubPaths(), std::vector<std::string>{generatorPath()});
    EXPECT_TRUE(manager->markerInstalled());
    EXPECT_FALSE(manager->isInstalled());
    // The total stays that of the whole model, 4900, although only the generator's 1200 bytes are
    // wanted.
    for (const auto& status : reports.all()) EXPECT_EQ(status.total, total());
    EXPECT_EQ(reports.all().back().sizeOnDisk, static_cast<std::int64_t>(generator.size()));
}

TEST_F(SupertonicDownloads, ASecondDownloadAndCancelsLeaveNoTrace) {
    start();
    manager->cancel();  // none runs: nothing happens
    EXPECT_TRUE(reports.all().empty());

    // The hub sends 100 bytes and then waits at the gate, which keeps the first download running
    // while the second is tried. The gate is not opened here, so cancel() has to break off a
    // stalled transfer for the task to end.
    const auto gate = hub.gate();
    serveAll();
    hub.serve(voicePath("onnx/encoder.onnx"), encoder, {FileReply::held(100, gate)});
    auto task = downloadInBackground();
    ASSERT_TRUE(waitFor([&] { return manager->status().received == 100; }));
    const auto reported = reports.all().size();
    // Called on the test's own thread: were it to wait for the running download, the test would
    // hang.
    manager->download(false);  // returns at once
    EXPECT_EQ(reports.all().size(), reported);

    manager->cancel();
    task.get();
    const auto status = manager->status();
    EXPECT_FALSE(status.downloading);
    EXPECT_EQ(status.error, std::nullopt);
    EXPECT_EQ(reports.all().back(), status);
    EXPECT_EQ(hub.requests().size(), 1u);
}

TEST_F(SupertonicDownloads, DeletingDuringADownloadRemovesTheFolderAtOnce) {
    writeFile(folder / "onnx/encoder.onnx", encoder);
    start();
    const auto gate = hub.gate();
    serveAll();
    hub.serve(voicePath("voice_styles/deep/F1.json"), style, {FileReply::held(100, gate)});
    auto task = downloadInBackground();
    // Files already present count as received, so 3000 + 100 shows that the style's transfer has
    // begun.
    ASSERT_TRUE(waitFor([&] { return manager->status().received == static_cast<std::int64_t>(encoder.size()) + 100; }));

    manager->deleteModel();
    EXPECT_FALSE(fs::exists(folder));
    const auto forced = reports.all().back();
    EXPECT_FALSE(forced.installed);
    EXPECT_EQ(forced.sizeOnDisk, 0);

    // Now the held transfer can go on. Its remaining bytes must not bring the file back into the
    // deleted folder, nor may the interrupted download end with an error.
    gate->open();
    task.get();
    const auto last = reports.all().back();
    EXPECT_FALSE(last.downloading);
    EXPECT_FALSE(last.installed);
    EXPECT_EQ(last.error, std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "voice_styles/deep/F1.json"));
}

TEST_F(SupertonicDownloads, ProgressReachesTheOwnerAtMostFiveTimesASecond) {
    const auto large = bytesOf(64 * 1024, 'L');
    // total() still reckons with the 3000-byte encoder, so this test compares with large.size()
    // instead.
    files[0] = voiceFile("onnx/encoder.onnx", large);
    writeFile(folder / "voice_styles/deep/F1.json", style);
    writeFile(folder / AudioSeal::generatorPath, generator);
    start();
    serveAll();
    const auto gate = hub.gate();
    // No byte of the body leaves before the gate opens; then 65536 / 4096 = 16 pieces follow with
    // short pauses.
    FileReply reply = FileReply::held(0, gate);
    reply.piece = 4096;
    reply.pause = std::chrono::milliseconds(1);
    hub.serve(voicePath("onnx/encoder.onnx"), large, {reply});
    auto task = downloadInBackground();

    // Moving the clock before the opening report would give that report the later time. Advancing
    // 200 ms, a fifth of a second, after it and before the gate opens lets exactly one progress
    // report through.
    ASSERT_TRUE(hub.waitForRequests(1));  // the first status has gone out
    clock.advance(std::chrono::milliseconds(200));
    gate->open();
    task.get();

    // The clock moved once: the start, one of the encoder's sixteen pieces, the turn to receiving, the end. The files
    // already present add their sizes without a report of their own.
    const auto sent = reports.all();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_TRUE(sent[0].downloading);
    EXPECT_EQ(sent[0].received, 0);
    EXPECT_GT(sent[1].received, 0);
    EXPECT_LT(sent[1].received, static_cast<std::int64_t>(large.size()));
    EXPECT_EQ(sent[2].phase, DownloadPhase::receiving);
    EXPECT_FALSE(sent[3].downloading);
    EXPECT_TRUE(sent[3].installed);

    // With the clock still, a deletion reports all the same.
    manager->deleteModel();
    ASSERT_EQ(reports.all().size(), 5u);
    EXPECT_FALSE(reports.all().back().installed);
    EXPECT_EQ(reports.all().back().sizeOnDisk, 0);
}

TEST_F(SupertonicDownloads, AFileWithoutAValidAddressEndsTheDownload) {
    // A space makes the repository name invalid. The encoder, first in the list, is still fetched;
    // the generator after the bad entry is not.
    files[1].repo = "Supertone/two words";
    start();
    serveAll();
    manager->download(false);
    EXPECT_EQ(manager->status().error, "The model\u2019s address is not valid.");
    EXPECT_EQ(hubPaths(), std::vector<std::string>{voicePath("onnx/encoder.onnx")});
}

// Sparse files of the real sizes: nothing is read or fetched.
TEST(SupertonicCatalogueOnDisk, APresentModelIsNotFetchedAndTheGeneratorAloneIsMissing) {
    TempDir dir;
    test::Reports<SupertonicStatus> reports;
    RangeFileServer hub;
    SupertonicModelManager manager(
        dir / "supertonic-3", HttpConfiguration{}, Supertonic::files(),
        [&](const SupertonicStatus& status) { reports.add(status); }, hub.url("/"));
    for (const auto& file : Supertonic::files()) {
        fs::create_directories((dir / "supertonic-3" / file.name).parent_path());
        // Opening the stream creates an empty file, and resize_file then sets its length without
        // writing the contents.
        std::ofstream(dir / "supertonic-3" / file.name);
        fs::resize_file(dir / "supertonic-3" / file.name, static_cast<std::uintmax_t>(file.bytes));
    }

    EXPECT_TRUE(manager.isInstalled());
    EXPECT_FALSE(manager.onlyWatermarkMissing());
    const auto status = manager.status();
    EXPECT_TRUE(status.installed);
    EXPECT_EQ(status.sizeOnDisk, 460'245'568);
    EXPECT_EQ(status.total, 460'245'568);
    manager.download(false);
    manager.download(true);
    EXPECT_TRUE(reports.all().empty());
    EXPECT_TRUE(hub.requests().empty());

    // The same manager sees each change, so its answers follow the disk and not an earlier look. A
    // generator of 1 byte has the wrong size and counts as missing; once LICENSE is wrong as well,
    // the generator is no longer the only gap.
    fs::resize_file(dir / "supertonic-3" / AudioSeal::generatorPath, 1);
    EXPECT_TRUE(manager.onlyWatermarkMissing());
    EXPECT_FALSE(manager.markerInstalled());
    fs::resize_file(dir / "supertonic-3" / "LICENSE", 1);
    EXPECT_FALSE(manager.onlyWatermarkMissing());
}

}  // namespace
}  // namespace tolvex
