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
#include "ModelFiles/ReportThrottle.hpp"
#include "Net/HttpSession.hpp"

namespace tolvex {

// One file of the offline recognition model.
struct OfflineWhisperFile {
    std::string name;        // path relative to the model folder; may contain "/" (files inside the encoder package)
    std::int64_t bytes = 0;  // exact size of the complete file
    std::string sha256;      // digest of the complete file, lower-case hexadecimal
    std::optional<std::string> compiledMarker{};  // relative path of a file whose presence makes this one unnecessary

    friend bool operator==(const OfflineWhisperFile&, const OfflineWhisperFile&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const OfflineWhisperFile& offlineWhisperFile);

// The one offline recognition model: a quantised whisper-family model file and the encoder package that belongs to
// it, as the model mirror keeps them. The digests only detect damaged downloads.
namespace OfflineWhisper {

inline constexpr std::string_view repo = "tolvex/acft-whisper-large-v3-turbo";
inline constexpr std::string_view revision = "6f95623c4821f6fec36f280ebc7946cc6730854c";
inline constexpr std::string_view modelName = "acft-large-v3-turbo-q5_0.bin";
inline constexpr std::string_view encoderPackageName = "acft-large-v3-turbo-encoder.mlpackage";
inline constexpr std::string_view encoderCompiledName = "acft-large-v3-turbo-encoder.mlmodelc";
inline constexpr std::string_view encoderCompiledMarker = "acft-large-v3-turbo-encoder.mlmodelc/coremldata.bin";

inline const std::vector<OfflineWhisperFile> files{
    {std::string(modelName), 574'041'195, "a514c94dc61f86e13f5ba190cd22b107c7e376c2d86fd5bfbd283da245974dcf"},
    {"acft-large-v3-turbo-encoder.mlpackage/Data/com.apple.CoreML/model.mlmodel", 1'171'779,
     "84a2b4a069691024ce34392f69ea5ae9751a4f62dadf361f76adf94ba29ba9ac", std::string(encoderCompiledMarker)},
    {"acft-large-v3-turbo-encoder.mlpackage/Data/com.apple.CoreML/weights/weight.bin", 637'010'688,
     "9df0ce344ee0a4db89a779064aa179342db0f350f4f11e5fa7cd868c612d9084", std::string(encoderCompiledMarker)},
    {"acft-large-v3-turbo-encoder.mlpackage/Manifest.json", 617,
     "1ac9f764653cb18df0ad92384c42eafd503f21ed0e18e54c912a53a922284e3d", std::string(encoderCompiledMarker)},
};

// The sum of `bytes` over `list`.
std::int64_t totalBytesOf(const std::vector<OfflineWhisperFile>& list);

inline const std::int64_t totalBytes = totalBytesOf(files);

// `base` without "/" at either end, then "/<repo>/<revision>/" and the file's name; none when that is no valid URL.
std::optional<std::string> remoteURL(const OfflineWhisperFile& file, std::string_view base);

// The file's address on the mirror base in force (ModelMirror::mirrorBase()), or nothing when it is not valid.
std::vector<std::string> sources(const OfflineWhisperFile& file);

}  // namespace OfflineWhisper

// What the owner of the offline model is told.
struct OfflineWhisperStatus {
    bool installed = false;                           // every file complete or made unnecessary by its marker
    bool hasWhisper = false;                          // the model file is complete
    bool hasEncoder = false;                          // the compiled encoder's marker exists
    bool downloading = false;                         // a download runs
    std::optional<DownloadPhase> phase{};             // what the running download does; none when none runs
    std::optional<RetryReason> retryReason{};         // while retrying: why, for the user (RetryReasons)
    std::int64_t received = 0;                        // bytes counted by the running download; 0 when none runs
    std::int64_t total = OfflineWhisper::totalBytes;  // sum of the managed files' sizes
    std::int64_t sizeOnDisk = 0;                      // bytes the model occupies in its folder
    std::optional<std::string> error{};               // text of the last download failure

    friend bool operator==(const OfflineWhisperStatus&, const OfflineWhisperStatus&) = default;
};

std::ostream& operator<<(std::ostream& out, const OfflineWhisperStatus& offlineWhisperStatus);

// The files of the offline recognition model in one folder: state, download from the model mirror with size and
// digest checks, cancel and delete. A file with a compiled marker is unnecessary once the marker exists; nothing
// here produces the compiled form. Any thread may call; statuses go to `onChange` on the thread that did the work,
// never under the manager's lock.
class OfflineWhisperModelManager {
public:
    using OnChange = std::function<void(const OfflineWhisperStatus&)>;

    // Stores its arguments; creates nothing on disk. `clock` (the throttle's time and the retry delays) must outlive
    // the manager.
    OfflineWhisperModelManager(std::filesystem::path dir, HttpConfiguration configuration = {},
                               std::vector<OfflineWhisperFile> files = OfflineWhisper::files, OnChange onChange = {},
                               Clock& clock = Clock::real());
    OfflineWhisperModelManager(const OfflineWhisperModelManager&) = delete;
    OfflineWhisperModelManager& operator=(const OfflineWhisperModelManager&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::int64_t totalBytes() const;

    bool hasWhisper() const;           // every model file (no marker) complete; false without model files
    bool hasEncoder() const;           // every encoder file's marker exists; false without encoder files
    bool isInstalled() const;          // every file complete or its marker present
    bool encoderPackageReady() const;  // the encoder package is complete but not compiled
    std::int64_t sizeOnDisk() const;   // the model files plus the compiled and the package folders
    OfflineWhisperStatus status() const;

    // Downloads what is missing on the calling thread and returns when the download has ended; failures end up in
    // the status's error. Returns at once while another download runs, and without any report when everything is
    // installed.
    void download();

    // Cancels the running download, if any, without waiting for it.
    void cancel();

    // Stops the running download, if any, without waiting for it, like cancel(); its partial file stays, and the
    // next download() resumes from it.
    void pause();

    // Cancels the download and removes the model's files, partial files and encoder folders; clears the error.
    void deleteModel();

private:
    void emit(bool force);
    void runDownload(std::stop_token stop);
    void fetch(const OfflineWhisperFile& file, std::stop_token stop);
    bool complete(const OfflineWhisperFile& file) const;
    bool markerExists(const OfflineWhisperFile& file) const;

    // The size of a file, or of every regular file under a folder (hidden ones skipped); 0 when nothing is there.
    static std::int64_t entryBytes(const std::filesystem::path& entry);

    const std::filesystem::path dir_;
    const OnChange onChange_;
    const HttpConfiguration configuration_;
    const std::vector<OfflineWhisperFile> files_;
    Clock& clock_;
    ReportThrottle throttle_{clock_};

    DownloadState state_;
};

}  // namespace tolvex
