/*
 * Runs the history store against real files in temporary folders, with a clock moved by hand so
 * that ages, day limits and the names of set-aside copies are exact. Many tests change the history
 * through one store and then open a second one on the same folder, which shows what reached the
 * disk and not just what the first store remembers. Damaged files follow one path: what can be
 * read is kept, a notice is given once, and the old file is moved aside either by the next write
 * or by an explicit call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

#include "Concurrency/ManualClock.hpp"
#include "Storage/HistoryStore.hpp"
#include "Text/InternetDate.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using Kind = HistoryEntry::Kind;
using nlohmann::json;

// GoogleTest builds a new fixture for each test, so clock and folder start fresh. Stores made
// within one test share both: advancing the clock ages the entries of a store that is already
// open.
class HistoryStoreTest : public ::testing::Test {
protected:
    // 2026-01-31T12:00:00Z
    ManualClock clock{std::chrono::sys_days{std::chrono::year{2026} / 1 / 31} + 12h};
    test::TempDir dir;

    // Each call gives a separate store with its own memory, so two of them have only the folder
    // and the clock in common. That is what makes a second call stand for a new start.
    HistoryStore store() { return HistoryStore(dir.path(), clock); }

    // The date is fixed when the entry is made, as the clock's time minus the age: at 12:00:00Z an
    // age of 1h gives 11:00:00Z, and a later advance does not move it. The last three fields stay
    // unset, so a test that needs a language or a place sets it afterwards.
    HistoryEntry entry(std::string id, Kind kind, std::string source, std::string result, Clock::Duration age = 0s) {
        return {std::move(id), kind, clock.date() - age, std::move(source), std::move(result), {}, {}, {}};
    }

    std::vector<std::string> ids(const std::vector<HistoryEntry>& entries) {
        std::vector<std::string> result;
        for (const auto& e : entries) result.push_back(e.id);
        return result;
    }

    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before a store made on the next line can read it.
    void writeFile(const std::string& text) { std::ofstream(dir / "history.json") << text; }

    // Directory iteration has no fixed order, so an index into the result means something only
    // once the count is known to be one.
    std::vector<std::filesystem::path> asideFiles() {
        std::vector<std::filesystem::path> found;
        for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
            if (item.path().filename().string().starts_with("history.json.bad-")) found.push_back(item.path());
        }
        return found;
    }
};

TEST_F(HistoryStoreTest, EntriesSurviveANewStartInTheStoredForm) {
    {
        HistoryStore history = store();
        HistoryEntry first = entry("a", Kind::translation, "Hallo", "Hello", 1h);
        first.sourceLang = "de";
        first.targetLang = "en";
        first.place = "main";
        history.add(first, 30);
        history.add(entry("b", Kind::dictation, "", "Dictated text"), 30);
        // Saved at 12:00:00.700: the file keeps whole seconds.
        clock.advance(700ms);
        // In memory this entry is 0.7 s newer than "b", but both are written as 12:00:00Z. The
        // reopened store therefore sees a tie, and "b" stays ahead of "c" because it was added
        // first.
        history.add(entry("c", Kind::correction, "teh", "the"), 30);
    }
    const std::filesystem::path file = dir / "history.json";
    EXPECT_EQ(test::fileMode(file), 0600u);
    const std::string bytes = test::readFile(file);
    EXPECT_EQ(bytes.find('\n'), std::string::npos);  // compact
    const json stored = json::parse(bytes);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], json::parse(R"({"id":"a","kind":"translation","date":"2026-01-31T11:00:00Z","source":"Hallo",
        "result":"Hello","sourceLang":"de","targetLang":"en","place":"main"})"));
    // Comparing whole objects ignores the order of keys but not their number, so this also proves
    // that unset optional fields are left out and not written as null.
    EXPECT_EQ(stored[1], json::parse(R"({"id":"b","kind":"dictation","date":"2026-01-31T12:00:00Z","source":"",
        "result":"Dictated text"})"));

    HistoryStore reopened = store();
    const auto entries = reopened.entries(30);
    EXPECT_EQ(ids(entries), (std::vector<std::string>{"b", "c", "a"}));  // equal dates keep their order
    EXPECT_EQ(entries[0].date, std::chrono::sys_days{std::chrono::year{2026} / 1 / 31} + 12h);
    EXPECT_EQ(entries[2].sourceLang, "de");
    EXPECT_EQ(entries[1].place, std::nullopt);
}

TEST_F(HistoryStoreTest, DayLimitsKeepTheLastDaysAndAtLeastOne) {
    HistoryStore history = store();
    history.add(entry("old", Kind::dictation, "", "two days", 48h), 30);
    history.add(entry("day", Kind::dictation, "", "almost a day", 23h), 30);
    history.add(entry("new", Kind::dictation, "", "now"), 30);
    EXPECT_EQ(history.entries(30).size(), 3u);
    // The oldest entry is 48 hours old and the limit is 72, so nothing goes and the call returns
    // false.
    EXPECT_FALSE(history.prune(3));
    // Limits of 0 and -5 act as one day: the entry of 48 hours goes, the one of 23 hours stays.
    for (int days : {0, -5, 1}) EXPECT_EQ(ids(history.entries(days)), (std::vector<std::string>{"new", "day"})) << days;
    // Listing with a short limit prunes for good. A new store asked for 30 days no longer finds
    // "old", so the listing above must have rewritten the file.
    EXPECT_EQ(ids(HistoryStore(dir.path(), clock).entries(30)), (std::vector<std::string>{"new", "day"}));

    // "day" is now 25 hours old and past the limit of one day, while "new" is only 2 hours old.
    clock.advance(2h);
    EXPECT_TRUE(history.prune(1));
    EXPECT_EQ(ids(history.entries(30)), (std::vector<std::string>{"new"}));

    // An entry already older than the limit goes with the pruning that follows its own addition.
    history.add(entry("stale", Kind::translation, "x", "y", 72h), 2);
    EXPECT_EQ(ids(history.entries(30)), (std::vector<std::string>{"new"}));
}

TEST_F(HistoryStoreTest, RefusesBlankEntriesAndRepeatsOfTheLatestOfAKind) {
    using Added = HistoryStore::Added;
    HistoryStore history = store();
    // The result is an ideographic space, so blank means more than ASCII whitespace. A refused
    // entry must not create the file either.
    EXPECT_EQ(history.add(entry("blank", Kind::translation, " \n\t", "\u3000"), 30), Added::empty);
    EXPECT_FALSE(std::filesystem::exists(dir / "history.json"));

    EXPECT_EQ(history.add(entry("1", Kind::translation, "A", "a"), 30), Added::kept);
    clock.advance(1s);
    // Id and date differ from those of "1", so a repeat is judged by kind and texts alone.
    EXPECT_EQ(history.add(entry("2", Kind::translation, "A", "a"), 30), Added::repeat);
    EXPECT_EQ(history.add(entry("3", Kind::correction, "A", "a"), 30), Added::kept) << "other kind";
    clock.advance(1s);
    EXPECT_EQ(history.add(entry("4", Kind::translation, "B", "b"), 30), Added::kept);
    clock.advance(1s);
    // The latest translation is now "4", so the texts of "1" may come back. Only an unbroken
    // repeat is refused, not a text used earlier.
    EXPECT_EQ(history.add(entry("5", Kind::translation, "A", "a"), 30), Added::kept) << "not the latest of its kind";
    EXPECT_EQ(ids(history.entries(30)), (std::vector<std::string>{"5", "4", "3", "1"}));
}

TEST_F(HistoryStoreTest, KeepsTheNewestTwoThousandEntries) {
    json full = json::array();
    for (int i = 0; i < 2000; ++i) {
        // The dates run from 11:00:00 to 11:33:19, one second apart, so the entry added at
        // 12:00:00 is the newest and "0" the oldest.
        const auto date = InternetDate::format(clock.date() - 1h + std::chrono::seconds(i), false);
        full.push_back({{"id", std::to_string(i)},
                        {"kind", "dictation"},
                        {"date", date},
                        {"source", ""},
                        {"result", "text " + std::to_string(i)}});
    }
    writeFile(full.dump());
    HistoryStore history = store();
    // This makes 2001 entries, one over the cap, so "0" has to go and "1" becomes the last.
    history.add(entry("2000", Kind::dictation, "", "one more"), 30);
    const auto entries = history.entries(30);
    ASSERT_EQ(entries.size(), HistoryStore::maxEntries);
    EXPECT_EQ(entries.front().id, "2000");
    EXPECT_EQ(entries.back().id, "1");
}

TEST_F(HistoryStoreTest, CutsLongTextsToTwentyThousandCharacters) {
    HistoryStore history = store();
    std::string longText;
    for (int i = 0; i < 25'000; ++i) longText += "é";  // two bytes, one character
    history.add(entry("long", Kind::dictation, "", longText), 30);
    // The text of 25,000 characters is 50,000 bytes. Cut to 20,000 characters it leaves 40,000
    // bytes, which shows that the limit counts characters and never splits one.
    ASSERT_EQ(history.entries(30).front().result.size(), 40'000u);
    clock.advance(1s);
    // The repeat check has to use the text after the cut. Comparing the 50,000 bytes given with
    // the 40,000 stored would find a difference and keep a second copy.
    history.add(entry("again", Kind::dictation, "", longText), 30);  // the same once cut
    EXPECT_EQ(ids(history.entries(30)), (std::vector<std::string>{"long"}));
}

TEST_F(HistoryStoreTest, SearchFoldsCaseAndAccentsAndFiltersKinds) {
    HistoryStore history = store();
    history.add(entry("cafe", Kind::translation, "Un Café noir", "A black coffee", 3s), 30);
    history.add(entry("foo", Kind::correction, "Foo fighters", "BAR none", 2s), 30);
    history.add(entry("dict", Kind::dictation, "", "something else", 1s), 30);
    const std::set<Kind> all(HistoryEntry::allCases.begin(), HistoryEntry::allCases.end());

    // A query of whitespace alone filters nothing and lists the entries newest first, by their
    // ages of 1, 2 and 3 seconds.
    EXPECT_EQ(ids(history.search("  \n", all, 30)), (std::vector<std::string>{"dict", "foo", "cafe"}));
    EXPECT_EQ(ids(history.search("", {Kind::translation, Kind::dictation}, 30)),
              (std::vector<std::string>{"dict", "cafe"}));
    EXPECT_EQ(ids(history.search("cafe", all, 30)), (std::vector<std::string>{"cafe"}));
    // The words are looked for separately, in any order and across both texts: "foo" is in the
    // source and "bar" in the result.
    EXPECT_EQ(ids(history.search("bar foo", all, 30)), (std::vector<std::string>{"foo"}));
    EXPECT_TRUE(history.search("bar foo", {Kind::translation}, 30).empty());
    // One word that is found nowhere rules the entry out, even though "foo" matches.
    EXPECT_TRUE(history.search("foo missing", all, 30).empty());
    EXPECT_TRUE(history.search("", {}, 30).empty());
}

// Searching between the changes matters: folded texts remembered from an earlier search would give
// stale hits after an addition, a removal or a clearing, and a single search at the end would not
// show it.
TEST_F(HistoryStoreTest, SearchesFollowEveryChangeOfTheHistory) {
    const std::set<Kind> all(HistoryEntry::allCases.begin(), HistoryEntry::allCases.end());
    HistoryStore history = store();
    history.add(entry("a", Kind::translation, "Milch", "Milk", 2s), 30);
    EXPECT_EQ(ids(history.search("milk", all, 30)), (std::vector<std::string>{"a"}));
    history.add(entry("b", Kind::dictation, "", "MILK and honey", 1s), 30);
    EXPECT_EQ(ids(history.search("milk", all, 30)), (std::vector<std::string>{"b", "a"}));
    history.remove("b");
    EXPECT_EQ(ids(history.search("milk", all, 30)), (std::vector<std::string>{"a"}));
    history.clear();
    EXPECT_TRUE(history.search("milk", all, 30).empty());
    // A new entry under an id the history had before is searched by its own texts.
    history.add(entry("a", Kind::dictation, "", "honey"), 30);
    EXPECT_TRUE(history.search("milk", all, 30).empty());
    EXPECT_EQ(ids(history.search("honey", all, 30)), (std::vector<std::string>{"a"}));
}

// An id is not a unique key, since a file may hold it twice. Folded texts remembered by id alone
// would let one entry answer for the other, and the third search checks that the one for "milk"
// did not displace "honey".
TEST_F(HistoryStoreTest, TwoEntriesOfOneIdAreSearchedByTheirOwnTexts) {
    writeFile(R"([{"id":"a","kind":"dictation","date":"2026-01-31T11:00:00Z","source":"","result":"honey"},
                  {"id":"a","kind":"dictation","date":"2026-01-31T10:00:00Z","source":"","result":"milk"}])");
    HistoryStore history = store();
    const std::set<Kind> all(HistoryEntry::allCases.begin(), HistoryEntry::allCases.end());
    EXPECT_EQ(history.search("honey", all, 30).size(), 1u);
    EXPECT_EQ(history.search("milk", all, 30).size(), 1u);
    EXPECT_EQ(history.search("honey", all, 30).size(), 1u);
}

// The first search folds every text, which takes a while over a full history; the store's other callers, the main
// thread among them, never wait for it.
TEST_F(HistoryStoreTest, ALongSearchNeverHoldsTheStore) {
    json full = json::array();
    std::string text;
    while (text.size() < 2'500) text += "Ärger über Öl und Straße ";
    // The text is 87 repeats of 29 bytes, 2,523 in all, and stands in both fields of 2000 entries.
    // That gives the search about 10 MB to fold, enough to be measured against the short calls.
    for (int i = 0; i < 2000; ++i) {
        const auto date = InternetDate::format(clock.date() - 1h + std::chrono::seconds(i), false);
        full.push_back({{"id", std::to_string(i)},
                        {"kind", "dictation"},
                        {"date", date},
                        {"source", text},
                        {"result", text + std::to_string(i)}});
    }
    writeFile(full.dump());
    HistoryStore history = store();
    // Listing first makes sure the file is read before the timing starts, so that parsing it does
    // not count as searching.
    ASSERT_EQ(history.entries(30).size(), 2000u);
    const std::set<Kind> all(HistoryEntry::allCases.begin(), HistoryEntry::allCases.end());

    std::atomic<bool> searching{true};
    std::chrono::steady_clock::duration searchTook{};
    std::thread search([&] {
        const auto start = std::chrono::steady_clock::now();
        // "strasse" matches "Straße" only if folding turns ß into ss, and that word is in each
        // entry. "1999" occurs only in the text of the last one, hence a single hit.
        EXPECT_EQ(history.search("strasse 1999", all, 30).size(), 1u);
        // This is a plain variable written on the search thread. The test reads it only after
        // join(), which makes that access well ordered; the loop below relies on the atomic flag
        // instead.
        searchTook = std::chrono::steady_clock::now() - start;
        searching = false;
    });
    std::chrono::steady_clock::duration longestWait{};
    while (searching) {
        const auto start = std::chrono::steady_clock::now();
        // The file was read in full, so there is nothing to set aside and the call has little work
        // of its own. A long call here is time spent waiting for the store.
        history.setAside();
        longestWait = std::max(longestWait, std::chrono::steady_clock::now() - start);
    }
    search.join();
    // The bound is a ratio and not a fixed time, so it does not depend on the speed of the
    // machine: a search of 400 ms allows waits below 100 ms.
    EXPECT_LT(longestWait * 4, searchTook)
        << std::chrono::duration<double, std::milli>(longestWait).count() << " ms of "
        << std::chrono::duration<double, std::milli>(searchTook).count() << " ms";
    // A change made during a search is searched afterwards by its own texts.
    history.clear();
    EXPECT_TRUE(history.search("strasse", all, 30).empty());
}

TEST_F(HistoryStoreTest, TitleIsTheResultOnOneLineCutAtEightyCharacters) {
    auto titled = [&](std::string source, std::string result) {
        return entry("t", Kind::dictation, std::move(source), std::move(result)).title();
    };
    EXPECT_EQ(titled("  a\n   b ", ""), "a b");
    EXPECT_EQ(titled("source", "the\tresult"), "the result");
    const std::string eighty(80, 'x');
    EXPECT_EQ(titled("", eighty), eighty);
    // The ellipsis comes on top of the 80 characters kept, so a cut title has 81. A text of
    // exactly 80 stays as it is.
    EXPECT_EQ(titled("", eighty + "y"), eighty + "…");
}

TEST_F(HistoryStoreTest, KindsHaveTheirStoredNames) {
    // Names are written to the file and read back, so each kind must survive the round trip. An
    // unknown name gives no kind rather than a default one, which is how a bad entry is noticed.
    for (Kind kind : HistoryEntry::allCases) EXPECT_EQ(historyKindNamed(rawValue(kind)), kind);
    EXPECT_EQ(rawValue(Kind::correction), "correction");
    EXPECT_EQ(historyKindNamed("note"), std::nullopt);
}

TEST_F(HistoryStoreTest, SkipsBadEntriesAndKeepsTheFileAsideBeforeRewritingIt) {
    // Only the first entry is valid, as a null place counts as none. The others fail for one
    // reason each: an unknown kind, a fraction of a second in the date, no result, a number as
    // place, and a string where an object belongs.
    const std::string original = R"([
        {"id":"good","kind":"dictation","date":"2026-01-31T10:00:00Z","source":"","result":"kept","place":null},
        {"id":"kind","kind":"note","date":"2026-01-31T10:00:00Z","source":"","result":"x"},
        {"id":"date","kind":"dictation","date":"2026-01-31T10:00:00.5Z","source":"","result":"x"},
        {"id":"missing","kind":"dictation","date":"2026-01-31T10:00:00Z","source":""},
        {"id":"type","kind":"dictation","date":"2026-01-31T10:00:00Z","source":"","result":"x","place":3},
        "not an object"])";
    writeFile(original);
    HistoryStore history = store();
    EXPECT_EQ(ids(history.entries(30)), (std::vector<std::string>{"good"}));
    EXPECT_TRUE(asideFiles().empty());  // reading never moves anything

    // This is the first write since the damaged file was read. The old file has to move away
    // before it, or the five skipped entries would be lost.
    history.add(entry("new", Kind::dictation, "", "added"), 30);
    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // The name carries the clock's time with hyphens in place of the colons.
    EXPECT_EQ(aside[0].filename(), "history.json.bad-2026-01-31T12-00-00Z");
    EXPECT_EQ(test::readFile(aside[0]), original);
    EXPECT_EQ(test::fileMode(aside[0]), 0600u);
    EXPECT_EQ(ids(HistoryStore(dir.path(), clock).entries(30)), (std::vector<std::string>{"new", "good"}));

    // With the clock moved on, a second copy would get a name of its own and raise the count. At
    // the same second it could take the place of the first unnoticed.
    clock.advance(1s);
    history.add(entry("later", Kind::dictation, "", "more"), 30);
    EXPECT_EQ(asideFiles().size(), 1u);  // only the file that was not fully read is kept
}

TEST_F(HistoryStoreTest, AFileThatIsNotAHistoryReadsAsEmptyAndIsKeptAside) {
    for (const std::string text : {"not json", "{\"id\":\"a\"}", ""}) {
        // Each round needs a folder of its own, or it would find the history and the set-aside
        // copy of the round before.
        test::TempDir folder;
        std::ofstream(folder / "history.json") << text;
        HistoryStore history(folder.path(), clock);
        EXPECT_TRUE(history.entries(30).empty()) << text;
        history.add(entry("new", Kind::dictation, "", "added"), 30);
        EXPECT_TRUE(std::filesystem::exists(folder / "history.json.bad-2026-01-31T12-00-00Z")) << text;
        EXPECT_EQ(HistoryStore(folder.path(), clock).entries(30).size(), 1u) << text;
    }
}

TEST_F(HistoryStoreTest, TellsOnceThatTheFileCouldNotBeReadInFull) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no history file at all
        bool told;
    };
    const Case cases[] = {
        {"no file yet", std::nullopt, false},
        {"a whole history", R"([{"id":"a","kind":"dictation","date":"2026-01-31T10:00:00Z","source":"","result":"x"}])",
         false},
        {"one entry that cannot be read",
         R"([{"id":"a","kind":"dictation","date":"2026-01-31T10:00:00Z","source":"","result":"x"},{"id":"b"}])", true},
        {"not JSON", "[{\"id\":", true},
    };
    for (const auto& [name, file, told] : cases) {
        SCOPED_TRACE(name);
        test::TempDir folder;
        if (file) std::ofstream(folder / "history.json") << *file;
        HistoryStore history(folder.path(), clock);
        // Nothing has listed the entries yet, so asking for the notice must itself be enough to
        // have the file read. A missing file is a normal first start and gives none.
        EXPECT_EQ(history.takeUnreadNotice(), told);
        EXPECT_FALSE(history.takeUnreadNotice()) << "told once";
        history.add(entry("new", Kind::dictation, "", "added"), 30);
        EXPECT_FALSE(HistoryStore(folder.path(), clock).takeUnreadNotice()) << "what was not read is aside now";
    }
}

// Telling the damage sets the file aside at once with what could be read in its place, so that the next start has
// nothing more to tell and shows the same entries; a file cut short keeps the entries before the cut.
TEST_F(HistoryStoreTest, TellingADamagedFileSetsItAsideAndKeepsWhatWasRead) {
    // The outer brackets are left out so that each case below can add its own ending, whole or
    // broken.
    const std::string whole =
        R"({"id":"a","kind":"dictation","date":"2026-01-31T10:00:00Z","source":"","result":"x"},)"
        R"({"id":"b","kind":"translation","date":"2026-01-31T11:00:00Z","source":"Hallo","result":"Hello"})";
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: a FIFO, which is no history
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"cut short", "[" + whole + R"(,{"id":"c","kind":"dicta)", {"b", "a"}},
        {"an entry that cannot be read", "[" + whole + R"(,{"id":"c"}])", {"b", "a"}},
        {"not JSON", "{\"history\": nothing", {}},
        {"a FIFO", std::nullopt, {}},
    };
    for (const auto& [name, file, kept] : cases) {
        SCOPED_TRACE(name);
        test::TempDir folder;
        if (file) {
            std::ofstream(folder / "history.json") << *file;
        } else {
            // Opening a FIFO for reading normally blocks until a writer appears, and there is none
            // here. A store that opened it like a regular file would hang the test.
            ASSERT_EQ(::mkfifo((folder / "history.json").c_str(), 0600), 0);
        }
        HistoryStore history(folder.path(), clock);
        EXPECT_TRUE(history.takeUnreadNotice());
        const std::filesystem::path aside = history.setAside();
        EXPECT_EQ(aside, folder / "history.json.bad-2026-01-31T12-00-00Z");
        // Reading the FIFO back would block as well, so for that case only its new place is
        // checked.
        if (file) {
            EXPECT_EQ(test::readFile(aside), *file);
        }
        EXPECT_EQ(ids(history.entries(30)), kept);

        HistoryStore next(folder.path(), clock);
        EXPECT_FALSE(next.takeUnreadNotice()) << "the next start";
        EXPECT_EQ(ids(next.entries(30)), kept);
        // An empty path means that nothing had to be set aside. The second start must not move the
        // repaired file away too.
        EXPECT_TRUE(next.setAside().empty());
        EXPECT_TRUE(std::filesystem::exists(aside)) << "the damaged file is kept";
    }
}

TEST_F(HistoryStoreTest, AFileThatCannotBeOpenedIsToldAndKeptAside) {
    std::filesystem::create_directory(dir / "history.json");  // reading it fails, as an I/O error would
    std::ofstream(dir / "history.json" / "inside") << "kept";
    HistoryStore history = store();
    // The addition comes before the notice is asked for: the write moves the unreadable item
    // aside, but it must not use up the notice, which is still due.
    history.add(entry("new", Kind::dictation, "", "added"), 30);
    EXPECT_TRUE(history.takeUnreadNotice());
    ASSERT_EQ(asideFiles().size(), 1u);
    // The directory was moved as a whole, with its contents, and not deleted to make room for the
    // new file.
    EXPECT_EQ(test::readFile(asideFiles()[0] / "inside"), "kept");
    EXPECT_EQ(ids(HistoryStore(dir.path(), clock).entries(30)), (std::vector<std::string>{"new"}));
}

TEST_F(HistoryStoreTest, ClearingTheHistoryEndsTheNotice) {
    writeFile("not a history");
    HistoryStore history = store();
    // Listing reads the damaged file and makes the notice due, so the clearing that follows has
    // something to cancel.
    history.entries(30);
    history.clear();
    EXPECT_FALSE(history.takeUnreadNotice());
}

TEST_F(HistoryStoreTest, RemoveRewritesTheHistoryEvenForAnUnknownId) {
    HistoryStore history = store();
    history.add(entry("a", Kind::dictation, "", "one", 1s), 30);
    history.add(entry("b", Kind::dictation, "", "two"), 30);
    history.remove("a");
    EXPECT_EQ(ids(HistoryStore(dir.path(), clock).entries(30)), (std::vector<std::string>{"b"}));

    // The file is deleted behind the store's back. If removing an unknown id skipped the write,
    // the new store would find nothing; instead the entry still in memory is written again.
    std::filesystem::remove(dir / "history.json");
    history.remove("unknown");
    EXPECT_EQ(ids(HistoryStore(dir.path(), clock).entries(30)), (std::vector<std::string>{"b"}));
}

TEST_F(HistoryStoreTest, ClearDeletesTheFileAndTheCopiesKeptAside) {
    writeFile("[{\"broken\":true}]");
    HistoryStore history = store();
    history.add(entry("a", Kind::dictation, "", "one"), 30);
    // Without a copy on disk at this point, the check after the clearing would pass without
    // proving anything.
    ASSERT_EQ(asideFiles().size(), 1u);
    history.clear();
    EXPECT_TRUE(history.entries(30).empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "history.json"));
    EXPECT_TRUE(asideFiles().empty());
    history.add(entry("b", Kind::dictation, "", "two"), 30);
    EXPECT_EQ(ids(HistoryStore(dir.path(), clock).entries(30)), (std::vector<std::string>{"b"}));
}

TEST_F(HistoryStoreTest, ARemovalThatCannotReachTheFileSaysSoAndKeepsTheEntries) {
    struct Case {
        const char* name;
        std::function<bool(HistoryStore&)> removal;
    };
    const Case cases[] = {
        {"remove", [](HistoryStore& history) { return history.remove("a"); }},
        {"remove an unknown id", [](HistoryStore& history) { return history.remove("unknown"); }},
        {"clear", [](HistoryStore& history) { return history.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A round may leave its history file behind, and the next has to start from an empty
        // store. remove_all also accepts a path that does not exist.
        std::filesystem::remove_all(dir / "history.json");
        HistoryStore history = store();
        history.add(entry("a", Kind::dictation, "", "one", 1s), 30);
        history.add(entry("b", Kind::translation, "zwei", "two"), 30);
        ASSERT_EQ(ids(history.entries(30)), (std::vector<std::string>{"b", "a"}));
        // A folder that is not empty where the file goes: it can be neither replaced nor deleted (also by root).
        std::filesystem::remove(dir / "history.json");
        std::filesystem::create_directories(dir / "history.json" / "inside");
        EXPECT_FALSE(c.removal(history));
        // A failed removal leaves the entries in memory untouched, so what is shown goes on
        // matching what the user was told. "a" and "b" are both still listed, even after a failed
        // clear.
        EXPECT_EQ(ids(history.entries(30)), (std::vector<std::string>{"b", "a"}));
        EXPECT_TRUE(std::filesystem::is_directory(dir / "history.json" / "inside"));

        std::filesystem::remove_all(dir / "history.json");
        // The same store succeeds once the obstacle is gone, so a failed removal can simply be
        // tried again.
        EXPECT_TRUE(c.removal(history));
    }
}

TEST_F(HistoryStoreTest, RemovalsThatReachTheFileSaySo) {
    HistoryStore history = store();
    history.add(entry("a", Kind::dictation, "", "one", 1s), 30);
    history.add(entry("b", Kind::dictation, "", "two"), 30);
    EXPECT_TRUE(history.remove("a"));
    // Read straight from the file, so that the answer of the store is checked against the disk and
    // not against its own memory.
    EXPECT_EQ(json::parse(test::readFile(dir / "history.json")).size(), 1u);
    EXPECT_TRUE(history.clear());
    EXPECT_FALSE(std::filesystem::exists(dir / "history.json"));
    EXPECT_TRUE(history.clear());  // nothing left to delete
}

TEST_F(HistoryStoreTest, AFailedWriteKeepsTheHistoryAsItWas) {
    // A regular file stands where the store needs its folder, so neither the folder nor the
    // history file can be created.
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    HistoryStore history(dir / "blocked", clock);
    history.add(entry("a", Kind::dictation, "", "one"), 30);
    // An addition that cannot be written is dropped from memory too. Otherwise the entry would be
    // listed now and vanish at the next start.
    EXPECT_TRUE(history.entries(30).empty());
}

TEST_F(HistoryStoreTest, CreatesItsFolderOwnerOnly) {
    HistoryStore history(dir / "new" / "folder", clock);
    history.add(entry("a", Kind::dictation, "", "one"), 30);
    // Both missing levels have to be private, not just the innermost one that holds the file.
    EXPECT_EQ(test::fileMode(dir / "new"), 0700u);
    EXPECT_EQ(test::fileMode(dir / "new" / "folder"), 0700u);
    EXPECT_EQ(test::fileMode(dir / "new" / "folder" / "history.json"), 0600u);
}

}  // namespace
}  // namespace tolvex
