#include "Storage/HistoryFile.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <streambuf>
#include <utility>

#include "Files/FileBytes.hpp"
#include "Platform/UniqueFd.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

std::optional<std::string> requiredEntryText(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Missing or null reads as absent; any other type makes the entry undecodable.
bool optionalEntryText(const json& object, const char* key, std::optional<std::string>& value) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return true;
    if (!found->is_string()) return false;
    value = found->get<std::string>();
    return true;
}

std::optional<HistoryEntry> decodeEntry(const json& object) {
    if (!object.is_object()) return std::nullopt;
    auto id = requiredEntryText(object, "id");
    auto kindName = requiredEntryText(object, "kind");
    auto dateText = requiredEntryText(object, "date");
    auto source = requiredEntryText(object, "source");
    auto result = requiredEntryText(object, "result");
    if (!id || !kindName || !dateText || !source || !result) return std::nullopt;
    const auto kind = historyKindNamed(*kindName);
    const auto date = InternetDate::parse(*dateText, false);
    if (!kind || !date) return std::nullopt;
    HistoryEntry entry{std::move(*id), *kind, *date, std::move(*source), std::move(*result), {}, {}, {}};
    if (!optionalEntryText(object, "sourceLang", entry.sourceLang) ||
        !optionalEntryText(object, "targetLang", entry.targetLang) ||
        !optionalEntryText(object, "place", entry.place)) {
        return std::nullopt;
    }
    return entry;
}

// A stream over an open file descriptor, read in chunks; a read error ends it like the end of the file.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {}
    bool failed() const { return failed_; }

protected:
    int_type underflow() override {
        ssize_t count = 0;
        do {
            count = ::read(fd_, chunk_, sizeof chunk_);
        } while (count < 0 && errno == EINTR);
        if (count <= 0) {
            failed_ = count < 0;
            return traits_type::eof();
        }
        setg(chunk_, chunk_, chunk_ + count);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd_;
    bool failed_ = false;
    char chunk_[65536];
};

// The newest `limit` entries offered so far, by date and then by the order offered.
class NewestEntries {
public:
    explicit NewestEntries(std::size_t limit) : limit_(limit) {}

    void offer(HistoryEntry entry) {
        Ranked ranked{std::move(entry), offered_++};
        if (kept_.size() == limit_) {
            overflowed_ = true;
            if (limit_ == 0 || !later(ranked, kept_.front())) return;
            std::pop_heap(kept_.begin(), kept_.end(), later);
            kept_.back() = std::move(ranked);
        } else {
            kept_.push_back(std::move(ranked));
        }
        std::push_heap(kept_.begin(), kept_.end(), later);
    }

    bool overflowed() const { return overflowed_; }

    // In the order offered.
    std::vector<HistoryEntry> take() {
        std::sort(kept_.begin(), kept_.end(), [](const Ranked& a, const Ranked& b) { return a.order < b.order; });
        std::vector<HistoryEntry> list;
        list.reserve(kept_.size());
        for (Ranked& ranked : kept_) list.push_back(std::move(ranked.entry));
        kept_.clear();
        return list;
    }

private:
    struct Ranked {
        HistoryEntry entry;
        std::size_t order;
    };
    // The heap's order: the oldest kept entry is at its front.
    static bool later(const Ranked& a, const Ranked& b) {
        return a.entry.date != b.entry.date ? a.entry.date > b.entry.date : a.order > b.order;
    }

    std::size_t limit_;
    std::size_t offered_ = 0;
    bool overflowed_ = false;
    std::vector<Ranked> kept_;
};

// Parser events of the whole file: each element of the top array is built alone, decoded and handed on, so that
// only one entry's JSON is in memory at a time. Stops the parse at a top value that is not an array and at nesting
// past `maxNesting`, which no entry has.
class EntryEvents {
public:
    static constexpr std::size_t maxNesting = 64;

    explicit EntryEvents(NewestEntries& entries) : entries_(entries) {}

    bool sawArray() const { return sawArray_; }
    bool skipped() const { return skipped_; }

    bool null() { return value(nullptr); }
    bool boolean(bool flag) { return value(flag); }
    bool number_integer(json::number_integer_t number) { return value(number); }
    bool number_unsigned(json::number_unsigned_t number) { return value(number); }
    bool number_float(json::number_float_t number, const json::string_t&) { return value(number); }
    bool string(json::string_t& text) { return value(std::move(text)); }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool key(json::string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Inside the top array, where `open_` holds the element being built and its open parts.
    bool value(json item) {
        if (open_.empty()) {
            if (!sawArray_) return false;  // the file is not an array
            skipped_ = true;               // an element that is no object
            return true;
        }
        place(std::move(item));
        return true;
    }

    bool open(json container) {
        if (!sawArray_) {
            if (!container.is_array()) return false;
            sawArray_ = true;
            return true;
        }
        if (open_.size() >= maxNesting) return false;
        if (open_.empty()) {
            element_ = std::move(container);
            open_.push_back(&element_);
        } else {
            open_.push_back(place(std::move(container)));
        }
        return true;
    }

    bool close() {
        if (open_.empty()) return true;  // the end of the top array
        open_.pop_back();
        if (!open_.empty()) return true;
        if (auto entry = decodeEntry(element_)) {
            entries_.offer(std::move(*entry));
        } else {
            skipped_ = true;
        }
        element_ = nullptr;
        return true;
    }

    json* place(json item) {
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(item));
            return &parent.back();
        }
        json& slot = parent[key_];
        slot = std::move(item);
        return &slot;
    }

    NewestEntries& entries_;
    bool sawArray_ = false;
    bool skipped_ = false;
    json element_;
    std::vector<json*> open_;  // the element and its open arrays and objects, outermost first
    std::string key_;
};

}  // namespace

HistoryFile HistoryFile::read(const std::filesystem::path& file, std::size_t keep) {
    HistoryFile result;
    const platform::UniqueFd fd(openRegularFile(file));
    if (fd.get() < 0) {
        if (errno == ENOENT) return result;
        result.state = State::partly;
        result.problem = errno == EISDIR || errno == EINVAL ? "not a regular file" : std::strerror(errno);
        return result;
    }
    result.state = State::partly;
    DescriptorBuffer buffer(fd.get());
    std::istream stream(&buffer);
    NewestEntries newest(keep);
    EntryEvents events(newest);
    const bool parsed = json::sax_parse(stream, &events);
    result.entries = newest.take();
    result.overflowed = newest.overflowed();
    if (buffer.failed()) {
        result.problem = "the file could not be read to its end";
    } else if (!parsed || !events.sawArray()) {
        result.problem = "the file is not a whole JSON array";
    } else if (events.skipped()) {
        result.problem = "skipped history entries that cannot be read";
    } else {
        result.state = State::read;
    }
    return result;
}

}  // namespace tolvex
