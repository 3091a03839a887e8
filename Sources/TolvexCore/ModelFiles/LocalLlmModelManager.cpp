/*
 * Downloads, checks, reports and deletes the files of local language models in one folder. Nothing
 * stores which models are installed: it is worked out from file sizes on disk at each question,
 * while state_ holds the running download and its last error. A file is fetched under a partial
 * name, verified, and then renamed, so unfinished data is not taken for a model. Until a model's
 * own files are complete, the file of a retired predecessor can stand in for it, and once they
 * are, that predecessor can be removed.
 */
#include "ModelFiles/LocalLlmModelManager.hpp"

#include <algorithm>
#include <ostream>

#include "Localization/ModelError.hpp"
#include "ModelFiles/FileDownload.hpp"
#include "ModelFiles/PausedDownload.hpp"
#include "Net/UrlParts.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace fs = std::filesystem;

namespace {

constexpr double completeShare = 0.9;  // a file at 90 % of its listed size counts as there

// With 1000 bytes listed, 900 on disk pass and 899 do not.
bool nearlyComplete(const fs::path& file, std::int64_t bytes) {
    return static_cast<double>(fileSizeOrZero(file)) >= completeShare * static_cast<double>(bytes);
}

// Removes a file and then its partial file; failures are ignored.
void removeWithPartial(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::remove(partialPath(file), ignored);
}

// The check of a finished partial file. Without a digest only the exact listed size passes: a transfer cut short
// must not become an installed model.
void verifyFile(const LocalLlmFile& file, const fs::path& partial, std::stop_token stop) {
    // The size test comes first, which spares hashing a file that is plainly short. Example with
    // 1000 bytes listed: 899 fail either way, while 950 pass if the digest matches and fail if
    // none is listed.
    const auto size = fileSizeOrZero(partial);
    if (static_cast<double>(size) < completeShare * static_cast<double>(file.bytes))
        throw ModelError::keyed("err.downloadIncomplete");
    if (file.sha256) {
        if (sha256(partial, stop) != *file.sha256) throw ModelError::keyed("err.checksum", {{"file", file.name}});
    } else if (size != file.bytes) {
        throw ModelError::keyed("err.downloadIncomplete");
    }
}

}  // namespace

// An empty onChange is replaced by a function that does nothing, so emit() can call it without a
// test.
LocalLlmModelManager::LocalLlmModelManager(LocalLlmCatalog catalog, fs::path baseDir, HttpConfiguration configuration,
                                           bool removesRetired, OnChange onChange, std::string hubBase,
                                           ModelMirror& mirrors, Clock& clock)
    : baseDir_(std::move(baseDir)),
      catalog_(std::move(catalog)),
      onChange_(onChange ? std::move(onChange) : OnChange([](const LocalLlmStatus&) {})),
      configuration_(configuration),
      removesRetired_(removesRetired),
      hubBase_(std::move(hubBase)),
      mirrors_(mirrors),
      clock_(clock) {}

// A model that lists no file has nothing the server could load, so it never counts as complete.
bool LocalLlmModelManager::filesComplete(const LocalLlmModel& model) const {
    return !model.files.empty() && std::ranges::all_of(model.files, [&](const LocalLlmFile& file) {
        return nearlyComplete(baseDir_ / file.name, file.bytes);
    });
}

// Finds an older model's file that can serve while the model's own files are incomplete. The first
// match in catalogue order wins, and its instruct flag travels with it because the two models may
// differ in that.
std::optional<LocalLlmModelManager::StandIn> LocalLlmModelManager::standIn(const LocalLlmModel& model) const {
    if (filesComplete(model)) return std::nullopt;
    for (const auto& retired : catalog_.retired) {
        // The retired entry has one size for its one file, so an entry with several files cannot
        // be checked. A size of 0 has to be excluded because nearlyComplete() would then accept
        // even an absent file.
        if (retired.replacedBy != model.id || retired.bytes <= 0 || retired.files.size() != 1) continue;
        const auto file = baseDir_ / retired.files.front();
        if (nearlyComplete(file, retired.bytes)) return StandIn{file, retired.instruct};
    }
    return std::nullopt;
}

// What the model still needs on disk: its listed disk space (at least its files' sizes) less what is there.
std::int64_t LocalLlmModelManager::missingBytes(const LocalLlmModel& model) const {
    // Example: 5000 bytes of disk space listed, files adding up to 4000 and 1000 already there
    // leave 4000 to find.
    std::int64_t listed = 0;
    std::int64_t present = 0;
    for (const auto& file : model.files) {
        listed += file.bytes;
        present += bytesOnDisk(baseDir_ / file.name);
    }
    return std::max(model.diskBytes, listed) - present;
}

LocalLlmStatus LocalLlmModelManager::statusOf(const LocalLlmModel& model) const {
    // One snapshot serves all download fields, so that they describe the same moment even if the
    // download moves on meanwhile.
    const auto download = state_.snapshot();
    const bool downloading = download.running == model.id;
    const auto substitute = standIn(model);
    std::int64_t sizeOnDisk = 0;
    if (substitute) {
        sizeOnDisk = fileSizeOrZero(substitute->url);
    } else {
        for (const auto& file : model.files) sizeOnDisk += fileSizeOrZero(baseDir_ / file.name);
    }
    // Partial files are reported as paused just when this model is not downloading; during a
    // download they are simply its work in progress.
    return {
        .modelId = model.id,
        .installed = substitute || filesComplete(model),
        .downloading = downloading,
        .phase = downloading ? download.phase : std::nullopt,
        .retryReason = downloading ? download.retryReason : std::nullopt,
        .received = downloading ? download.received : 0,
        .total = model.approxBytes,
        .sizeOnDisk = sizeOnDisk,
        .paused = downloading ? std::nullopt : PausedDownload::left(files(model)),
        .running = false,
        .outdated = substitute.has_value(),
        // The error of an earlier download stays hidden while another model downloads.
        .error = download.running && !downloading ? std::nullopt : download.error,
        .failure = download.running && !downloading ? std::nullopt : download.failure,
    };
}

LocalLlmStatus LocalLlmModelManager::status(const std::optional<std::string>& id) const {
    return statusOf(catalog_.model(id));
}

bool LocalLlmModelManager::isInstalled(const std::optional<std::string>& id) const {
    const auto& model = catalog_.model(id);
    return filesComplete(model) || standIn(model);
}

bool LocalLlmModelManager::hasOwnFiles(const std::optional<std::string>& id) const {
    return filesComplete(catalog_.model(id));
}

// Must agree with isInstruct(): both ask standIn() first, so the flag describes the file that this
// path names. A model without files answers the folder itself.
fs::path LocalLlmModelManager::path(const std::optional<std::string>& id) const {
    const auto& model = catalog_.model(id);
    if (const auto substitute = standIn(model)) return substitute->url;
    return model.files.empty() ? baseDir_ : baseDir_ / model.files.front().name;
}

bool LocalLlmModelManager::isInstruct(const std::optional<std::string>& id) const {
    const auto& model = catalog_.model(id);
    if (const auto substitute = standIn(model)) return substitute->instruct;
    return model.instruct;
}

void LocalLlmModelManager::emit(const std::string& id, bool force) {
    // The status is built after the throttle agrees, because building it reads file sizes from
    // disk.
    if (throttle_.admits(force)) onChange_(status(id));
}

// Blocks until the download has ended. Failures do not reach the caller as exceptions;
// runDownload() stores them in state_, and the returned status carries them.
LocalLlmStatus LocalLlmModelManager::download(const std::optional<std::string>& id) {
    const auto& model = catalog_.model(id);
    if (filesComplete(model)) return statusOf(model);
    const auto stop = state_.begin(model.id);
    if (!stop) return statusOf(model);

    // Runs on the caller's thread; only cancel() and deleteModel() stop it.
    runDownload(model, *stop);
    state_.end();
    removeRetired();
    emit(model.id, true);
    return statusOf(model);
}

void LocalLlmModelManager::runDownload(const LocalLlmModel& model, std::stop_token stop) {
    emit(model.id, true);
    try {
        fs::create_directories(baseDir_);
        // Space is checked once for the whole model before the first transfer, and after the
        // folder has been created because the check is given that folder.
        requireFreeSpace(baseDir_, missingBytes(model));
        for (const auto& file : model.files) {
            // A stop between two files leaves quietly, without recording an error.
            if (stop.stop_requested()) return;
            if (nearlyComplete(baseDir_ / file.name, file.bytes)) {
                // A file already in place adds its listed size, so that progress covers the whole
                // model and not just the files fetched now.
                state_.add(file.bytes);
                continue;
            }
            downloadFile(model, file, stop);
        }
    } catch (...) {
        // Catches everything so that download() still reaches end().
        state_.fail(std::current_exception());
    }
}

void LocalLlmModelManager::downloadFile(const LocalLlmModel& model, const LocalLlmFile& file, std::stop_token stop) {
    // Here final is an ordinary variable name; the word is special only in class and virtual
    // function declarations.
    const auto final = baseDir_ / file.name;
    const auto partial = partialPath(final);
    // Repository "r/m", revision "main" and file "f" give "r/m/resolve/main/f" after the base. No
    // slash is added between base and repository, so the base has to bring it.
    const auto hub = hubBase_ + model.repo + "/resolve/" + model.revision + "/" + file.name;
    if (!UrlParts::isWebAddress(hub)) throw ModelError::keyed("err.invalidUrl");

    // The check gets the stop token too, since hashing a large file takes long enough to need
    // stopping.
    const auto verify = [&file, stop](const fs::path& downloaded) { verifyFile(file, downloaded, stop); };
    FileDownload::fetch(mirrors_.sources(hub, clock_.date()), partial, file.bytes, configuration_, std::nullopt,
                        mirrors_.address(hub, ModelMirror::mirrorBase()),
                        state_.callbacks([this, &model](bool force) { emit(model.id, force); }), verify, stop, clock_,
                        mirrors_);
    // A file that passed its check stays as the partial file when the download was stopped meanwhile; the next
    // download resumes from it.
    state_.settle(stop, [&] { fs::rename(partial, final); });
}

void LocalLlmModelManager::cancel() { state_.cancel(); }

// The id goes through the catalogue because downloads are registered under the resolved id; a
// retired id thus pauses its replacement.
void LocalLlmModelManager::pause(const std::string& id) { state_.pause(catalog_.model(id).id); }

LocalLlmStatus LocalLlmModelManager::deleteModel(const std::optional<std::string>& id) {
    const auto& model = catalog_.model(id);
    // Files of retired predecessors go as well; otherwise one of them could stand in and the model
    // would still show as installed. The removal is passed to state_ so that it is tied to
    // cancelling this model's download.
    state_.cancelAndRemove(model.id, [&] {
        for (const auto& file : model.files) removeWithPartial(baseDir_ / file.name);
        for (const auto& retired : catalog_.retired) {
            if (retired.replacedBy != model.id) continue;
            for (const auto& name : retired.files) removeWithPartial(baseDir_ / name);
        }
    });
    state_.clearError();
    emit(model.id, true);
    return statusOf(model);
}

std::vector<std::string> LocalLlmModelManager::removeRetired() {
    std::vector<std::string> removed;
    if (!removesRetired_) return removed;
    for (const auto& retired : catalog_.retired) {
        if (!filesComplete(catalog_.model(retired.replacedBy))) continue;
        for (const auto& name : retired.files) {
            std::error_code error;
            // The overload with an error code does not throw; a failed test is treated as an
            // absent file.
            if (!fs::exists(baseDir_ / name, error)) continue;
            removeWithPartial(baseDir_ / name);
            removed.push_back(name);
        }
    }
    return removed;
}

std::vector<fs::path> LocalLlmModelManager::files(const LocalLlmModel& model) const {
    std::vector<fs::path> paths;
    for (const auto& file : model.files) paths.push_back(baseDir_ / file.name);
    return paths;
}

// Covers the retired models too, whose partial files would otherwise belong to no listed model.
std::vector<fs::path> LocalLlmModelManager::partialFiles() const {
    std::vector<fs::path> finals;
    for (const auto& model : catalog_.models) {
        const auto own = files(model);
        finals.insert(finals.end(), own.begin(), own.end());
    }
    for (const auto& retired : catalog_.retired)
        for (const auto& name : retired.files) finals.push_back(baseDir_ / name);
    return PausedDownload::partials(finals);
}

void LocalLlmModelManager::removePaused(const std::optional<std::string>& id) {
    const auto& model = catalog_.model(id);
    // Listeners are told just when state_ reports that the removal took place.
    if (state_.removeWhileIdle([&] { PausedDownload::remove(files(model)); })) emit(model.id, true);
}

namespace RetiredEngine {

// Deletes the environment folder, its digest file and the matching keychain entry. Errors on disk
// are ignored, so leftovers that are already gone do no harm, and a null keychain skips the last
// step.
void remove(const fs::path& models, const fs::path& own, bool development, SecretStorage* keychain) {
    const auto& folder = development ? own : models;
    std::error_code ignored;
    fs::remove_all(folder / "mlx_env", ignored);
    fs::remove(folder / "mlx_env.digest", ignored);
    if (keychain) keychain->remove("venv");
}

// Supplies the real keychain; the overload above takes it as a pointer, so a caller can pass
// another storage or none.
void remove(const fs::path& models, const fs::path& own, bool development) {
    KeychainSecrets keychain(digestService);
    remove(models, own, development, &keychain);
}

}  // namespace RetiredEngine

std::ostream& operator<<(std::ostream& out, const LocalLlmStatus& localLlmStatus) {
    return FieldPrinter(out)("modelId", localLlmStatus.modelId)("installed", localLlmStatus.installed)(
               "downloading", localLlmStatus.downloading)("phase", localLlmStatus.phase)(
               "retryReason", localLlmStatus.retryReason)("received", localLlmStatus.received)(
               "total", localLlmStatus.total)("sizeOnDisk", localLlmStatus.sizeOnDisk)("paused", localLlmStatus.paused)(
               "running", localLlmStatus.running)("outdated", localLlmStatus.outdated)("error", localLlmStatus.error)(
               "failure", localLlmStatus.failure)
        .done();
}

}  // namespace tolvex
