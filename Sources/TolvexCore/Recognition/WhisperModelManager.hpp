#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "ModelFiles/DownloadState.hpp"
#include "ModelFiles/ModelMirror.hpp"
#include "ModelFiles/ReportThrottle.hpp"
#include "Net/HttpSession.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {

// One file of local recognition as the shared data lists it.
struct WhisperFile {
    std::string name;                   // the file's name inside the manager's folder
    std::string url;                    // where to download it
    std::int64_t size = 0;              // expected size in bytes; 0 when the catalogue gives none
    std::optional<std::string> sha256;  // expected digest, lower-case hexadecimal

    friend bool operator==(const WhisperFile&, const WhisperFile&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const WhisperFile& whisperFile);

// What the interface shows of the recognition files.
struct WhisperModelStatus {
    bool installed = false;                    // both files present and not empty
    bool downloading = false;                  // a download runs
    std::optional<DownloadPhase> phase{};      // what the running download does; none when none runs
    std::optional<RetryReason> retryReason{};  // while retrying: why, for the user (RetryReasons)
    std::int64_t received = 0;                 // bytes counted by the running or last download (present files in full)
    std::int64_t total = 0;                    // bytes the running download wants, else both catalogue sizes together
    std::int64_t sizeOnDisk = 0;               // present sizes of both files together
    std::optional<std::int64_t> paused{};      // while none runs: what a stopped download left (PausedDownload)
    std::optional<std::string> error{};        // text of the last download failure
    std::optional<DownloadFailure> failure{};  // what that failure was, for the words and the way on
    bool fromMirror = false;                   // the running download asks the mirror

    friend bool operator==(const WhisperModelStatus&, const WhisperModelStatus&) = default;
};

std::ostream& operator<<(std::ostream& out, const WhisperModelStatus& whisperModelStatus);

// The two files that local recognition needs in one folder: the recognition model that whisper-server loads and the
// voice-activity model that whisper-server and vadscan use. Downloads both, or the voice-activity model alone, from
// the model hub or its mirror with size and digest checks; cancels, deletes and removes earlier models' files.
// Any thread may call; statuses go to `onChange` on the thread that did the work, never under the manager's lock.
class WhisperModelManager {
public:
    using OnChange = std::function<void(const WhisperModelStatus&)>;

    // Reads the entries "model" and "vad" of "dictation" → "WHISPER_FILES" (a missing or misshapen value gives an
    // empty entry) and stores the rest; touches no file. `mirrors` and `clock` (the throttle's time, the retry
    // delays, the mirror's "now") must outlive the manager.
    WhisperModelManager(const SharedData& shared, std::filesystem::path dir, OnChange onChange = {},
                        HttpConfiguration configuration = {}, ModelMirror& mirrors = ModelMirror::shared(),
                        Clock& clock = Clock::real());
    WhisperModelManager(const WhisperModelManager&) = delete;
    WhisperModelManager& operator=(const WhisperModelManager&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    const WhisperFile& model() const { return model_; }
    const WhisperFile& vad() const { return vad_; }
    const std::string& modelId() const { return model_.name; }
    std::string modelPath() const;
    std::string vadPath() const;

    bool isInstalled() const;   // both files have a size above 0
    bool vadInstalled() const;  // the voice-activity file has its catalogue size (any size above 0 when none)
    WhisperModelStatus status() const;

    // Downloads the missing files (only the voice-activity model when `vadOnly`) on the calling thread and returns
    // when the download has ended: finished, failed (the status's error) or cancelled. Returns at once, starting
    // and reporting nothing, while another download runs.
    void download(bool vadOnly = false);

    // Cancels the running download, if any, without waiting for it.
    void cancel();

    // Stops the running download, if any, without waiting for it, like cancel(); its partial file stays, and the
    // next download() resumes from it.
    void pause();

    // Cancels the download and removes the whole folder; clears the stored error.
    void deleteModel();

    // The partial files of both files, there or not.
    std::vector<std::filesystem::path> partialFiles() const;

    // Removes the partial files a stopped download left, unless a download runs; the files already whole stay.
    void removePaused();

    // With both files present, removes every other "ggml-*.bin" file of the folder; the names, sorted.
    std::vector<std::string> removeRetired();

private:
    std::vector<std::filesystem::path> files() const;
    void emit(bool force);
    void runDownload(bool vadOnly, std::stop_token stop);
    void fetch(const WhisperFile& file, std::stop_token stop);

    const std::filesystem::path dir_;
    const WhisperFile model_;
    const WhisperFile vad_;
    const OnChange onChange_;
    const HttpConfiguration configuration_;
    ModelMirror& mirrors_;
    Clock& clock_;
    ReportThrottle throttle_{clock_};

    DownloadState state_;
};

}  // namespace tolvex
