/*
 * Keeps a bounded list of past texts in memory and in one JSON file, which is read by the first
 * call that needs it. A change made by add() or remove() works on a copy of the list, and write()
 * stores that copy and only then makes it the new cache_. search() gets its entries through
 * entries() and filters them under foldLock_ with folded texts, which dropFolded() discards after
 * a change. load(), pruneCache() and write() expect lock_ to be held already, since a std::mutex
 * must not be locked twice by one thread.
 */
#include "Storage/HistoryStore.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <system_error>
#include <utility>

#include "App/PendingLog.hpp"
#include "Files/AtomicFile.hpp"
#include "Files/PrivateFiles.hpp"
#include "Storage/HistoryFile.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/InternetDate.hpp"
#include "Text/RawValue.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

constexpr std::string_view fileName = "history.json";
// clear() finds the copies set aside by this prefix alone, so it has to fit the names moveAside()
// gives them.
constexpr std::string_view asidePrefix = "history.json.bad-";
// The store's lines in the debug log; each public call writes them once it has let go of the store's lock, so that a
// log that cannot be written at once never holds a caller waiting on that lock.
constexpr std::string_view logTag = "history";

json encode(const HistoryEntry& entry) {
    json object = {{"id", entry.id},
                   {"kind", rawValue(entry.kind)},
                   {"date", InternetDate::format(entry.date, false)},
                   {"source", entry.source},
                   {"result", entry.result}};
    // A language or place that is not set leaves its key out instead of storing a null.
    if (entry.sourceLang) object["sourceLang"] = *entry.sourceLang;
    if (entry.targetLang) object["targetLang"] = *entry.targetLang;
    if (entry.place) object["place"] = *entry.place;
    return object;
}

// The sort is stable, so entries of one date keep their order; when pruned() cuts the oldest-first
// list, the one that stood earlier goes first.
void sortByDate(std::vector<HistoryEntry>& list, bool newestFirst) {
    std::stable_sort(list.begin(), list.end(), [newestFirst](const HistoryEntry& a, const HistoryEntry& b) {
        return newestFirst ? a.date > b.date : a.date < b.date;
    });
}

}  // namespace

std::string_view rawValue(HistoryEntry::Kind kind) {
    switch (kind) {
        case HistoryEntry::Kind::translation:
            return "translation";
        case HistoryEntry::Kind::correction:
            return "correction";
        case HistoryEntry::Kind::dictation:
            return "dictation";
    }
    return {};
}

std::optional<HistoryEntry::Kind> historyKindNamed(std::string_view name) {
    return caseWithRawValue(HistoryEntry::allCases, name);
}

// The text is read only until the line holds more than the limit, so a title costs the same for any length of text.
// A character boundary always falls before the space that joins the next word, and appending never moves one before
// the last character, so the characters of the line so far are those of the whole line.
std::string HistoryEntry::title() const {
    constexpr std::size_t limit = 80;
    const std::string_view text = result.empty() ? source : result;
    std::string line;
    bool spaced = false;  // white space came since the last word
    std::size_t nextLook = 1024;
    for (std::size_t at = 0; at < text.size();) {
        const text::CodePoint point = text::codePointAt(text, at);
        at += point.length;
        if (text::isWhitespace(point.value)) {
            // White space before the first word is forgotten, and a trailing run is never
            // appended: "  a \n b " becomes "a b".
            spaced = !line.empty();
            continue;
        }
        if (spaced) {
            // A character takes at least one byte, so a line of 80 bytes or less cannot exceed the
            // limit and needs no count.
            if (line.size() > limit && text::graphemeCount(line) > limit) break;
            line += ' ';
            spaced = false;
        }
        line.append(text.substr(point.offset, point.length));
        // One long word: looked at again after each kilobyte.
        if (line.size() >= nextLook) {
            // The last character may still grow with the next code point, so one more is asked
            // for: at 82 characters, 81 are settled and the title is sure to be cut.
            if (text::graphemeCount(line) > limit + 1) break;
            nextLook += 1024;
        }
    }
    // Exactly 80 characters are returned whole; 81 become the first 80 and the ellipsis.
    if (text::graphemeCount(line) <= limit) return line;
    return text::graphemePrefix(line, limit) + "…";
}

namespace {

// A blank query gives no words, which matches() and search() both take as no condition on the
// text.
std::vector<std::string> foldedWords(std::string_view query) {
    std::vector<std::string> words = text::whitespaceWords(query);
    for (std::string& word : words) word = text::folded(word);
    return words;
}

// The line break keeps the two texts apart: with source "a" and result "b", the word "ab" is not
// found.
std::string foldedTexts(const HistoryEntry& entry) { return text::folded(entry.source + "\n" + entry.result); }

// Words may stand in any order and inside longer ones: "fe ca" matches "cafe".
bool holdsAll(const std::string& haystack, const std::vector<std::string>& words) {
    return std::all_of(words.begin(), words.end(),
                       [&haystack](const std::string& word) { return haystack.find(word) != std::string::npos; });
}

}  // namespace

bool HistoryEntry::matches(std::string_view query) const {
    const std::vector<std::string> words = foldedWords(query);
    return words.empty() || holdsAll(foldedTexts(*this), words);
}

HistoryStore::HistoryStore(const std::filesystem::path& folder, Clock& clock)
    : file_(folder / fileName), clock_(clock) {}

// Returns the cache itself, not a copy, so the reference holds only while lock_ is held. After the
// first call, later changes to the file by others go unnoticed.
std::vector<HistoryEntry>& HistoryStore::load(PendingLog& log) {
    if (cache_) return *cache_;
    // Any kept window of the history is within the newest maxEntries, so nothing beyond them is ever held.
    loading_.store(true, std::memory_order_release);
    HistoryFile file = HistoryFile::read(file_, maxEntries);
    loading_.store(false, std::memory_order_release);
    cache_ = std::move(file.entries);
    fileOverflowed_ = file.overflowed;
    // Two flags, because they end at different moments: fileNotFullyRead_ when the file has been
    // moved aside, unreadToTell_ when takeUnreadNotice() has answered. clear() resets both.
    if (file.state == HistoryFile::State::partly) {
        fileNotFullyRead_ = unreadToTell_ = true;
        log.error("cannot read all of the history: " + file.problem);
    }
    return *cache_;
}

std::vector<HistoryEntry> HistoryStore::pruned(std::vector<HistoryEntry> list, int days) const {
    // The count is widened to 64 bits before the multiplication, which would overflow a 32-bit int
    // from 24856 days on. An entry dated exactly at the cutoff stays.
    const auto cutoff = clock_.date() - std::chrono::seconds(std::int64_t{std::max(days, 1)} * 86'400);
    std::erase_if(list, [cutoff](const HistoryEntry& entry) { return entry.date < cutoff; });
    sortByDate(list, false);
    // The list is oldest first here, so the surplus is at the front: of 2003 entries the first 3
    // go.
    if (list.size() > maxEntries) list.erase(list.begin(), list.end() - maxEntries);
    return list;
}

std::vector<HistoryEntry> HistoryStore::pruneCache(int days, PendingLog& log) {
    std::vector<HistoryEntry> kept = pruned(load(log), days);
    // pruned() only drops or reorders, so an equal size means nothing was dropped and the file can
    // stay. If the write fails, cache_ keeps its old size and the next call tries again, while the
    // caller still gets the pruned list.
    if (kept.size() != cache_->size() || fileOverflowed_) write(kept, log);
    return kept;
}

bool HistoryStore::write(const std::vector<HistoryEntry>& list, PendingLog& log) {
    if (inMemory_) {
        cache_ = list;
        dropFolded();
        return true;
    }
    std::string bytes;
    try {
        json array = json::array();
        for (const HistoryEntry& entry : list) array.push_back(encode(entry));
        // dump() throws on text that is not valid UTF-8. Encoding is finished before the disk is
        // touched, so the file and cache_ then stay as they were.
        bytes = array.dump();
    } catch (const json::exception&) {
        return false;
    }
    try {
        createPrivateFolder(file_.parent_path());
        // The move has to come before the write, which would replace the unread content. The flag
        // falls as soon as the move is done, so a write that fails afterwards does not lead to a
        // second move.
        if (fileNotFullyRead_) {
            if (!moveAside(file_, clock_.date(), &setAside_)) return false;
            fileNotFullyRead_ = false;
        }
        writeFileAtomically(file_, bytes, 0600);
    } catch (const std::exception& error) {
        log.error(std::string("cannot write the history: ") + error.what());
        return false;
    }
    // Reached only after the file is written, so that a failure leaves memory agreeing with the
    // disk.
    cache_ = list;
    fileOverflowed_ = false;
    dropFolded();
    return true;
}

std::vector<HistoryEntry> HistoryStore::entries(int days) {
    std::vector<HistoryEntry> list;
    {
        // Declared before the guard and so destroyed after it; the other order would write the log
        // with the lock still held.
        PendingLog log(logTag);
        std::lock_guard guard(lock_);
        list = pruneCache(days, log);
    }
    sortByDate(list, true);
    return list;
}

std::vector<HistoryEntry> HistoryStore::search(std::string_view query, const std::set<HistoryEntry::Kind>& kinds,
                                               int days) {
    // entries() has released lock_ by the time foldLock_ is taken, so a search does not hold both
    // locks at once.
    std::vector<HistoryEntry> list = entries(days);
    const std::vector<std::string> words = foldedWords(query);
    std::lock_guard fold(foldLock_);
    // Catches a change marked after the last search made its final check but before it let go of
    // foldLock_.
    if (foldedStale_.exchange(false)) folded_.clear();
    std::erase_if(list, [&](const HistoryEntry& entry) {
        if (!kinds.contains(entry.kind)) return true;
        if (words.empty()) return false;
        // Checked against the texts too: a file edited by hand may give two entries one id.
        const std::size_t texts =
            std::hash<std::string>()(entry.source) ^ (std::hash<std::string>()(entry.result) << 1);
        // A new id gets an empty slot here, which is then filled. In the hash, the shift makes a
        // swapped source and result differ, which a plain exclusive or would not.
        auto& [seen, folded] = folded_[entry.id];
        if (folded.empty() || seen != texts) {
            seen = texts;
            folded = foldedTexts(entry);
        }
        return !holdsAll(folded, words);
    });
    // Catches a change made during this search; its list is still the one taken at the start.
    if (foldedStale_.exchange(false)) folded_.clear();
    return list;
}

void HistoryStore::dropFolded() {
    // A search under way keeps the texts until it ends, then drops them itself.
    std::unique_lock fold(foldLock_, std::try_to_lock);
    if (fold.owns_lock())
        folded_.clear();
    else
        foldedStale_.store(true);
}

HistoryStore::Added HistoryStore::add(HistoryEntry entry, int days) {
    PendingLog log(logTag);
    std::lock_guard guard(lock_);
    // Cut before the comparison below, so that a text of 25000 characters added twice equals its
    // stored 20000 and counts as a repeat.
    entry.source = text::graphemePrefix(entry.source, maxTextLength);
    entry.result = text::graphemePrefix(entry.result, maxTextLength);
    if (text::isBlank(entry.source) && text::isBlank(entry.result)) return Added::empty;
    std::vector<HistoryEntry> list = pruneCache(days, log);
    const HistoryEntry* latest = nullptr;
    for (const HistoryEntry& old : list) {
        // Only entries of the same kind are compared: a dictation repeated after a translation is
        // still a repeat.
        if (old.kind == entry.kind && (!latest || old.date > latest->date)) latest = &old;
    }
    if (latest && latest->source == entry.source && latest->result == entry.result) return Added::repeat;
    // `latest` points into the list and must not be used from here on, as push_back may move the
    // entries.
    list.push_back(std::move(entry));
    // Pruned again for the new entry: a full list of 2000 becomes 2001 and loses its oldest.
    write(pruned(std::move(list), days), log);
    return Added::kept;
}

bool HistoryStore::remove(std::string_view id) {
    PendingLog log(logTag);
    std::lock_guard guard(lock_);
    std::vector<HistoryEntry> list = load(log);
    std::erase_if(list, [id](const HistoryEntry& entry) { return entry.id == id; });
    return write(list, log);
}

bool HistoryStore::clear() {
    PendingLog log(logTag);
    std::lock_guard guard(lock_);
    if (inMemory_) {
        cache_.emplace();
        dropFolded();
        return true;
    }
    std::error_code error;
    std::filesystem::remove(file_, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        log.error("cannot delete the history: " + error.message());
        return false;
    }
    removeLeftoverTemporaries(file_.parent_path(), fileName);
    // An empty list rather than no cache, so that load() does not go back to the file.
    cache_.emplace();
    dropFolded();
    fileNotFullyRead_ = unreadToTell_ = fileOverflowed_ = false;
    setAside_.clear();
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(file_.parent_path(), ignored)) {
        if (item.path().filename().string().starts_with(asidePrefix)) std::filesystem::remove(item.path(), ignored);
    }
    return true;
}

bool HistoryStore::prune(int days) {
    PendingLog log(logTag);
    std::lock_guard guard(lock_);
    // Counted first, because pruneCache() replaces cache_ when it writes.
    const std::size_t before = load(log).size();
    return pruneCache(days, log).size() != before;
}

bool HistoryStore::takeUnreadNotice() {
    PendingLog log(logTag);
    std::lock_guard guard(lock_);
    load(log);
    // The flag is taken in one step under the lock, so of several callers just one gets true.
    if (!std::exchange(unreadToTell_, false)) return false;
    // Told now, so set aside now, with what was read in its place: the next start finds nothing more to tell.
    if (fileNotFullyRead_) write(std::vector<HistoryEntry>(*cache_), log);
    return true;
}

void HistoryStore::keepInMemory() {
    std::lock_guard guard(lock_);
    inMemory_ = true;
}

std::filesystem::path HistoryStore::setAside() {
    std::lock_guard guard(lock_);
    return setAside_;
}

std::ostream& operator<<(std::ostream& out, HistoryStore::Added added) {
    switch (added) {
        case HistoryStore::Added::kept:
            return out << "kept";
        case HistoryStore::Added::empty:
            return out << "empty";
        case HistoryStore::Added::repeat:
            return out << "repeat";
    }
    return out << "HistoryStore::Added " << int(added);
}

}  // namespace tolvex
