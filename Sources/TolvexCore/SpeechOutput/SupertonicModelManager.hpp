#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "ModelFiles/DownloadState.hpp"
#include "ModelFiles/FileDownload.hpp"
#include "ModelFiles/ModelMirror.hpp"
#include "ModelFiles/ReportThrottle.hpp"
#include "Net/HttpSession.hpp"
#include "SpeechOutput/Supertonic.hpp"

namespace tolvex {

// What the interface shows of the voice model.
struct SupertonicStatus {
    bool installed = false;
    bool downloading = false;
    std::optional<DownloadPhase> phase{};      // what the running download does; none when none runs
    std::optional<RetryReason> retryReason{};  // while retrying: why, for the user (RetryReasons)
    std::int64_t received = 0;
    std::int64_t total = Supertonic::totalBytes;
    std::int64_t sizeOnDisk = 0;
    std::optional<std::int64_t> paused{};  // while none runs: what a stopped download left (PausedDownload)
    std::optional<std::string> error{};
    std::optional<DownloadFailure> failure{};  // what the last download failure was, for the words and the way on

    bool operator==(const SupertonicStatus&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const SupertonicStatus& supertonicStatus);

// The files of the local voice and its watermark model in one folder: presence, status, download (from the model hub
// or its mirror, one download at a time), cancel and delete. A file counts as present at its listed size (or when
// its compiled marker exists); digests are checked only on what a download fetched. Any thread may call; statuses
// go to `onChange` on the thread that did the work, never under a lock.
class SupertonicModelManager {
public:
    using OnChange = std::function<void(const SupertonicStatus&)>;

    // Stores its arguments; touches no file. `hubBase` is the model hub's base address ending in "/"; `mirrors`
    // keeps the mirror memory; `clock` gives the throttle's time, the retry delays and the mirror's "now". `mirrors`
    // and `clock` must outlive the manager.
    SupertonicModelManager(std::filesystem::path dir, HttpConfiguration configuration,
                           std::vector<SupertonicFile> files, OnChange onChange,
                           std::string hubBase = std::string(ModelMirror::hubBase),
                           ModelMirror& mirrors = ModelMirror::shared(), Clock& clock = Clock::real());
    virtual ~SupertonicModelManager() = default;
    SupertonicModelManager(const SupertonicModelManager&) = delete;
    SupertonicModelManager& operator=(const SupertonicModelManager&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // The sum of the listed sizes.
    std::int64_t totalBytes() const;

    virtual SupertonicStatus status() const;
    // Every listed file is present (an empty list counts as installed).
    virtual bool isInstalled() const;
    // The watermark generator is the one file missing.
    virtual bool onlyWatermarkMissing() const;
    // The watermark model, all that the cloud voice needs on this machine, is present.
    virtual bool markerInstalled() const;
    // Fetches the missing files (only the watermark generator with `markerOnly`) on the calling thread and returns
    // when the download has ended; a failure goes into the status. Returns at once, reporting nothing, while a
    // download runs or when the files wanted are present. Only cancel() and deleteModel() stop it.
    virtual void download(bool markerOnly);
    // Stops the running download, if any, without waiting for it; it ends without an error.
    virtual void cancel();
    // Cancels the download, removes the folder with everything in it and clears the error.
    virtual void deleteModel();
    // The partial files of the listed files, there or not.
    std::vector<std::filesystem::path> partialFiles() const;
    // Removes the partial files a stopped download left, unless a download runs; the files already whole stay.
    virtual void removePaused();

private:
    std::vector<std::filesystem::path> files() const;
    bool isPresent(const SupertonicFile& file) const;
    std::int64_t sizeOnDisk() const;
    void emit(bool force);
    void runDownload(bool markerOnly, std::stop_token stop);
    void fetch(const SupertonicFile& file, std::stop_token stop);

    const std::filesystem::path dir_;
    const HttpConfiguration configuration_;
    const std::vector<SupertonicFile> files_;
    const OnChange onChange_;
    const std::string hubBase_;
    ModelMirror& mirrors_;
    Clock& clock_;
    ReportThrottle throttle_{clock_};
    DownloadState state_;
};

}  // namespace tolvex
