/*
 * Runs FileDownload::fetch against real local HTTP servers and compares requests, byte deltas,
 * phases, errors and the file left on disk. Where retry delays matter, fetch runs in a Task and
 * sleeps on a ManualClock that the test thread moves forward, so a minute of retries passes at
 * once and request times are exact. A table of scenarios covers resuming, retrying and changing
 * address. Separate tests cover cancelling, failed writes, foreign objects at the partial path,
 * file permissions, logging and the memory of which server to ask first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "ModelFiles/FileDownload.hpp"
#include "TolvexCore/ModelFiles/DownloadRecorder.hpp"
#include "support/FreePort.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/RangeFileServer.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/SmallDisk.hpp"
#include "support/SpecialFiles.hpp"
#include "support/TestPaths.hpp"
#include "support/VirtualTime.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Deltas;
using test::digestOf;
using test::FileReply;
using test::RangeFileServer;
using test::TempDir;
using test::writeFile;

// 64 bytes, no two 10-byte windows alike.
const std::string content = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/";
// As long as content, so the size cannot give it away and only the digest does.
const std::string damaged(64, 'x');
const std::string wrongStart = "XXXXXXXXXX";  // a partial file of 10 bytes that the served file does not start with

// Tells a file that is gone (nullopt) from one that is empty ("").
std::optional<std::string> contentsOf(const fs::path& file) {
    if (!fs::exists(file)) return std::nullopt;
    return test::readFile(file);
}

// reject fails even an intact file, which brings about a second failure after a good download.
enum class Check { digest, reject };

// A check as a caller writes it: the file's digest must be that of `content`.
FileDownload::Verify checkWith(Check check, int& calls) {
    // The expected digest is worked out once, when the check is made. The counter is held by
    // reference and must outlive the fetch.
    return [check, &calls, expected = digestOf(content)](const fs::path& file) {
        // Counted before the comparison, so failed checks count too.
        ++calls;
        if (check == Check::reject || sha256(file) != expected)
            throw ModelError::keyed("err.checksum", {{"file", file.filename().string()}});
    };
}

// One path on the server. The replies in script are used up one per request, then afterwards
// answers the rest; the default reply serves the file.
struct Served {
    std::string path;
    std::vector<FileReply> script = {};
    FileReply afterwards = {};
};

// One row of the table: the state before, the server's behaviour, and what must be seen
// afterwards. Times are whole seconds since the start.
struct Scenario {
    const char* name;
    std::optional<std::string> partial;  // the partial file before the download; none: no file
    std::vector<Served> served;          // what the server holds and how it answers
    std::vector<std::string> asked;      // the addresses handed to fetch, as paths on the server
    // None stands for the built-in schedule.
    std::optional<std::vector<double>> delays;
    Check check;
    std::vector<std::string> seen;        // "<path> <Range or -> @<seconds of virtual time>"
    std::optional<std::string> file;      // the partial file afterwards; none: gone
    std::int64_t told;                    // the sum of the byte deltas
    std::vector<std::int64_t> takenBack;  // the negative deltas, in order
    int checks;                           // calls of the check
    std::string error;                    // see test::outcomeOf
};

// Used both as a single scripted reply and as a standing answer.
const FileReply always503 = FileReply::error(503);
// A partial answer to a request that asked for no range, which fetch must refuse even though it
// covers the whole file.
const FileReply always206 = FileReply::partial("bytes 0-63/64");

// The built-in delays are 2, 5, 15 and 30 s, so five tries fall at 0, 2, 7, 22 and 52. An address
// that has another one after it gets just the first two delays: with two busy servers, /a is asked
// at 0, 2 and 7 and /b at 7, 9, 14, 29 and 59. A schedule given by the caller is applied in full
// to each address.
const std::vector<Scenario> scenarios = {
    {"a fresh download asks without a range",
     std::nullopt,
     {{"/a"}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a - @0"},
     content,
     64,
     {},
     1,
     ""},
    {"an empty partial file is asked for without a range",
     "",
     {{"/a"}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a - @0"},
     content,
     64,
     {},
     1,
     ""},
    {"a partial file is resumed",
     content.substr(0, 10),
     {{"/a"}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a bytes=10- @0"},
     content,
     64,
     {},
     1,
     ""},
    {"a dropped connection is resumed after the first delay",
     std::nullopt,
     {{"/a", {FileReply::cut(20)}}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a - @0", "/a bytes=20- @2"},
     content,
     64,
     {},
     1,
     ""},
    {"503 twice, then the file",
     std::nullopt,
     {{"/a", {always503, always503}}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a - @0", "/a - @2", "/a - @7"},
     content,
     64,
     {},
     1,
     ""},
    {"200 to a range request rewrites the file and takes back what was told",
     content.substr(0, 10),
     {{"/a", {FileReply::cut(5), FileReply::whole()}}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a bytes=10- @0", "/a bytes=15- @2"},
     content,
     64,
     {-15},
     1,
     ""},
    {"206 from another start deletes the file and asks again without a range",
     content.substr(0, 10),
     {{"/a", {FileReply::cut(5), FileReply::partial("bytes 3-63/64")}}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a bytes=10- @0", "/a bytes=15- @2", "/a - @7"},
     content,
     64,
     {-15},
     1,
     ""},
    {"206 without Content-Range deletes the file",
     content.substr(0, 10),
     {{"/a", {FileReply::partial("")}}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a bytes=10- @0", "/a - @2"},
     content,
     64,
     {},
     1,
     ""},
    {"a server that always answers 206 ends with err.http 206",
     std::nullopt,
     {{"/a", {}, always206}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a - @0", "/a - @2", "/a - @7", "/a - @22", "/a - @52"},
     std::nullopt,
     0,
     {},
     0,
     "err.http 206"},
    {"416 to a resumed request completes a whole file",
     content,
     {{"/a"}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a bytes=64- @0"},
     content,
     64,
     {},
     1,
     ""},
    {"416 to a resumed request of a damaged file: one download from zero",
     damaged,
     {{"/a"}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a bytes=64- @0", "/a - @0"},
     content,
     64,
     {-64},
     2,
     ""},
    {"416 without a range is an error, not retried",
     std::nullopt,
     {{"/a", {}, FileReply::error(416)}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a - @0"},
     std::nullopt,
     0,
     {},
     0,
     "err.http 416"},
    {"404 moves on to the next address",
     std::nullopt,
     {{"/a", {}, FileReply::error(404)}, {"/b"}},
     {"/a", "/b"},
     std::nullopt,
     Check::digest,
     {"/a - @0", "/b - @0"},
     content,
     64,
     {},
     1,
     ""},
    {"two addresses that keep answering 503: three tries, then five",
     std::nullopt,
     {{"/a", {}, always503}, {"/b", {}, always503}},
     {"/a", "/b"},
     std::nullopt,
     Check::digest,
     {"/a - @0", "/a - @2", "/a - @7", "/b - @7", "/b - @9", "/b - @14", "/b - @29", "/b - @59"},
     std::nullopt,
     0,
     {},
     0,
     "err.http 503"},
    {"a schedule of one delay serves every address whole",
     std::nullopt,
     {{"/a", {}, always503}, {"/b", {}, always503}},
     {"/a", "/b"},
     std::vector<double>{3},
     Check::digest,
     {"/a - @0", "/a - @3", "/b - @3", "/b - @6"},
     std::nullopt,
     0,
     {},
     0,
     "err.http 503"},
    {"a schedule of two delays serves every address whole",
     std::nullopt,
     {{"/a", {}, always503}, {"/b", {}, always503}},
     {"/a", "/b"},
     std::vector<double>{1, 4},
     Check::digest,
     {"/a - @0", "/a - @1", "/a - @5", "/b - @5", "/b - @6", "/b - @10"},
     std::nullopt,
     0,
     {},
     0,
     "err.http 503"},
    {"an address given up takes its bytes back and the next resumes its partial file",
     std::nullopt,
     {{"/a", {}, FileReply::cut(10)}, {"/b"}},
     {"/a", "/b"},
     std::nullopt,
     Check::digest,
     {"/a - @0", "/a bytes=10- @2", "/a bytes=20- @7", "/b bytes=30- @7"},
     content,
     64,
     {-30},
     1,
     ""},
    {"a redirect keeps the range",
     content.substr(0, 10),
     {{"/a", {}, FileReply::redirect("/cdn/a")}, {"/cdn/a"}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a bytes=10- @0", "/cdn/a bytes=10- @0"},
     content,
     64,
     {},
     1,
     ""},
    {"a resumed file that fails the check is downloaded once more from zero",
     wrongStart,
     {{"/a"}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a bytes=10- @0", "/a - @0"},
     content,
     64,
     {-64},
     2,
     ""},
    {"the fresh download fails the check too: its error, its bytes still counted",
     wrongStart,
     {{"/a"}},
     {"/a"},
     std::nullopt,
     Check::reject,
     {"/a bytes=10- @0", "/a - @0"},
     std::nullopt,
     64,
     {-64},
     2,
     "err.checksum"},
    {"a download from zero that fails the check is not repeated",
     std::nullopt,
     {{"/a"}},
     {"/a"},
     std::nullopt,
     Check::reject,
     {"/a - @0"},
     std::nullopt,
     64,
     {},
     1,
     "err.checksum"},
    {"a failed check moves on to the next address",
     wrongStart,
     {{"/a"}, {"/b"}},
     {"/a", "/b"},
     std::nullopt,
     Check::reject,
     {"/a bytes=10- @0", "/a - @0", "/b - @0"},
     std::nullopt,
     64,
     {-64, -64},
     3,
     "err.checksum"},
    {"a slow body in many pieces",
     std::nullopt,
     {{"/a", {}, {.piece = 8, .pause = 2ms}}},
     {"/a"},
     std::nullopt,
     Check::digest,
     {"/a - @0"},
     content,
     64,
     {},
     1,
     ""},
    {"no address: nothing asked, nothing checked",
     std::nullopt,
     {{"/a"}},
     {},
     std::nullopt,
     Check::digest,
     {},
     std::nullopt,
     0,
     {},
     0,
     ""},
};

// Gives each row a test of its own, so a failing scenario is reported by its name.
class FileDownloadScenario : public testing::TestWithParam<Scenario> {};

TEST_P(FileDownloadScenario, Runs) {
    const auto& scenario = GetParam();
    ManualClock clock;
    // The server shares the manual clock, so a request's time can be compared with start.
    RangeFileServer server(&clock);
    for (const auto& served : scenario.served) server.serve(served.path, content, served.script, served.afterwards);
    TempDir dir;
    const auto partial = dir / "model.bin.part";
    // No file is written for nullopt; an empty string does create an empty file.
    if (scenario.partial) writeFile(partial, *scenario.partial);
    std::vector<std::string> addresses;
    for (const auto& path : scenario.asked) addresses.push_back(server.url(path));

    Deltas deltas;
    int checks = 0;
    const auto start = clock.now();
    // fetch blocks in its retry delays until the clock moves, so it needs a thread of its own
    // while this one moves the clock.
    auto task = Task<void>::spawn([&](std::stop_token stop) {
        // The third argument is the listed size, the fifth the delays and the sixth the mirror
        // address; the scenarios use neither a listed size nor a mirror.
        FileDownload::fetch(addresses, partial, std::nullopt, {}, scenario.delays, std::nullopt,
                            {[&](std::int64_t delta) { deltas.add(delta); }}, checkWith(scenario.check, checks), stop,
                            clock);
    });
    std::exception_ptr error;
    try {
        // Moves the clock until the task is done and rethrows what ended it.
        test::finishInVirtualTime(task, clock);
    } catch (...) {
        error = std::current_exception();
    }

    std::vector<std::string> seen;
    for (const auto& request : server.requests()) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(request.at - start).count();
        // An absent range is shown as "-", which sets a download from zero apart from a resumed
        // one.
        seen.push_back(request.path + " " + (request.range.empty() ? "-" : request.range) + " @" +
                       std::to_string(seconds));
    }
    EXPECT_EQ(seen, scenario.seen);
    EXPECT_EQ(contentsOf(partial), scenario.file);
    // Bytes already on disk are told as well once the server goes along with the resume: 10 + 54 =
    // 64. If the server sends the whole file instead after 10 + 5 bytes, 15 is taken back and 64
    // told anew.
    EXPECT_EQ(deltas.sum(), scenario.told);
    // The sum alone would hide a take-back that a later download makes up for, such as 64 - 64 +
    // 64.
    EXPECT_EQ(deltas.negatives(), scenario.takenBack);
    // Two checks mean that a resumed file failed and was fetched again from zero. A download that
    // began at zero is not repeated at the same address.
    EXPECT_EQ(checks, scenario.checks);
    EXPECT_EQ(test::outcomeOf(error), scenario.error);
}

INSTANTIATE_TEST_SUITE_P(Table, FileDownloadScenario, testing::ValuesIn(scenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique: two rows that differ in punctuation
                             // alone would clash. The cast is there because isalnum is undefined
                             // for negative char values.
                             for (char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The server offers 16 MiB for a file listed with 64 KiB. The transfer has to end soon after the
// listed size, whatever the body still holds.
TEST(FileDownload, ABodyLongerThanTheListedSizeIsNotWrittenOnAndOn) {
    RangeFileServer server;
    server.serve("/big", std::string(16 << 20, 'x'), {FileReply::file()});
    TempDir dir;
    const auto partial = dir / "model.bin.part";
    constexpr std::int64_t listed = 64 << 10;
    // Stays at -1 if the check is not called, which then fails the lower bound below.
    std::int64_t checked = -1;
    // The check accepts anything and merely notes the size, so the cut-off file does not end in an
    // error.
    FileDownload::fetch({server.url("/big")}, partial, listed, {}, std::nullopt, std::nullopt, {[](std::int64_t) {}},
                        [&](const fs::path& file) { checked = fileSizeOrZero(file); }, {});
    EXPECT_GE(checked, listed);
    // 65536 + 2097152 bytes, far below the 16777216 on offer.
    EXPECT_LE(checked, listed + (2 << 20)) << "at most one piece of the body beyond the listed size";
}

// Cancelled while it sleeps between two tries, with 10 bytes from before and 20 received. A cancel
// has to wake the sleep, delete the file and take back all 30 at once.
TEST(FileDownload, CancellingDuringARetryDelayDeletesThePartialFileAndTakesItsSizeBack) {
    ManualClock clock;
    RangeFileServer server(&clock);
    server.serve("/a", content, {FileReply::cut(20)});
    TempDir dir;
    const auto partial = dir / "model.bin.part";
    writeFile(partial, content.substr(0, 10));
    Deltas deltas;
    int checks = 0;
    auto task = Task<void>::spawn([&](std::stop_token stop) {
        FileDownload::fetch({server.url("/a")}, partial, std::nullopt, {}, std::nullopt, std::nullopt,
                            {[&](std::int64_t delta) { deltas.add(delta); }}, checkWith(Check::digest, checks), stop,
                            clock);
    });
    // The test does not move the clock, so the task stays in this delay and no second request can
    // slip in before the cancel.
    clock.waitForSleepers(1);  // the first retry delay
    EXPECT_EQ(deltas.sum(), 30);
    task.cancel();
    EXPECT_THROW(task.get(), CancellationError);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(deltas.sum(), 0);
    // One delta for the whole file, not one for each piece.
    EXPECT_EQ(deltas.negatives(), std::vector<std::int64_t>{-30});
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(checks, 0);
}

// Cancelled while the connection is open and silent, so the stop has to reach a transfer that is
// waiting for data.
TEST(FileDownload, CancellingDuringATransferDeletesThePartialFileAndTakesItsSizeBack) {
    RangeFileServer server;
    // Sends 20 bytes and then holds the connection, which keeps the transfer unfinished when the
    // cancel comes.
    server.serve("/a", content, {FileReply::held(20, server.gate())});
    TempDir dir;
    const auto partial = dir / "model.bin.part";
    writeFile(partial, content.substr(0, 10));
    Deltas deltas;
    int checks = 0;
    auto task = Task<void>::spawn([&](std::stop_token stop) {
        FileDownload::fetch({server.url("/a"), server.url("/b")}, partial, std::nullopt, {}, std::nullopt, std::nullopt,
                            {[&](std::int64_t delta) { deltas.add(delta); }}, checkWith(Check::digest, checks), stop);
    });
    // The bytes come from another thread over a real connection, so the test waits for the sum
    // instead of assuming it.
    ASSERT_TRUE(deltas.waitForSum(30));  // 10 caught up, 20 received
    task.cancel();
    EXPECT_THROW(task.get(), CancellationError);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(deltas.sum(), 0);
    EXPECT_EQ(server.requests().size(), 1u);  // the second address is not asked
}

// A local write error is no fault of the server: another address would meet the same full disk, so
// it is thrown at once, without a retry.
TEST(FileDownload, AFailedWriteEndsTheDownloadWithTheFileErrorAndAsksNoOtherAddress) {
    RangeFileServer server;
    server.serve("/a", content);
    server.serve("/b", content);
    TempDir dir;
    test::SmallDisk disk(dir / "disk", 64 * 1024);
    // Not every machine lets a test mount a disk, so the test is skipped there.
    if (!disk.mounted()) GTEST_SKIP() << disk.failure();
    ASSERT_TRUE(disk.fill());  // every write fails for want of space
    const auto partial = dir / "disk" / "model.bin.part";
    int checks = 0;
    EXPECT_THROW(FileDownload::fetch({server.url("/a"), server.url("/b")}, partial, std::nullopt, {}, std::nullopt,
                                     std::nullopt, {[](std::int64_t) {}}, checkWith(Check::digest, checks), {}),
                 fs::filesystem_error);
    // Stops the test on a mismatch, because the next line reads the first element.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/a");
    EXPECT_EQ(checks, 0);
}

// Every phase a download reports, as "<phase> [<reason key> [<status>]] @<seconds of virtual time>".
class Phases {
public:
    // Times count from here, so a recorder is made right before the download starts. The clock is
    // held by reference and must outlive this object.
    Phases(const ManualClock& clock) : clock_(clock), start_(clock.now()) {}

    // The function returned captures this, so the object must outlive the download it is given to.
    FileDownload::OnPhase recorder() {
        return [this](DownloadPhase phase, const std::optional<RetryReason>& reason) {
            // Indexed by the enum's value, so the order must be that of DownloadPhase: connecting
            // 0, receiving 1, retrying 2.
            static const char* const names[] = {"connecting", "receiving", "retrying"};
            std::string line = names[static_cast<int>(phase)];
            if (reason) line += " " + reason->key;
            if (reason && reason->params.contains("status")) line += " " + reason->params.at("status");
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock_.now() - start_).count();
            // Phases arrive on the download's thread while the test may read them from its own.
            std::lock_guard lock(mutex_);
            all_.push_back(line + " @" + std::to_string(seconds));
        };
    }

    std::vector<std::string> all() const {
        std::lock_guard lock(mutex_);
        return all_;
    }

private:
    const ManualClock& clock_;
    const Clock::Instant start_;
    mutable std::mutex mutex_;
    std::vector<std::string> all_;
};

// The reason is reported before the delay, with the time at which the try failed. The refused
// address uses its tries at 0, 2 and 7 and the next one starts at 7 without a wait; there the
// delays begin again with 2 s, then 5 s, which gives 9 and 14. A failed check is followed by a new
// download without any delay.
TEST(FileDownload, SaysWhatItDoesAndWhyItTriesAgainBeforeEachDelay) {
    const struct {
        const char* name;
        std::optional<std::string> partial;
        std::vector<FileReply> script;
        bool refusedFirst;
        std::vector<std::string> phases;
    } cases[] = {
        {"a refused address, then a 503 and a dropped connection",
         std::nullopt,
         {FileReply::error(503), FileReply::cut(20)},
         true,
         {"connecting @0", "retrying download.reason.refused @0", "connecting @2",
          "retrying download.reason.refused @2", "connecting @7", "retrying download.reason.refused @7",
          "connecting @7", "retrying download.reason.http 503 @7", "connecting @9", "receiving @9",
          "retrying download.reason.offline @9", "connecting @14", "receiving @14"}},
        {"a resumed file that fails the check",
         wrongStart,
         {},
         false,
         {"connecting @0", "receiving @0", "retrying download.reason.checksum @0", "connecting @0", "receiving @0"}},
    };
    const test::RefusingPort refusing;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ManualClock clock;
        RangeFileServer server(&clock);
        server.serve("/a", content, test.script);
        TempDir dir;
        const auto partial = dir / "model.bin.part";
        if (test.partial) writeFile(partial, *test.partial);
        std::vector<std::string> from{server.url("/a")};
        // The refusing address goes first, so the server is reached only after that address has
        // been given up.
        if (test.refusedFirst) from.insert(from.begin(), refusing.url("/a"));
        Phases phases(clock);
        int checks = 0;
        auto task = Task<void>::spawn([&](std::stop_token stop) {
            FileDownload::fetch(from, partial, std::nullopt, {}, std::nullopt, std::nullopt,
                                {[](std::int64_t) {}, phases.recorder()}, checkWith(Check::digest, checks), stop,
                                clock);
        });
        test::finishInVirtualTime(task, clock);
        EXPECT_EQ(phases.all(), test.phases);
        // In both cases the download recovers, so the phases describe a success.
        EXPECT_EQ(contentsOf(partial), content);
    }
}

// A failed check outranks an HTTP status, and a status outranks a refused connection, wherever
// they stand in the list. Between equals the first address wins.
TEST(FileDownload, ThrowsTheMostTellingErrorOfTheAddressesAndLogsEachWithItsHostAlone) {
    const test::RefusingPort refusing, otherRefusing;
    const auto refused = refusing.url("/a");
    const auto refusedHost = refused.substr(7, refused.find('/', 7) - 7);
    const auto otherRefused = otherRefusing.url("/a");
    const struct {
        const char* name;
        std::vector<std::string> from;  // paths on the server, or an address of its own
        std::string error;
    } cases[] = {
        {"a damaged file before a refused connection", {"/damaged?token=secret", otherRefused}, "err.checksum"},
        {"a refused connection before a status", {refused, "/missing?token=secret"}, "err.http 404"},
        {"two statuses: the first", {"/missing?token=secret", "/busy"}, "err.http 404"},
        {"two refused connections: the first",
         {refused, otherRefused},
         "text: No route to " + refusedHost + ". Check the address and the network connection."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ManualClock clock;
        RangeFileServer server(&clock);
        // The paths carry a query so that the log can be searched for it afterwards.
        server.serve("/damaged?token=secret", damaged);
        server.serve("/missing?token=secret", content, {}, FileReply::error(404));
        server.serve("/busy", content, {}, always503);
        std::vector<std::string> from;
        // A leading slash marks a path on this case's server; anything else is a complete address
        // and stays as it is.
        for (const auto& address : test.from) from.push_back(address.starts_with("/") ? server.url(address) : address);
        TempDir dir;
        TempDir state;
        // Turns the debug log on and sends it to a folder of this case's own, so lines of other
        // cases cannot satisfy the searches below.
        test::ScopedDebugEnvironment logging{{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", state.path().string()}};
        int checks = 0;
        auto task = Task<void>::spawn([&](std::stop_token stop) {
            FileDownload::fetch(from, dir / "model.bin.part", std::nullopt, {}, std::nullopt, std::nullopt,
                                {[](std::int64_t) {}}, checkWith(Check::digest, checks), stop, clock);
        });
        std::exception_ptr error;
        try {
            test::finishInVirtualTime(task, clock);
        } catch (...) {
            error = std::current_exception();
        }
        EXPECT_EQ(test::outcomeOf(error), test.error);

        const auto log = test::readFile(state / "Tolvex/debug.log");
        // Addresses may carry tokens in their query, so the log must hold no part of it.
        EXPECT_EQ(log.find("secret"), std::string::npos) << log;
        const auto first = log.find("[download] 127.0.0.1");
        EXPECT_NE(first, std::string::npos) << log;
        // The search starts one character after the first hit, so it has to find a second line.
        EXPECT_NE(log.find("[download] 127.0.0.1", first + 1), std::string::npos) << "one line per address: " << log;
    }
}

// The hub and its mirror, each a server of its own, and the mirror memory over a manual clock.
// What a download did when something other than its own file stood at the partial file's place.
struct PlantedPart {
    const char* name;
    // Puts the object at part; outside is a separate folder for the targets of links, which must
    // come through unchanged.
    std::function<void(const fs::path& part, const fs::path& outside)> plant;
};

const PlantedPart plantedParts[] = {
    {"a link to a file outside",
     [](const fs::path& part, const fs::path& outside) { fs::create_symlink(outside / "victim.bin", part); }},
    {"a link to nothing",
     [](const fs::path& part, const fs::path& outside) { fs::create_symlink(outside / "missing.bin", part); }},
    {"a link to a folder outside",
     [](const fs::path& part, const fs::path& outside) {
         // Created here only, which is why the test later accepts that the folder does not exist.
         fs::create_directories(outside / "folder");
         fs::create_symlink(outside / "folder", part);
     }},
    {"a named pipe", [](const fs::path& part, const fs::path&) { ASSERT_EQ(::mkfifo(part.c_str(), 0600), 0); }},
    {"a socket", [](const fs::path& part, const fs::path&) { test::makeSocketFile(part); }},
};

// GoogleTest finds this by its name and argument type and uses it in failure messages; without it
// the struct would be printed as raw bytes.
void PrintTo(const PlantedPart& planted, std::ostream* out) { *out << planted.name; }

class FileDownloadPlantedPart : public testing::TestWithParam<PlantedPart> {};

// The download neither follows the thing nor appends to it: it is taken away (a link itself, never its target) and
// the whole file comes from the start, into a regular file of the folder's own.
TEST_P(FileDownloadPlantedPart, IsTakenAwayAndTheFileComesWholeFromTheStart) {
    RangeFileServer server;
    server.serve("/a", content);
    TempDir dir;
    TempDir outside;
    // 29 bytes, a size of its own: a download that followed the link would ask for bytes=29- and
    // add to this file.
    writeFile(outside / "victim.bin", std::string(29, 'v'));
    const auto partial = dir / "model.bin.part";
    GetParam().plant(partial, outside.path());

    int checks = 0;
    FileDownload::fetch({server.url("/a")}, partial, std::nullopt, {}, std::nullopt, std::nullopt,
                        {[](std::int64_t) {}}, checkWith(Check::digest, checks), {});

    // A single request also shows that the object was taken away beforehand, not after a failed
    // try.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().range, "") << "no resume from the size of what the link points to";
    // symlink_status looks at the path itself; status would follow a link and accept a regular
    // file behind it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(partial)));
    EXPECT_EQ(test::readFile(partial), content);
    EXPECT_EQ(test::readFile(outside / "victim.bin"), std::string(29, 'v'));
    // Opening a dangling link for writing would have created its target.
    EXPECT_FALSE(fs::exists(outside / "missing.bin"));
    // Nothing may have been written into the folder through the link either.
    EXPECT_TRUE(!fs::exists(outside / "folder") || fs::is_empty(outside / "folder"));
}

INSTANTIATE_TEST_SUITE_P(Table, FileDownloadPlantedPart, testing::ValuesIn(plantedParts),
                         [](const testing::TestParamInfo<PlantedPart>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Owner only, whatever the process's umask: a new partial file, and one an earlier version left readable that is
// resumed.
TEST(FileDownload, ThePartialFileIsTheOwnersAloneEvenWithUmask000) {
    RangeFileServer server;
    server.serve("/a", content);
    TempDir dir;
    const auto fresh = dir / "fresh.bin.part";
    const auto resumed = dir / "resumed.bin.part";
    writeFile(resumed, content.substr(0, 10));
    // Readable by others before the download, so resuming has to tighten the mode and not just
    // append.
    fs::permissions(resumed, fs::perms(0644));
    // The umask belongs to the whole process. Zero takes no bits away, so the mode found
    // afterwards is the one the download chose itself.
    const auto previous = ::umask(0);
    int checks = 0;
    for (const auto& partial : {fresh, resumed})
        FileDownload::fetch({server.url("/a")}, partial, std::nullopt, {}, std::nullopt, std::nullopt,
                            {[](std::int64_t) {}}, checkWith(Check::digest, checks), {});
    ::umask(previous);
    for (const auto& partial : {fresh, resumed}) {
        EXPECT_EQ(test::readFile(partial), content) << partial;
        EXPECT_EQ(fs::status(partial).permissions() & fs::perms::all, fs::perms(0600)) << partial;
    }
    // The resumed file comes second in the loop, so the last request is its own and shows that the
    // 10 bytes were kept.
    EXPECT_EQ(server.requests().back().range, "bytes=10-");
}

// A link counts as no partial file at all, otherwise its target's 29 bytes would be taken for
// progress. A path with nothing there is 0 as well, not an error.
TEST(FileDownload, APartialFileSizeIgnoresWhatALinkPointsTo) {
    TempDir dir;
    writeFile(dir / "target", std::string(29, 'v'));
    fs::create_symlink(dir / "target", dir / "link.part");
    writeFile(dir / "real.part", std::string(7, 'r'));
    EXPECT_EQ(partialSizeOrZero(dir / "link.part"), 0);
    EXPECT_EQ(partialSizeOrZero(dir / "real.part"), 7);
    EXPECT_EQ(partialSizeOrZero(dir / "none.part"), 0);
    // Asked about "link", which does not exist itself; the link.part beside it must not add its
    // target's 29 bytes.
    EXPECT_EQ(bytesOnDisk(dir / "link"), 0);
}

// Two servers, a mirror memory on a manual clock and one partial path. Members are built in the
// order declared, and that order matters: mirrorServer must exist before environment takes its
// address, and clock before mirrors.
class MirrorMemory : public testing::Test {
protected:
    static constexpr const char* commit = "0123456789abcdef0123456789abcdef01234567";

    std::string hubPath = std::string("/owner/model/resolve/") + commit + "/model.bin";
    // Where the mirror holds the same file: under its base path and without the "resolve" part of
    // the hub's path.
    std::string mirrorPath = std::string("/models/owner/model/") + commit + "/model.bin";
    ManualClock clock;
    RangeFileServer hub;
    RangeFileServer mirrorServer;
    // Set for the life of the fixture, so mirrorBase() names the local server.
    test::ScopedDebugEnvironment environment{{"TOLVEX_MODEL_MIRROR", mirrorServer.url("/models")},
                                             {"TOLVEX_MODEL_PRIMARY", std::nullopt}};
    ModelMirror mirrors{"http", "127.0.0.1", clock};
    TempDir dir;
    fs::path partial = dir / "model.bin.part";

    std::string hubAddress() const { return hub.url(hubPath); }
    // Dereferences the result, so the hub address must be one that the mirror has a counterpart
    // for.
    std::string mirrorAddress() const { return *mirrors.address(hubAddress(), ModelMirror::mirrorBase()); }

    // Fetches from the addresses in the order given, with the mirror address of the file.
    void fetch(const std::vector<std::string>& from) {
        // Begins each fetch from zero; the finished file of an earlier fetch would otherwise be
        // resumed at byte 64.
        fs::remove(partial);
        int checks = 0;
        FileDownload::fetch(from, partial, std::nullopt, {}, std::nullopt, mirrorAddress(), {[](std::int64_t) {}},
                            checkWith(Check::digest, checks), {}, clock, mirrors);
    }

    // Asks for the order at the clock's present date, so it changes as the clock advances.
    bool mirrorFirst() const { return mirrors.sources(hubAddress(), clock.date()).front() != hubAddress(); }
};

// A 404 is not retried, so the hub is given up at once and the mirror serves. From that moment the
// mirror leads for 1800 s: still at 1799, no longer at 1800.
TEST_F(MirrorMemory, TheMirrorServingAfterTheHubFailedPutsItFirstFor1800Seconds) {
    hub.serve(hubPath, content, {FileReply::error(404)});
    mirrorServer.serve(mirrorPath, content);
    EXPECT_EQ(mirrors.sources(hubAddress(), clock.date()), (std::vector{hubAddress(), mirrorAddress()}));

    TempDir state;
    test::ScopedDebugEnvironment logging{{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", state.path().string()}};
    fetch({hubAddress(), mirrorAddress()});
    // Each address when it is first asked and when it is given up, by its host alone.
    std::vector<std::string> lines;
    std::istringstream log(test::readFile(state / "Tolvex/debug.log"));
    // Drops the first 14 characters so that a line begins with its tag; substr throws
    // std::out_of_range on a shorter line.
    for (std::string line; std::getline(log, line);) lines.push_back(line.substr(14));
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "[download] asking 127.0.0.1 for model.bin",
                  "[download] 127.0.0.1 failed (The server answered with an error (HTTP 404).): asking 127.0.0.1",
                  "[download] asking 127.0.0.1 for model.bin",
              }));

    // The clock has not moved since the fetch, so this is the very start of the period.
    EXPECT_EQ(mirrors.sources(hubAddress(), clock.date()), (std::vector{mirrorAddress(), hubAddress()}));
    EXPECT_TRUE(mirrors.sources(hubAddress(), clock.date() + 1799s).front() == mirrorAddress());
    EXPECT_TRUE(mirrors.sources(hubAddress(), clock.date() + 1800s).front() == hubAddress());

    // The mirror's own successes while it is first do not lengthen the period.
    clock.advance(1000s);
    fetch({mirrorAddress(), hubAddress()});
    // 1000 + 800 = 1800 s after the hub failed. Had the second fetch renewed the period, the
    // mirror would still be first here.
    EXPECT_TRUE(mirrors.sources(hubAddress(), clock.date() + 800s).front() == hubAddress());
}

// Starts with the mirror in front. Its 404 followed by a success of the hub puts the hub first
// again, long before the 1800 s are over.
TEST_F(MirrorMemory, TheHubServingAfterTheMirrorFailedEndsThePeriod) {
    hub.serve(hubPath, content);
    mirrorServer.serve(mirrorPath, content, {}, FileReply::error(404));
    // Puts the mirror first without a download, which the next line confirms.
    mirrors.remember(mirrorAddress(), mirrorAddress());
    ASSERT_TRUE(mirrorFirst());
    fetch({mirrorAddress(), hubAddress()});
    EXPECT_FALSE(mirrorFirst());
}

// The next download asks the mirror first as soon as the hub has failed once, before its retries are used up; the
// hub serving after all ends that at once.
TEST_F(MirrorMemory, AFailedAttemptAtTheHubPutsTheMirrorFirstUntilTheHubServes) {
    hub.serve(hubPath, content, {FileReply::error(503)});
    // fetch passes no stop token on, so this task can only end by finishing, which takes the clock
    // being moved below.
    auto task = Task<void>::spawn([&](std::stop_token) { fetch({hubAddress(), mirrorAddress()}); });
    clock.waitForSleepers(1);  // the first retry delay at the hub
    EXPECT_TRUE(mirrorFirst());
    test::finishInVirtualTime(task, clock);
    EXPECT_FALSE(mirrorFirst());
    // The hub recovers at its second try, so the mirror was put first for other downloads without
    // being asked in this one.
    EXPECT_TRUE(mirrorServer.requests().empty());
}

// The order changes on a failure; when the first address serves straight away, there is nothing to
// remember.
TEST_F(MirrorMemory, ASuccessOfTheFirstAddressChangesNothing) {
    hub.serve(hubPath, content);
    fetch({hubAddress(), mirrorAddress()});
    EXPECT_FALSE(mirrorFirst());
    EXPECT_TRUE(mirrorServer.requests().empty());
}

}  // namespace
}  // namespace tolvex
