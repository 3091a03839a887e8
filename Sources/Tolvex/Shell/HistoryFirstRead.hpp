#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Concurrency/Task.hpp"
#include "Shell/Alert.hpp"

namespace tolvex {

class HistoryStore;
class Localizer;

// The history's first read, on a worker of its own: however large or slow the file, the main thread never waits for
// it. The worker prunes to the day limit too, when one is given. Destroying the object waits for the worker.
class HistoryFirstRead {
public:
    // Starts the read. `done` runs on the main thread afterwards, unless this object is gone by then, with whether
    // the file could not be read in full; the store is set aside then (HistoryStore::takeUnreadNotice).
    HistoryFirstRead(HistoryStore& history, std::optional<int> pruneDays, std::function<void(bool unread)> done);

    // What the user is told about a history file that could not be read in full, and where it was kept.
    static Alert unreadAlert(const Localizer& t, HistoryStore& history);

private:
    std::shared_ptr<std::function<void(bool unread)>> done_;  // reached by the worker's post only while alive
    Task<void> worker_;                                       // last, so that it is waited for first
};

}  // namespace tolvex
