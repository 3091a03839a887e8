#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "ModelFiles/DownloadFailure.hpp"
#include "ModelFiles/FileDownload.hpp"

namespace tolvex {

// What a model-file manager knows of its download, safe to use from any thread: whether one runs (with its name
// and its stop source), what it does, the bytes counted for it, the bytes it wants, and the text and the kind of the
// last failure.
class DownloadState {
public:
    struct Snapshot {
        std::optional<std::string> running;  // the name of the running download
        std::int64_t received = 0;
        std::int64_t wanted = 0;
        std::optional<std::string> error;
        std::optional<DownloadFailure> failure;  // what the last failure was, beside its text
        std::optional<DownloadPhase> phase;      // what the running download does; none when none runs
        std::optional<RetryReason> retryReason;  // why it tries again, while retrying
        bool fromMirror = false;                 // the running download asks the mirror
    };

    // Starts a download named `name` unless one runs: the count starts at 0, the error is cleared and the phase is
    // connecting. Gives the new download's stop token, or none when another download runs.
    std::optional<std::stop_token> begin(std::string name, std::int64_t wanted = 0);
    // The running download is over: it has no phase any more.
    void end();
    // Counts bytes for the running download; a negative count takes bytes back.
    void add(std::int64_t bytes);
    // Keeps the phase of the running download; answers whether it changed.
    bool enter(DownloadPhase phase, const std::optional<RetryReason>& reason);
    // The callbacks of FileDownload::fetch for the running download: bytes are counted, phases kept, and a pause
    // keeps the partial file. `changed` hears of every change, with `force` set for a new phase (never under the
    // state's lock).
    FileDownload::Callbacks callbacks(std::function<void(bool force)> changed);
    // Keeps the text and the kind of a download's failure (failureText, DownloadFailure::of: nothing for a
    // cancellation) and logs it, so that a
    // failure before any server is asked (no room, no folder) leaves a trace too.
    void fail(std::exception_ptr failure);
    // Asks the running download to stop, only when it has this name if one is given.
    void cancel(const std::optional<std::string>& name = std::nullopt);
    // Like cancel(), but the download keeps its partial file for a later resume (unless a cancel came first).
    void pause(const std::optional<std::string>& name = std::nullopt);
    // Puts a finished file in its place with `place`, unless the download was stopped (CancellationError then).
    // Never runs while cancelAndRemove's removal runs, so a delete either follows the move and removes the file
    // too, or comes first and the move never happens.
    void settle(std::stop_token stop, const std::function<void()>& place);
    // settle() by moving the finished `partial` file over `final`, replacing what was there.
    void settleFile(std::stop_token stop, const std::filesystem::path& partial, const std::filesystem::path& final);
    // cancel(name), then `remove` with no file being put in place meanwhile.
    void cancelAndRemove(const std::optional<std::string>& name, const std::function<void()>& remove);
    // Runs `remove` while no download runs, and none begins meanwhile; false, running nothing, while one runs.
    bool removeWhileIdle(const std::function<void()>& remove);
    void clearError();
    void clearCount();

    Snapshot snapshot() const;

private:
    mutable std::mutex lock_;
    std::mutex files_;                        // held while a finished file is put in place or the files are removed
    std::optional<std::string> running_;      // guarded by lock_
    std::optional<std::stop_source> stop_;    // guarded by lock_
    std::int64_t received_ = 0;               // guarded by lock_
    std::int64_t wanted_ = 0;                 // guarded by lock_
    std::optional<std::string> error_;        // guarded by lock_
    std::optional<DownloadFailure> failure_;  // guarded by lock_
    std::optional<DownloadPhase> phase_;      // guarded by lock_
    std::optional<RetryReason> retryReason_;  // guarded by lock_
    bool fromMirror_ = false;                 // guarded by lock_
    bool pausing_ = false;                    // guarded by lock_: the stop keeps the partial file
    bool removing_ = false;                   // guarded by lock_: removeWhileIdle runs, no download may begin
};

}  // namespace tolvex
