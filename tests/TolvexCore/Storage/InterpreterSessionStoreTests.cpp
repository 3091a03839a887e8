/*
 * Exercises the on-disk session store with real files in a temporary folder: ids and file modes,
 * the cached listing, renaming, recording names and the removal of orphaned recordings. Tests
 * plant damaged, foreign or backdated files beside the store's own, then compare what the store
 * returns with what is left on disk. A session `s` lives in `s.json`, with its recordings in
 * `s.audio` and `s.voice`. Each test gets its own folder and a clock it leaves standing, so
 * expected ids and times can be written out as constants.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "Concurrency/ManualClock.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Storage/SessionPrinters.hpp"
#include "Text/Regex.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using Key = InterpreterSessionStore::RecordingKey;

// Members are initialised in the order they are declared: `dir` is built from `temp`, and `store`
// from `dir` and `clock`, so moving one above what it depends on would read an object not yet
// made.
class InterpreterSessionStoreTest : public ::testing::Test {
protected:
    // 2026-01-31T09:15:00.123Z
    ManualClock clock{sys_days{year{2026} / 1 / 31} + 9h + 15min + 123ms};
    test::TempDir temp;
    // A subfolder nobody has created yet, so a test can tell whether the store made it.
    fs::path dir = temp / "sessions";
    InterpreterSessionStore store{dir, clock};

    // Fills the struct by position, so the values must follow the order of its fields. The
    // creation time also serves as the update time, and the one sentence has the translation
    // "Hallo", which the rename test expects as the fallback title.
    InterpreterSession session(std::string id, std::string createdAt = "2026-01-31T09:15:00.123Z") {
        return {std::move(id), "",           std::nullopt, createdAt,
                createdAt,     "en",         "de",         {{1, "Hello there", "Hallo", std::nullopt, std::nullopt}},
                std::nullopt,  std::nullopt, std::nullopt};
    }

    // The single byte is not real audio: the tests that use this depend on file names and places,
    // not on contents.
    void touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }

    // Keeps the given order, so comparing the result checks the sorting too.
    static std::vector<std::string> names(const std::vector<fs::path>& files) {
        std::vector<std::string> result;
        for (const auto& file : files) result.push_back(file.filename().string());
        return result;
    }

    static std::vector<std::string> summaryIds(const std::vector<InterpreterSessionSummary>& summaries) {
        std::vector<std::string> result;
        for (const auto& summary : summaries) result.push_back(summary.id);
        return result;
    }
};

TEST_F(InterpreterSessionStoreTest, CreatesUnsavedSessionsWithTimeIds) {
    const InterpreterSession made = store.create("en", "pl");
    EXPECT_TRUE(text::Regex("1769850900123-[0-9a-f]{6}").matches(made.id)) << made.id;
    EXPECT_EQ(made.createdAt, "2026-01-31T09:15:00.123Z");
    EXPECT_EQ(made.updatedAt, made.createdAt);
    EXPECT_EQ(made.title, "");
    EXPECT_EQ(made.sourceLang, "en");
    EXPECT_EQ(made.targetLang, "pl");
    EXPECT_TRUE(made.sentences.empty());
    EXPECT_EQ(made.titleEdited, std::nullopt);
    EXPECT_EQ(made.translations, std::nullopt);
    // The clock has not moved, so both ids begin with the same milliseconds and the six hex digits
    // alone must tell them apart.
    EXPECT_NE(store.create("en", "pl").id, made.id);
    // Creating a session leaves the disk untouched; even the folder waits for something to be
    // stored.
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(InterpreterSessionStore::now(clock), "2026-01-31T09:15:00.123Z");
}

TEST_F(InterpreterSessionStoreTest, SavesPrivateFilesAndReadsThemBack) {
    InterpreterSession saved = session("s-1");
    saved.kind = "talk";
    store.save(saved);
    EXPECT_EQ(store.get("s-1"), saved);
    EXPECT_EQ(test::fileMode(dir / "s-1.json"), 0600u);
    EXPECT_EQ(test::fileMode(dir), 0700u);
    // The JSON is written without line breaks.
    EXPECT_EQ(test::readFile(dir / "s-1.json").find('\n'), std::string::npos);
    EXPECT_EQ(store.get("missing"), std::nullopt);
    // Cut-off JSON reads like a missing session: the caller gets nullopt and no exception.
    std::ofstream(dir / "broken.json") << "{";
    EXPECT_EQ(store.get("broken"), std::nullopt);
}

TEST_F(InterpreterSessionStoreTest, InvalidIdsNeverReachTheFileSystem) {
    // With this file in place, finding nothing under the id "a.b" proves that the id was refused,
    // not that the file was absent.
    touch(dir / "a.b.json");
    for (const std::string id : {"a/b", "a.b", "a b", "", "abc\n", "..", "../x"}) {
        EXPECT_FALSE(InterpreterSessionStore::isValidId(id)) << id;
        EXPECT_EQ(store.get(id), std::nullopt) << id;
        EXPECT_EQ(store.rename(id, "title"), std::nullopt) << id;
        // Calls that must produce a file or a path throw on a bad id, while lookups come back
        // empty and remove() does nothing.
        EXPECT_THROW(store.save(session(id)), fs::filesystem_error) << id;
        EXPECT_TRUE(store.recordings(id).empty()) << id;
        EXPECT_TRUE(store.voiceRecordingRuns(id).empty()) << id;
        EXPECT_THROW(store.newRecordingURL(id, clock.date()), fs::filesystem_error) << id;
        store.remove(id);
    }
    EXPECT_TRUE(fs::exists(dir / "a.b.json"));  // remove() left it alone
    // Letters outside ASCII are allowed, as are digits, hyphens and underscores.
    for (const std::string id : {"1769850900123-a1b2c3", "sesja_ząb-1", "日本"}) {
        EXPECT_TRUE(InterpreterSessionStore::isValidId(id)) << id;
    }
}

TEST_F(InterpreterSessionStoreTest, ListsReadableSessionsNewestFirst) {
    // Saved in an order that neither forwards nor backwards gives the expected result, so the
    // listing has to sort by creation time.
    store.save(session("old", "2026-01-30T10:00:00.000Z"));
    store.save(session("new", "2026-01-31T10:00:00.000Z"));
    store.save(session("mid", "2026-01-30T12:00:00.000Z"));
    std::ofstream(dir / "bad.json") << "not json";
    // Valid JSON under another extension, so it is the name that keeps it out of the list.
    std::ofstream(dir / "notes.txt") << "{}";
    EXPECT_EQ(summaryIds(store.list()), (std::vector<std::string>{"new", "mid", "old"}));

    // A file that could not be read is tried again and listed once it is valid.
    store.save(session("bad", "2026-01-29T10:00:00.000Z"));
    EXPECT_EQ(summaryIds(store.list()), (std::vector<std::string>{"new", "mid", "old", "bad"}));

    // Deleted behind the store's back after it was listed: a remembered summary must not outlive
    // its file.
    fs::remove(dir / "new.json");
    EXPECT_EQ(summaryIds(store.list()), (std::vector<std::string>{"mid", "old", "bad"}));
    // A folder that does not exist lists as empty instead of throwing.
    EXPECT_TRUE(InterpreterSessionStore(temp / "nowhere").list().empty());
}

// Each damaged session file is named, a FIFO among them without waiting for a writer; names the store never makes
// are not its sessions and go unnamed.
TEST_F(InterpreterSessionStoreTest, ListNamesTheSessionFilesItCouldNotRead) {
    store.save(session("good"));
    std::ofstream(dir / "cut.json") << "{\"id\": \"cut\", \"title\": ";
    std::ofstream(dir / "empty.json") << "";
    fs::create_directory(dir / "folder.json");
    // A plain open of a FIFO for reading blocks until a writer comes, so a listing that did that
    // would hang here instead of failing.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    // The spaces make this an invalid id, so it is passed over although its JSON is as broken as
    // the others.
    std::ofstream(dir / "not a session.json") << "{";
    std::ofstream(dir / "notes.txt") << "{";
    std::vector<std::string> unreadable;
    EXPECT_EQ(summaryIds(store.list(&unreadable)), std::vector<std::string>{"good"});
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::ranges::sort(unreadable);
    EXPECT_EQ(unreadable, (std::vector<std::string>{"cut.json", "empty.json", "fifo.json", "folder.json"}));

    // Mended, a file is no longer named.
    store.save(session("cut"));
    // Emptied so that the count below covers the second listing alone: empty.json, fifo.json and
    // folder.json remain.
    unreadable.clear();
    EXPECT_EQ(store.list(&unreadable).size(), 2u);
    EXPECT_EQ(unreadable.size(), 3u);
}

TEST_F(InterpreterSessionStoreTest, EqualCreationTimesKeepTheListingOrder) {
    // The four sessions share one creation time, so the sort has nothing to tell them apart and
    // must leave them as the directory yields them.
    for (const char* id : {"a", "b", "c", "d"}) store.save(session(id));
    std::vector<std::string> listed;
    for (const auto& item : fs::directory_iterator(dir)) listed.push_back(item.path().stem().string());
    EXPECT_EQ(summaryIds(store.list()), listed);
}

TEST_F(InterpreterSessionStoreTest, ListDecodesAgainOnlyWhenTimeOrSizeChanged) {
    InterpreterSession saved = session("s");
    saved.title = "First";
    store.save(saved);
    ASSERT_EQ(store.list().at(0).title, "First");

    const fs::path file = dir / "s.json";
    const auto modified = fs::last_write_time(file);
    saved.title = "Other";  // the same size
    store.save(saved);
    // Putting the old time back, with "First" and "Other" both five letters long, makes the
    // rewritten file look unchanged. The stale title that follows is the proof that list() did not
    // decode it again.
    fs::last_write_time(file, modified);
    EXPECT_EQ(store.list().at(0).title, "First");  // from the cache

    // The size is still the same, so the time alone must cause the new decoding.
    fs::last_write_time(file, modified + 1s);
    EXPECT_EQ(store.list().at(0).title, "Other");
    saved.title = "Longer title";
    store.save(saved);
    // The reverse case: the time equals the one last listed, and the file is seven bytes longer.
    fs::last_write_time(file, modified + 1s);
    EXPECT_EQ(store.list().at(0).title, "Longer title");
}

TEST_F(InterpreterSessionStoreTest, RenameCleansTheTitleAndWritesUnderTheIdAskedFor) {
    InterpreterSession saved = session("s");
    // Differs from both the creation time and the clock, so the check in the loop shows that
    // renaming carries this value over and does not stamp a new one.
    saved.updatedAt = "2026-01-31T10:00:00.000Z";
    store.save(saved);

    struct Case {
        std::string title;
        std::string expected;
        bool edited;
    };
    // A blank title falls back to the sentence's translation and counts as not edited. Otherwise
    // the ends are trimmed, each run of white space becomes one space, and 200 characters are cut
    // to 120. The cases run one after another on the same file.
    for (const auto& [title, expected, edited] :
         {Case{" \n\t ", "Hallo", false}, Case{"  Team\tmeeting\n\nnotes ", "Team meeting notes", true},
          Case{std::string(200, 'x'), std::string(120, 'x'), true}}) {
        const auto renamed = store.rename("s", title);
        ASSERT_TRUE(renamed);
        EXPECT_EQ(renamed->title, expected);
        EXPECT_EQ(renamed->titleEdited, edited);
        EXPECT_EQ(renamed->updatedAt, "2026-01-31T10:00:00.000Z");
        EXPECT_EQ(store.get("s"), renamed);
    }
    EXPECT_EQ(store.rename("missing", "x"), std::nullopt);

    // A file whose inside names another id is written back where it was found.
    fs::copy_file(dir / "s.json", dir / "copy.json");
    const auto renamed = store.rename("copy", "Copied");
    EXPECT_EQ(renamed->id, "copy");
    EXPECT_EQ(store.get("copy")->title, "Copied");
    // The copy still held the id "s" inside, so writing by that id would have replaced this title,
    // left by the last case above.
    EXPECT_EQ(store.get("s")->title, std::string(120, 'x'));
}

TEST_F(InterpreterSessionStoreTest, DeleteRemovesTheSessionAndItsRecordings) {
    store.save(session("s"));
    touch(dir / "s.audio" / "1000.m4a");
    touch(dir / "s.voice" / "1000.m4a");
    store.save(session("plain"));
    store.remove("s");
    store.remove("plain");
    // Removing an unknown session is no error.
    store.remove("never-there");
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(InterpreterSessionStoreTest, RecordingsSortByStartAndPartAndGroupIntoRuns) {
    // Part numbers compare as numbers: as text, "1000-10" would come before "1000-2". "take.m4a"
    // has no readable start, counts as 0 and so sorts first.
    for (const char* name : {"5000.m4a", "1000-10.m4a", "1000.m4a", "1000-2.m4a", "notes.txt", "take.m4a"}) {
        touch(dir / "s.audio" / name);
    }
    EXPECT_EQ(names(store.recordings("s")),
              (std::vector<std::string>{"take.m4a", "1000.m4a", "1000-2.m4a", "1000-10.m4a", "5000.m4a"}));
    const auto runs = store.recordingRuns("s");
    // The starts 0, 1000 and 5000 give one run each, so index 1 is the run with three parts.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(names(runs[1]), (std::vector<std::string>{"1000.m4a", "1000-2.m4a", "1000-10.m4a"}));

    // Runs are told apart by their start alone, not by gaps in the part numbers.
    for (const char* name : {"1000.m4a", "1000-3.m4a"}) touch(dir / "v.voice" / name);
    const auto voiceRuns = store.voiceRecordingRuns("v");
    ASSERT_EQ(voiceRuns.size(), 1u);
    EXPECT_EQ(names(voiceRuns[0]), (std::vector<std::string>{"1000.m4a", "1000-3.m4a"}));
    EXPECT_TRUE(store.recordings("nothing").empty());
}

TEST_F(InterpreterSessionStoreTest, RecordingKeysComeFromTheFileName) {
    struct Case {
        const char* name;
        Key key;
    };
    // A missing or unreadable part counts as 1 and an unreadable start as 0, each on its own:
    // "12ab-3" loses its start but keeps part 3. Leading hyphens are skipped, while a second
    // hyphen in the middle is read as a minus sign. The last start needs more than 32 bits.
    for (const auto& [name, key] :
         {Case{"1000.m4a", {1000, 1}}, Case{"1000-2.m4a", {1000, 2}}, Case{"--1000-3.m4a", {1000, 3}},
          Case{"1000-.m4a", {1000, 1}}, Case{"1000-x.m4a", {1000, 1}}, Case{"1000-+4.m4a", {1000, 4}},
          Case{"1000--2.m4a", {1000, -2}}, Case{"take.m4a", {0, 1}}, Case{"12ab-3.m4a", {0, 3}},
          Case{"1769850900123-2.m4a", {1769850900123, 2}}}) {
        EXPECT_EQ(InterpreterSessionStore::recordingKey(dir / name), key) << name;
    }
}

TEST_F(InterpreterSessionStoreTest, NamesRecordingFiles) {
    const fs::path first = dir / "s.audio" / "1769850900123.m4a";
    EXPECT_EQ(InterpreterSessionStore::recordingPart(3, first), dir / "s.audio" / "1769850900123-3.m4a");
    EXPECT_EQ(InterpreterSessionStore::voiceRecordingURL(first), dir / "s.voice" / "1769850900123.m4a");
    EXPECT_EQ(InterpreterSessionStore::recordingStart(first), sys_days{year{2026} / 1 / 31} + 9h + 15min + 123ms);
    EXPECT_EQ(InterpreterSessionStore::recordingStart(dir / "take.m4a"), std::nullopt);
    // A start of 0 gives no time, the same as a name without a number, whose key also starts at 0.
    EXPECT_EQ(InterpreterSessionStore::recordingStart(dir / "0.m4a"), std::nullopt);

    // The extra 877 microseconds must be cut off, not rounded: 123.877 ms stays 123, and rounding
    // would name the file ...124.
    const fs::path made = store.newRecordingURL("s", clock.date() + 877us);
    EXPECT_EQ(made, first);
    EXPECT_EQ(test::fileMode(dir / "s.audio"), 0700u);
    // The folder is made ready, but creating the file is left to the recorder.
    EXPECT_FALSE(fs::exists(made));
}

TEST_F(InterpreterSessionStoreTest, IdsWithRecordingsNeedAnM4aFile) {
    // Of the five folders only the first counts: the others are empty, hold no .m4a file, hold
    // voice recordings alone, or have an invalid id because of the space.
    touch(dir / "a.audio" / "1000.m4a");
    fs::create_directories(dir / "empty.audio");
    touch(dir / "other.audio" / "notes.txt");
    touch(dir / "voice-only.voice" / "1000.m4a");
    touch(dir / "bad id.audio" / "1000.m4a");
    EXPECT_EQ(store.idsWithRecordings(), (std::set<std::string>{"a"}));
}

TEST_F(InterpreterSessionStoreTest, RemovesOrphanRecordingsButNotOnesBeingRecorded) {
    store.save(session("kept"));
    for (const char* folder : {"kept.audio", "kept.voice", "abc.audio", "abc.voice"}) touch(dir / folder / "1000.m4a");
    // The interpreter records before it saves its session for the first time.
    const fs::path live = store.newRecordingURL("live", clock.date());
    touch(live);
    touch(InterpreterSessionStore::voiceRecordingURL(live));

    store.removeOrphanRecordings();
    EXPECT_FALSE(fs::exists(dir / "abc.audio"));
    EXPECT_FALSE(fs::exists(dir / "abc.voice"));
    EXPECT_TRUE(fs::exists(dir / "kept.audio" / "1000.m4a"));
    EXPECT_TRUE(fs::exists(dir / "kept.voice"));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(InterpreterSessionStore::voiceRecordingURL(live)));

    // At the next launch a recording that never got its session is an orphan.
    InterpreterSessionStore(dir, clock).removeOrphanRecordings();
    // The protection lives in the store object, not on disk, so a new object over the same folder
    // sees "live" as an orphan.
    EXPECT_FALSE(fs::exists(dir / "live.audio"));
    EXPECT_FALSE(fs::exists(dir / "live.voice"));
}

// The start's sweep removes a large orphan folder without holding up a recording that starts meanwhile: the new
// recording's folder is had while the orphan is still being removed, and the orphan goes all the same.
TEST_F(InterpreterSessionStoreTest, ARecordingStartsWhileALargeOrphanIsBeingRemoved) {
    const fs::path orphan = dir / "gone.audio";
    fs::create_directories(orphan);
    // Enough files to make the removal last while the main thread asks for its path.
    for (int i = 0; i < 30000; ++i) std::ofstream(orphan / (std::to_string(i) + ".m4a"));
    const fs::path first = fs::directory_iterator(orphan)->path();  // removed first, in the folder's order
    std::thread sweep([&] { store.removeOrphanRecordings(); });
    // Once `first` is gone the removal is under way. The time limit keeps a sweep that never
    // starts from hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (fs::exists(first) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    const fs::path live = store.newRecordingURL("live", clock.date());
    // Has to be read before the join, after which the orphan should be gone in either case.
    const bool stillRemoving = fs::exists(orphan);
    sweep.join();
    EXPECT_TRUE(stillRemoving) << "the recording waited for the whole removal";
    EXPECT_TRUE(fs::is_directory(live.parent_path()));
    EXPECT_FALSE(fs::exists(orphan));
}

}  // namespace
}  // namespace tolvex
