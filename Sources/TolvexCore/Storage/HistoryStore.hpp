#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

class PendingLog;

// One thing the user dictated, translated or corrected.
struct HistoryEntry {
    enum class Kind { translation, correction, dictation };
    static constexpr std::array<Kind, 3> allCases{Kind::translation, Kind::correction, Kind::dictation};

    std::string id{};  // the text form of a fresh random UUID
    Kind kind = Kind::dictation;
    Clock::Date date{};
    std::string source{};  // the input text; empty for a dictation
    std::string result{};  // the translation, the correction or the dictated text
    std::optional<std::string> sourceLang{};
    std::optional<std::string> targetLang{};
    std::optional<std::string> place{};  // "main", "quick", or the application that received a dictation

    // The result (the source when the result is empty) on one line with single spaces, cut to 80
    // characters followed by "…".
    std::string title() const;

    // Whether every white-space-separated word of the query occurs in source + "\n" + result, both
    // case- and diacritic-folded ("cafe" finds "Café"). A query without words matches.
    bool matches(std::string_view query) const;

    bool operator==(const HistoryEntry&) const = default;
};

// The stored name of a kind ("translation", "correction", "dictation"), and back; an unknown name
// gives no kind.
std::string_view rawValue(HistoryEntry::Kind kind);
std::optional<HistoryEntry::Kind> historyKindNamed(std::string_view name);

// The user's history in "history.json" (mode 0600), read once and rewritten whole on every change. The file is
// read as a stream keeping only its newest maxEntries entries, which hold every window the limits below can keep,
// so that an oversized file costs no more memory than a full history; the first prune rewrites it.
// It keeps at most maxEntries entries of the last `days` days (a limit below 1 counts as one day),
// texts cut to maxTextLength characters, and refuses an empty entry and one that repeats the latest
// entry of its kind. Entries that cannot be decoded are skipped one by one; a file that could not
// be read in full is moved aside ("history.json.bad-<UTC time>") before it is first rewritten, so
// that nothing the store could not read is overwritten. Storage failures are reported only by the
// removals, whose loss the user would see. Safe from any thread.
class HistoryStore {
public:
    static constexpr std::size_t maxEntries = 2000;
    static constexpr std::size_t maxTextLength = 20000;  // characters
    static constexpr int defaultDays = 30;

    // Reads and creates nothing yet. Ages are measured with `clock`'s date.
    explicit HistoryStore(const std::filesystem::path& folder, Clock& clock = Clock::real());

    const std::filesystem::path& fileURL() const { return file_; }

    // The kept entries, newest first.
    std::vector<HistoryEntry> entries(int days);

    // The kept entries of the given kinds that match the query, newest first.
    std::vector<HistoryEntry> search(std::string_view query, const std::set<HistoryEntry::Kind>& kinds, int days);

    // What became of an added entry: kept, or refused as empty or as a repeat of the latest entry of its kind.
    enum class Added { kept, empty, repeat };
    Added add(HistoryEntry entry, int days);
    // Rewrites the history without the entry of that id (also when there is none). Answers whether the file was
    // written; when it was not, the entries stay as they were, so nothing vanishes that would come back at the next
    // start.
    bool remove(std::string_view id);

    // Empties the history and deletes its file, together with the copies set aside. Answers whether the file is gone
    // (or was never there); when it could not be deleted, the entries stay as they were.
    bool clear();

    // Drops what is too old or too many; true when anything was dropped.
    bool prune(int days);

    // True once after the history file could not be read in full (loading it first when needed), so that the
    // app tells the user once that the history is incomplete and what was not read is kept aside. The file is set
    // aside then, with what was read written in its place, so that the next start does not tell it again.
    bool takeUnreadNotice();
    // From now on changes stay in memory: the file is still read, never written, moved aside or deleted.
    void keepInMemory();

    // True while the file is being read for the first time, on whatever thread: a caller that must not wait shows no
    // history yet and reloads when the reader tells it.
    bool loading() const { return loading_.load(std::memory_order_acquire); }

    // Where the file that could not be read in full was moved in this run; empty while it was not moved.
    std::filesystem::path setAside();

private:
    // With the lock held; what they log waits in `log` until the lock is released.
    std::vector<HistoryEntry>& load(PendingLog& log);
    std::vector<HistoryEntry> pruned(std::vector<HistoryEntry> list, int days) const;
    bool write(const std::vector<HistoryEntry>& list, PendingLog& log);
    std::vector<HistoryEntry> pruneCache(int days, PendingLog& log);
    void dropFolded();

    std::filesystem::path file_;
    Clock& clock_;
    std::mutex lock_;
    std::atomic<bool> loading_{false};
    std::optional<std::vector<HistoryEntry>> cache_;
    // The searched texts of the cached entries, folded, by entry id with a hash of the texts they were folded from:
    // a search folds only what it has not seen. Guarded by its own lock, so that a long search never holds the store:
    // a change made meanwhile marks the texts stale and the search drops them when it ends.
    std::mutex foldLock_;
    std::unordered_map<std::string, std::pair<std::size_t, std::string>> folded_;
    std::atomic<bool> foldedStale_{false};
    bool fileNotFullyRead_ = false;
    bool fileOverflowed_ = false;  // the file holds more entries than were kept in memory
    std::filesystem::path setAside_;
    bool unreadToTell_ = false;
    bool inMemory_ = false;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, HistoryStore::Added added);

}  // namespace tolvex
