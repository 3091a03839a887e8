/*
 * Keeps each interpreter session as one JSON file in a folder, with its recordings beside it in
 * "<id>.audio" and "<id>.voice". An id becomes part of a path, so the methods that are given one
 * have it checked by isValidId() before they touch the disk. list() goes through summary(), which
 * reads a file again only when its time or size has changed; that cache is guarded by lock_.
 * Recordings are ordered and grouped by the numbers in their names, which recordingKey() reads.
 * recordingLock_ guards the two sets by which newRecordingURL() and removeOrphanRecordings() keep
 * out of each other's way.
 */
#include "Storage/InterpreterSessionStore.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>
#include <system_error>

#include "Files/AtomicFile.hpp"
#include "Files/FileBytes.hpp"
#include "Files/PrivateFiles.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/InternetDate.hpp"
#include "Text/Regex.hpp"

namespace tolvex {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxTitleLength = 120;  // characters

// The names in a folder, in listing order; none when it cannot be listed.
std::vector<std::string> names(const fs::path& folder) {
    // An error in the middle of the listing ends the loop, and the names found up to then are
    // returned.
    std::vector<std::string> result;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        result.push_back(it->path().filename().string());
    }
    return result;
}

bool endsWith(std::string_view text, std::string_view end) {
    // The sizes are compared first: with a shorter text the subtraction would wrap round and
    // substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A decimal integer with an optional sign, nothing else; nothing on overflow.
std::optional<std::int64_t> decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Tested before the multiplication, as signed overflow is undefined. After
        // 922337203685477580 a digit 7 passes, giving INT64_MAX, while for a digit 8 the bound
        // falls to 922337203685477579 and the text is refused.
        if (value > (INT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// Fractions of a millisecond are cut off, so two dates can give one number; create() adds random
// digits to tell such ids apart.
std::int64_t millisecondsSince1970(Clock::Date date) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

// Six lowercase hexadecimal digits, as the start of a fresh random UUID would give.
std::string randomHex6() {
    std::random_device random;
    char text[8];
    // The mask leaves 24 bits, at most six digits, and the format pads with zeros: 42 gives
    // "00002a". With the closing null that fills seven of the eight bytes.
    std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    return text;
}

// Each run of white space becomes one space, then the ends are trimmed, then the length is cut, so
// that outer spaces do not count towards the limit: " Team\n\n call " gives "Team call". A title
// of white space alone gives an empty text.
std::string cleanTitle(std::string_view title) {
    std::string line;
    bool inSpace = false;
    text::forEachCodePoint(title, [&](const text::CodePoint& point) {
        if (text::isWhitespace(point.value)) {
            if (!inSpace) line += ' ';
            inSpace = true;
        } else {
            line += title.substr(point.offset, point.length);
            inSpace = false;
        }
    });
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    line = line.substr(start, line.find_last_not_of(" \t") - start + 1);
    return text::graphemePrefix(line, maxTitleLength);
}

std::optional<InterpreterSession> readSession(const fs::path& file) {
    try {
        // Parsing with exceptions off turns malformed text into a discarded value, which goes on
        // to sessionFromJson(). The catch below is for files that cannot be read.
        return sessionFromJson(nlohmann::json::parse(readFileBytes(file), nullptr, false));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace

InterpreterSessionStore::InterpreterSessionStore(fs::path dir, Clock& clock) : dir_(std::move(dir)), clock_(clock) {}

// A valid id has at least one character and neither "/" nor ".", so a path made from it stays
// directly inside the folder: "../x" is refused.
bool InterpreterSessionStore::isValidId(std::string_view id) {
    // Matched as a whole: ICU's "$" would also accept a final line break.
    static const text::Regex valid("[\\w-]+");
    return valid.matches(id);
}

// Gives the path whether or not the file exists; nothing is returned only for an invalid id.
std::optional<fs::path> InterpreterSessionStore::file(std::string_view id) const {
    if (!isValidId(id)) return std::nullopt;
    return dir_ / (std::string(id) + ".json");
}

// Writes nothing: the session reaches the disk with the first save(). One reading of the clock
// serves the id and both times, so they agree. The values are given by position and must follow
// the field order of InterpreterSession.
InterpreterSession InterpreterSessionStore::create(std::string sourceLang, std::string targetLang) const {
    const Date at = clock_.date();
    const std::string time = InternetDate::format(at, true);
    return {std::to_string(millisecondsSince1970(at)) + "-" + randomHex6(),
            "",
            std::nullopt,
            time,
            time,
            std::move(sourceLang),
            std::move(targetLang),
            {},
            std::nullopt,
            std::nullopt,
            std::nullopt};
}

std::string InterpreterSessionStore::now(Clock& clock) { return InternetDate::format(clock.date(), true); }

// `name` has to end in ".json", as list() makes sure. A file that gives no session is not cached,
// so it is read again on each call.
std::optional<InterpreterSessionSummary> InterpreterSessionStore::summary(const std::string& name) {
    const fs::path path = dir_ / name;
    std::error_code error;
    // Time and size are taken before the content is read. If the file is replaced in between, the
    // summary is kept under the old values, the next call sees a difference and reads again.
    fs::file_time_type modified = fs::last_write_time(path, error);
    if (error) modified = fs::file_time_type::min();
    const std::uintmax_t bytes = fs::file_size(path, error);
    const std::int64_t size = error ? -1 : static_cast<std::int64_t>(bytes);
    {
        // The lock covers only the lookup and, further down, the insertion, so a slow read does
        // not hold up other threads. Two of them may then read the same file, and the later result
        // stays.
        std::lock_guard guard(lock_);
        const auto cached = summaries_.find(name);
        if (cached != summaries_.end() && cached->second.modified == modified && cached->second.size == size) {
            return cached->second.summary;
        }
    }
    const std::string id = name.substr(0, name.size() - std::string_view(".json").size());
    if (!isValidId(id)) return std::nullopt;
    const auto session = readSession(path);
    if (!session) return std::nullopt;
    InterpreterSessionSummary made = Sessions::summarizeSession(*session);
    std::lock_guard guard(lock_);
    summaries_[name] = {modified, size, made};
    return made;
}

std::vector<InterpreterSessionSummary> InterpreterSessionStore::list(std::vector<std::string>* unreadable) {
    std::vector<std::string> sessionFiles = names(dir_);
    std::erase_if(sessionFiles, [](const std::string& name) { return !endsWith(name, ".json"); });
    std::vector<InterpreterSessionSummary> result;
    for (const std::string& name : sessionFiles) {
        if (auto made = summary(name)) {
            result.push_back(std::move(*made));
        } else if (unreadable && isValidId(std::string_view(name).substr(0, name.size() - 5))) {
            // A name the store never makes is not one of its sessions, damaged or not.
            unreadable->push_back(name);
        }
    }
    {
        // Searched for each cached summary: sorted, so that thousands of sessions stay quick. The listing keeps the
        // folder's order, which equal creation times keep.
        std::vector<std::string> sorted = sessionFiles;
        std::ranges::sort(sorted);
        std::lock_guard guard(lock_);
        // Forgets the summaries of files that are gone, which remove() leaves in the map.
        std::erase_if(summaries_, [&](const auto& item) { return !std::ranges::binary_search(sorted, item.first); });
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return a.createdAt > b.createdAt; });
    return result;
}

// An invalid id, a missing file and one that cannot be read all give the same empty answer.
std::optional<InterpreterSession> InterpreterSessionStore::get(std::string_view id) const {
    const auto path = file(id);
    if (!path) return std::nullopt;
    return readSession(*path);
}

// Failures reach the caller as exceptions: an invalid id, a write that fails, and text that is not
// valid UTF-8, on which dump() throws.
void InterpreterSessionStore::save(const InterpreterSession& session) const {
    const auto path = file(session.id);
    if (!path) {
        throw fs::filesystem_error("invalid session id", dir_ / session.id,
                                   std::make_error_code(std::errc::invalid_argument));
    }
    createPrivateFolder(dir_);
    writeFileAtomically(*path, toJson(session).dump(), 0600);
}

std::optional<InterpreterSession> InterpreterSessionStore::rename(std::string_view id, std::string_view title) const {
    auto session = get(id);
    if (!session) return std::nullopt;
    const std::string cleaned = cleanTitle(title);
    // A title that is blank after cleaning takes the edit back: the automatic title returns and
    // the session no longer counts as edited.
    session->title = cleaned.empty() ? Sessions::autoTitle(session->sentences) : cleaned;
    session->titleEdited = !cleaned.empty();
    // save() picks the file by the session's own id, so the requested id is put in; a file whose
    // content names another id is still written back to where it was read.
    session->id = std::string(id);
    try {
        save(*session);
    } catch (const std::exception&) {
        // Not reported: the caller shows the renamed session all the same.
    }
    return session;
}

void InterpreterSessionStore::remove(std::string_view id) const {
    if (!isValidId(id)) return;
    std::error_code ignored;
    // The session file goes first. If the removal stops after it, the folders left behind have no
    // session, and removeOrphanRecordings() can take them.
    fs::remove(dir_ / (std::string(id) + ".json"), ignored);
    fs::remove_all(dir_ / (std::string(id) + ".audio"), ignored);
    fs::remove_all(dir_ / (std::string(id) + ".voice"), ignored);
}

std::vector<fs::path> InterpreterSessionStore::recordingFiles(std::string_view id, std::string_view suffix) const {
    if (!isValidId(id)) return {};
    const fs::path folder = dir_ / (std::string(id) + std::string(suffix));
    std::vector<fs::path> files;
    for (const std::string& name : names(folder)) {
        if (endsWith(name, ".m4a")) files.push_back(folder / name);
    }
    // The keys are compared as numbers, so "100-10.m4a" comes after "100-2.m4a", which plain name
    // order would reverse. Names that give one key, such as "7.m4a" and "007.m4a", fall back to
    // name order, so the result does not depend on the listing.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const RecordingKey ka = recordingKey(a), kb = recordingKey(b);
        return ka != kb ? ka < kb : a.filename() < b.filename();
    });
    return files;
}

std::vector<fs::path> InterpreterSessionStore::recordings(std::string_view id) const {
    return recordingFiles(id, ".audio");
}

// Joins neighbours with the same start, so the files must come sorted as recordingFiles() leaves
// them: 100, 100-2 and 200 give two runs, the first with two files. A run gets its first file as
// soon as it is opened, so front() has something to read.
std::vector<std::vector<fs::path>> InterpreterSessionStore::runs(std::vector<fs::path> files) {
    std::vector<std::vector<fs::path>> result;
    for (fs::path& file : files) {
        if (result.empty() || recordingKey(result.back().front()).start != recordingKey(file).start)
            result.emplace_back();
        result.back().push_back(std::move(file));
    }
    return result;
}

std::vector<std::vector<fs::path>> InterpreterSessionStore::recordingRuns(std::string_view id) const {
    return runs(recordings(id));
}

std::vector<std::vector<fs::path>> InterpreterSessionStore::voiceRecordingRuns(std::string_view id) const {
    return runs(recordingFiles(id, ".voice"));
}

std::set<std::string> InterpreterSessionStore::idsWithRecordings() const {
    std::set<std::string> ids;
    for (const std::string& name : names(dir_)) {
        if (!endsWith(name, ".audio")) continue;
        std::string id = name.substr(0, name.size() - 6);
        // A folder without a single ".m4a" file does not count; whether the session file still
        // exists is not asked.
        if (!recordings(id).empty()) ids.insert(std::move(id));
    }
    return ids;
}

void InterpreterSessionStore::removeOrphanRecordings() const {
    removeLeftoverTemporaries(dir_);
    const std::vector<std::string> listed = names(dir_);
    for (const std::string& name : listed) {
        if (!endsWith(name, ".audio") && !endsWith(name, ".voice")) continue;
        // Both suffixes are six characters long, so one cut serves either.
        const std::string base = name.substr(0, name.size() - 6);
        if (std::find(listed.begin(), listed.end(), base + ".json") != listed.end()) continue;
        {
            // The check and the mark happen under one lock. Either the sweep sees the id in
            // recording_ and leaves the folder, or newRecordingURL() sees it in removing_ and
            // throws.
            std::lock_guard guard(recordingLock_);
            if (recording_.contains(base)) continue;
            removing_.insert(base);
        }
        // Outside the lock, which a recording that starts takes: a large folder takes a while to remove.
        std::error_code ignored;
        fs::remove_all(dir_ / name, ignored);
        std::lock_guard guard(recordingLock_);
        removing_.erase(removing_.find(base));
    }
}

// Returns a path and creates only the folder; the file itself is left to the caller.
fs::path InterpreterSessionStore::newRecordingURL(std::string_view id, Date at) const {
    if (!isValidId(id)) {
        throw fs::filesystem_error("invalid session id", dir_ / std::string(id),
                                   std::make_error_code(std::errc::invalid_argument));
    }
    const fs::path folder = dir_ / (std::string(id) + ".audio");
    {
        std::lock_guard guard(recordingLock_);
        // Only an id whose session file was missing at the start's sweep can be under way there.
        if (removing_.contains(std::string(id)))
            throw fs::filesystem_error("recordings being removed", folder,
                                       std::make_error_code(std::errc::device_or_resource_busy));
        recording_.insert(std::string(id));
    }
    // Created after the id is in recording_, since a sweep could otherwise remove the new folder
    // while the session has no file yet.
    createPrivateFolder(folder);
    return folder / (std::to_string(millisecondsSince1970(at)) + ".m4a");
}

fs::path InterpreterSessionStore::voiceRecordingURL(const fs::path& original) {
    const fs::path folder = original.parent_path();
    // "A.audio/100.m4a" becomes "A.voice/100.m4a" in the same parent folder. An id has no dot, so
    // stem() takes off just the suffix. The folder is not created here.
    return folder.parent_path() / (folder.stem().string() + ".voice") / original.filename();
}

std::optional<InterpreterSessionStore::Date> InterpreterSessionStore::recordingStart(const fs::path& file) {
    const std::int64_t start = recordingKey(file).start;
    // A name without a readable number has the key start 0, which therefore cannot stand for a
    // time.
    if (start < 1) return std::nullopt;
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::milliseconds(start)));
}

// Only the start of `first` is used, so a later part serves as well: part 3 of "100.m4a" or of
// "100-2.m4a" is "100-3.m4a".
fs::path InterpreterSessionStore::recordingPart(std::int64_t part, const fs::path& first) {
    return first.parent_path() / (std::to_string(recordingKey(first).start) + "-" + std::to_string(part) + ".m4a");
}

// Reads "100-2.m4a" as start 100 and part 2. "100-x" and "100-2-3" have no readable part and get
// 1, and "abc" gets start 0. Without a hyphen, or with nothing after it, the part keeps its
// default.
InterpreterSessionStore::RecordingKey InterpreterSessionStore::recordingKey(const fs::path& file) {
    const std::string stem = file.stem().string();
    // A view into `stem`, which has to stay a named variable, as a view of a temporary would
    // dangle. Leading hyphens are skipped, so the start is never negative.
    std::string_view rest = stem;
    while (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
    const std::size_t hyphen = rest.find('-');
    RecordingKey key;
    key.start = decimal(rest.substr(0, hyphen)).value_or(0);
    if (hyphen != std::string_view::npos && hyphen + 1 < rest.size()) {
        key.part = decimal(rest.substr(hyphen + 1)).value_or(1);
    }
    return key;
}

std::ostream& operator<<(std::ostream& out, const InterpreterSessionStore::RecordingKey& recordingKey) {
    return FieldPrinter(out)("start", recordingKey.start)("part", recordingKey.part).done();
}

}  // namespace tolvex
