#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "Storage/HistoryStore.hpp"

namespace tolvex {

// What a history file holds, read as a stream entry by entry, so that however large the file is only the kept
// entries are ever in memory. Only a regular file is read, and opening it never waits (a FIFO in its place counts as
// unreadable). The entries are kept leniently: one that does not decode is skipped, and a file cut short or broken
// keeps the entries before the break.
struct HistoryFile {
    enum class State {
        missing,  // no file
        read,     // every entry decoded
        partly,   // something could not be read: an entry, the file's form, or the file itself
    };

    State state = State::missing;
    // The newest `keep` entries (by date, a later one in the file winning a tie), in the file's order.
    std::vector<HistoryEntry> entries;
    // More decoded entries than `keep` were in the file, so that it holds more than `entries`.
    bool overflowed = false;
    std::string problem;  // why it was not read in full, for the log

    static HistoryFile read(const std::filesystem::path& file, std::size_t keep);
};

}  // namespace tolvex
