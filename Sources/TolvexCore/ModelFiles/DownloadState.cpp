/*
 * Keeps the state of one download at a time, from begin() through the callbacks to end(), and
 * coordinates stopping it with placing and removing files. lock_ guards the fields and files_ the
 * file operations; no member takes one while itself holding the other. A stop is only requested
 * here: the download notices it through its token, and settle() checks it a last time.
 */
#include "ModelFiles/DownloadState.hpp"

#include <utility>

#include "App/DebugLog.hpp"
#include "Concurrency/Errors.hpp"
#include "ModelFiles/FileDownload.hpp"

namespace tolvex {

std::optional<std::stop_token> DownloadState::begin(std::string name, std::int64_t wanted) {
    std::lock_guard guard(lock_);
    if (running_ || removing_) return std::nullopt;
    running_ = std::move(name);
    stop_.emplace();
    received_ = 0;
    wanted_ = wanted;
    error_.reset();
    failure_.reset();
    phase_ = DownloadPhase::connecting;
    retryReason_.reset();
    fromMirror_ = false;
    pausing_ = false;
    return stop_->get_token();
}

// Leaves the byte counts and the last failure in place, so a snapshot taken afterwards still shows
// them.
void DownloadState::end() {
    std::lock_guard guard(lock_);
    running_.reset();
    stop_.reset();
    phase_.reset();
    retryReason_.reset();
    fromMirror_ = false;
}

void DownloadState::add(std::int64_t bytes) {
    std::lock_guard guard(lock_);
    received_ += bytes;
}

bool DownloadState::enter(DownloadPhase phase, const std::optional<RetryReason>& reason) {
    std::lock_guard guard(lock_);
    // begin() has already set connecting without a reason, so a first report of just that changes
    // nothing.
    if (!running_ || (phase_ == phase && retryReason_ == reason)) return false;
    phase_ = phase;
    retryReason_ = reason;
    return true;
}

// The callbacks hold `this`, so the state must outlive the download that uses them.
FileDownload::Callbacks DownloadState::callbacks(std::function<void(bool force)> changed) {
    return {
        .onBytes =
            [this, changed](std::int64_t delta) {
                add(delta);
                changed(false);
            },
        .onPhase =
            [this, changed](DownloadPhase phase, const std::optional<RetryReason>& reason) {
                if (enter(phase, reason)) changed(true);
            },
        .keepsPartialOnStop =
            [this] {
                std::lock_guard guard(lock_);
                return pausing_;
            },
        .onSource =
            [this, changed](bool mirror) {
                bool turned = false;
                {
                    std::lock_guard guard(lock_);
                    // Without a running download the flag is left alone and nobody is told.
                    turned = running_ && std::exchange(fromMirror_, mirror) != mirror;
                }
                if (turned) changed(true);
            },
    };
}

void DownloadState::fail(std::exception_ptr failure) {
    auto text = failureText(failure);
    if (!text) return;
    auto kind = DownloadFailure::of(failure);
    std::string name;
    {
        std::lock_guard guard(lock_);
        error_ = text;
        failure_ = std::move(kind);
        // fail() has to come before end() for the log to name the download; afterwards it says
        // "?".
        name = running_.value_or("?");
    }
    debugLog(
        "download", [&] { return "the download of " + name + " failed: " + *text; }, true);
}

void DownloadState::cancel(const std::optional<std::string>& name) {
    std::lock_guard guard(lock_);
    if (stop_ && (!name || running_ == name)) {
        // A cancel after a pause withdraws the wish to keep the partial file.
        pausing_ = false;
        // request_stop() runs registered stop callbacks on this thread with lock_ held, so they
        // must not call back into this state.
        stop_->request_stop();
    }
}

void DownloadState::pause(const std::optional<std::string>& name) {
    std::lock_guard guard(lock_);
    if (stop_ && (!name || running_ == name) && !stop_->stop_requested()) {
        pausing_ = true;
        stop_->request_stop();
    }
}

void DownloadState::settle(std::stop_token stop, const std::function<void()>& place) {
    std::lock_guard guard(files_);
    // Checked under files_: a cancelAndRemove() that stopped this download either waits for the
    // move or has already made this throw.
    if (stop.stop_requested()) throw CancellationError();
    place();
}

void DownloadState::settleFile(std::stop_token stop, const std::filesystem::path& partial,
                               const std::filesystem::path& final) {
    settle(stop, [&] {
        std::error_code ignored;
        // An error here is ignored because the rename throws if something really stands in the
        // way.
        std::filesystem::remove(final, ignored);
        std::filesystem::rename(partial, final);
    });
}

void DownloadState::cancelAndRemove(const std::optional<std::string>& name, const std::function<void()>& remove) {
    // The stop must come before waiting for files_, or a finished file could still be moved into
    // place after the removal. `remove` runs even when the name matches no running download.
    cancel(name);
    std::lock_guard guard(files_);
    remove();
}

bool DownloadState::removeWhileIdle(const std::function<void()>& remove) {
    {
        std::lock_guard guard(lock_);
        if (running_ || removing_) return false;
        removing_ = true;
    }
    // Has to run on both ways out, since begin() refuses every download while removing_ is set.
    const auto done = [this] {
        std::lock_guard guard(lock_);
        removing_ = false;
    };
    // The files are removed outside lock_, so that a status asked meanwhile never waits for the file system.
    try {
        std::lock_guard guard(files_);
        remove();
    } catch (...) {
        done();
        throw;
    }
    done();
    return true;
}

void DownloadState::clearError() {
    std::lock_guard guard(lock_);
    error_.reset();
    failure_.reset();
}

void DownloadState::clearCount() {
    std::lock_guard guard(lock_);
    received_ = 0;
}

DownloadState::Snapshot DownloadState::snapshot() const {
    std::lock_guard guard(lock_);
    return {running_, received_, wanted_, error_, failure_, phase_, retryReason_, fromMirror_};
}

}  // namespace tolvex
