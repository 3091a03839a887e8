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
#include "ModelFiles/LocalLlmCatalog.hpp"
#include "ModelFiles/ModelMirror.hpp"
#include "ModelFiles/ReportThrottle.hpp"
#include "Net/HttpSession.hpp"
#include "Settings/KeychainSecrets.hpp"
#include "Settings/SecretStorage.hpp"

namespace tolvex {

// What the interface shows of one local model.
struct LocalLlmStatus {
    std::string modelId;       // the catalogue model described (the resolved id)
    bool installed = false;    // it can run: its own files are complete, or a retired model's file stands in
    bool downloading = false;  // it is the model being downloaded
    std::optional<DownloadPhase> phase{};      // what its running download does; none when it is not downloading
    std::optional<RetryReason> retryReason{};  // while retrying: why, for the user (RetryReasons)
    std::int64_t received = 0;                 // bytes counted by its running download; 0 when it is not downloading
    std::int64_t total = 0;                    // the catalogue's approximate download size
    std::int64_t sizeOnDisk = 0;               // the stand-in's size when one is used, else the sizes of its files
    std::optional<std::int64_t> paused{};      // while it is not downloading: what a stopped download left
    bool running = false;                      // never set here: the manager knows nothing of servers
    bool outdated = false;                     // a retired model's file stands in
    std::optional<std::string> error{};        // text of the last download failure
    std::optional<DownloadFailure> failure{};  // what that failure was, for the words and the way on

    friend bool operator==(const LocalLlmStatus&, const LocalLlmStatus&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const LocalLlmStatus& localLlmStatus);

// The files of the local language models in one folder: status, download (one model at a time, from the model hub or
// its mirror), cancel, delete, and the removal of retired models' files once their replacement is installed. While
// a model's own files are missing, a retired model's file that is still there stands in for it. Every operation that
// takes a model id resolves it through the catalogue first, so it always works on some catalogue model.
// Any thread may call; statuses go to `onChange` on the thread that did the work, never under the manager's lock.
class LocalLlmModelManager {
public:
    using OnChange = std::function<void(const LocalLlmStatus&)>;

    // Stores its arguments; touches no file. `hubBase` is the model hub's base address ending in "/"; `mirrors`
    // keeps the mirror memory; `clock` gives the throttle's time, the retry delays and the mirror's "now". `mirrors`
    // and `clock` must outlive the manager.
    LocalLlmModelManager(LocalLlmCatalog catalog, std::filesystem::path baseDir, HttpConfiguration configuration,
                         bool removesRetired, OnChange onChange = {},
                         std::string hubBase = std::string(ModelMirror::hubBase),
                         ModelMirror& mirrors = ModelMirror::shared(), Clock& clock = Clock::real());
    LocalLlmModelManager(const LocalLlmModelManager&) = delete;
    LocalLlmModelManager& operator=(const LocalLlmModelManager&) = delete;

    const std::filesystem::path& baseDir() const { return baseDir_; }
    const LocalLlmCatalog& catalog() const { return catalog_; }

    LocalLlmStatus status(const std::optional<std::string>& id) const;
    bool isInstalled(const std::optional<std::string>& id) const;  // own files complete, or a stand-in
    bool hasOwnFiles(const std::optional<std::string>& id) const;  // own files complete; a stand-in does not count
    std::filesystem::path path(const std::optional<std::string>& id) const;  // the stand-in's file, else the first file
    bool isInstruct(const std::optional<std::string>& id) const;             // the stand-in's flag, else the model's

    // Downloads the model's missing files and returns its status once the download has ended (finished, failed or
    // cancelled). Starts nothing, and returns at once, while any download runs or when the own files are complete.
    // The download runs on the calling thread; only cancel() and deleteModel() stop it.
    LocalLlmStatus download(const std::optional<std::string>& id);

    // Cancels the running download, if any, without waiting for it.
    void cancel();

    // Stops the download of the model `id` (resolved) when it runs, without waiting for it, like cancel(); its
    // partial file stays, and the next download() of that model resumes from it.
    void pause(const std::string& id);

    // Removes the model's files and those of the retired models it replaces (partial files too), cancelling its
    // download; clears the stored error and returns the new status.
    LocalLlmStatus deleteModel(const std::optional<std::string>& id);

    // Deletes the files of retired models whose replacement has its own files complete; the names removed.
    std::vector<std::string> removeRetired();

    // The partial files of every model's and every retired model's files, there or not.
    std::vector<std::filesystem::path> partialFiles() const;

    // Removes the partial files a stopped download of the model left, unless a download runs; whole files stay.
    void removePaused(const std::optional<std::string>& id);

private:
    struct StandIn {
        std::filesystem::path url;
        bool instruct = false;
    };

    std::vector<std::filesystem::path> files(const LocalLlmModel& model) const;
    bool filesComplete(const LocalLlmModel& model) const;
    std::int64_t missingBytes(const LocalLlmModel& model) const;
    std::optional<StandIn> standIn(const LocalLlmModel& model) const;
    LocalLlmStatus statusOf(const LocalLlmModel& model) const;
    void emit(const std::string& id, bool force);
    void runDownload(const LocalLlmModel& model, std::stop_token stop);
    void downloadFile(const LocalLlmModel& model, const LocalLlmFile& file, std::stop_token stop);

    const std::filesystem::path baseDir_;
    const LocalLlmCatalog catalog_;
    const OnChange onChange_;
    const HttpConfiguration configuration_;
    const bool removesRetired_;
    const std::string hubBase_;
    ModelMirror& mirrors_;
    Clock& clock_;
    ReportThrottle throttle_{clock_};

    DownloadState state_;  // named by the id of the model being downloaded
};

// What an earlier local engine left behind: a folder and a digest file, and one keychain item. Their names stay as
// that engine wrote them, so that they are found.
namespace RetiredEngine {

inline constexpr std::string_view digestService = KeychainSecrets::retiredEngineService;

// Removes "mlx_env" (with its contents) and "mlx_env.digest" from `own` in a development build, else from `models`,
// and the item "venv" from `keychain` when one is given. Ignores every failure.
void remove(const std::filesystem::path& models, const std::filesystem::path& own, bool development,
            SecretStorage* keychain);

// The same with the keychain store of digestService.
void remove(const std::filesystem::path& models, const std::filesystem::path& own, bool development);

}  // namespace RetiredEngine

}  // namespace tolvex
