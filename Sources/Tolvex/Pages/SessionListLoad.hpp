#pragma once

#include <QObject>

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Storage/Sessions.hpp"

namespace tolvex {

class InterpreterSessionStore;
class KitContext;
class RecordsState;
class SettingsState;

// The saved sessions a list shows and which of them have recordings, read off the main thread when the list is made
// and again on every change of the records' sessions counter. Only the newest read lands; it lands on the main thread
// and never after the loader is gone. A list that shows only the newest few keeps only those.
class SessionListLoad : public QObject {
    Q_OBJECT

public:
    struct Loaded {
        std::vector<InterpreterSessionSummary> sessions;  // newest created first
        std::set<std::string> withAudio;
        std::error_code folderProblem;          // why the sessions folder cannot be used; nothing is listed then
        std::size_t damaged = 0;                // session files that could not be read
        std::vector<std::string> damagedNames;  // the first `damagedNamesKept` of their file names, sorted
    };

    static constexpr std::size_t damagedNamesKept = 20;

    // `landed` runs on the main thread with each read that lands, holding at most the `newest` sessions and which of
    // those have recordings.
    SessionListLoad(const KitContext& kit, const SettingsState& settings, const RecordsState& records,
                    std::function<void(const Loaded&)> landed, QObject* parent = nullptr,
                    std::size_t newest = std::numeric_limits<std::size_t>::max());

    // What a loaded list without sessions says: that the sessions folder cannot be used and why, else that none are
    // saved yet while "interpreterSaveSessions" is on, else that saving is off.
    std::string emptyText() const;

    // None until the first read landed.
    const std::optional<Loaded>& loaded() const { return loaded_; }
    // How many reads have landed.
    int landings() const { return landings_; }

private:
    // One reading of the store, off the main thread.
    static Loaded readStore(InterpreterSessionStore& store);
    void start();

    const KitContext& kit_;
    const SettingsState& settings_;
    const RecordsState& records_;
    std::function<void(const Loaded&)> landed_;
    std::size_t newest_;
    std::optional<Loaded> loaded_;
    int generation_ = 0;
    int landings_ = 0;
    Task<void> read_;
};

}  // namespace tolvex
