#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Storage/Sessions.hpp"

namespace tolvex {

// The saved interpreter sessions, all in one folder:
//   <id>.json    one session (owner-only, mode 0600)
//   <id>.audio/  its recordings of what was heard, <start ms>.m4a and later parts <start ms>-<n>.m4a
//   <id>.voice/  the spoken translation, each file named like the original it accompanies
// Folders it makes are owner-only (0700). A valid id is made of word characters and hyphens only,
// and an invalid one never reaches the file system. Only the summary cache is guarded by a lock;
// everything else relies on files being replaced atomically.
class InterpreterSessionStore {
public:
    using Date = Clock::Date;

    // A recording file's place in its session: the start in ms since 1970 and the part number.
    struct RecordingKey {
        std::int64_t start = 0;
        std::int64_t part = 1;
        auto operator<=>(const RecordingKey&) const = default;
    };

    // Reads and creates nothing yet; times come from `clock`.
    explicit InterpreterSessionStore(std::filesystem::path dir, Clock& clock = Clock::real());

    const std::filesystem::path& dir() const { return dir_; }

    // A new session, not yet written: id "<ms>-<6 hex digits>", created and updated now.
    InterpreterSession create(std::string sourceLang, std::string targetLang) const;

    // The time text the store writes: "2026-01-31T09:15:00.123Z".
    static std::string now(Clock& clock = Clock::real());

    // The summaries of all readable sessions, newest created first; a file is decoded again only
    // when its modification time or size changed. The names of session files that could not be read
    // or decoded are added to `unreadable`, when given, in listing order.
    std::vector<InterpreterSessionSummary> list(std::vector<std::string>* unreadable = nullptr);

    std::optional<InterpreterSession> get(std::string_view id) const;

    // Writes <id>.json atomically. Throws std::filesystem::filesystem_error for an invalid id, and
    // the errors of making the folder, encoding and writing.
    void save(const InterpreterSession& session) const;

    // Gives the session the cleaned title (white space runs as single spaces, at most 120
    // characters; the automatic title when nothing is left) and writes it back as <id>.json for the
    // id asked for. A failed write is dropped: the renamed session is returned all the same.
    std::optional<InterpreterSession> rename(std::string_view id, std::string_view title) const;

    // Deletes the session file and both recording folders; failures are ignored.
    void remove(std::string_view id) const;

    // The original recordings, by start and then part number.
    std::vector<std::filesystem::path> recordings(std::string_view id) const;

    // The recordings grouped by start: each run holds the parts of one recording in part order.
    std::vector<std::vector<std::filesystem::path>> recordingRuns(std::string_view id) const;
    std::vector<std::vector<std::filesystem::path>> voiceRecordingRuns(std::string_view id) const;

    // The ids with at least one original recording.
    std::set<std::string> idsWithRecordings() const;

    // Deletes recording folders without a session file, except those of sessions that started a
    // recording through this store: the interpreter records before it first saves its session. Also
    // deletes what session writes cut short by a killed run left behind.
    void removeOrphanRecordings() const;

    // <dir>/<id>.audio/<ms>.m4a for a recording that starts at `at`, with the folder made. Throws
    // std::filesystem::filesystem_error for an invalid id, a folder that cannot be made, or one that
    // removeOrphanRecordings() is removing at that moment.
    std::filesystem::path newRecordingURL(std::string_view id, Date at) const;

    // <dir>/<id>.voice/<name> for the original <dir>/<id>.audio/<name>; the folder is not made.
    static std::filesystem::path voiceRecordingURL(const std::filesystem::path& original);

    // The start of the file's key as a time; nothing when it is 0 or below.
    static std::optional<Date> recordingStart(const std::filesystem::path& file);

    // <start>-<part>.m4a beside the first part <start>.m4a.
    static std::filesystem::path recordingPart(std::int64_t part, const std::filesystem::path& first);

    // Read from the file name "<start>[-<part>].m4a"; start 0 and part 1 when not numbers.
    static RecordingKey recordingKey(const std::filesystem::path& file);

    static bool isValidId(std::string_view id);

private:
    struct Cached {
        std::filesystem::file_time_type modified;
        std::int64_t size = -1;
        InterpreterSessionSummary summary;
    };

    std::optional<std::filesystem::path> file(std::string_view id) const;
    // The ".m4a" files of <id><suffix>/ in key order (file names break ties).
    std::vector<std::filesystem::path> recordingFiles(std::string_view id, std::string_view suffix) const;
    static std::vector<std::vector<std::filesystem::path>> runs(std::vector<std::filesystem::path> files);
    std::optional<InterpreterSessionSummary> summary(const std::string& name);

    std::filesystem::path dir_;
    Clock& clock_;
    std::mutex lock_;  // guards summaries_ only
    std::map<std::string, Cached> summaries_;
    mutable std::mutex recordingLock_;  // guards recording_ and removing_, never held across file calls
    mutable std::set<std::string> recording_;
    mutable std::multiset<std::string> removing_;  // the ids whose orphan recordings are being removed
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const InterpreterSessionStore::RecordingKey& recordingKey);

}  // namespace tolvex
