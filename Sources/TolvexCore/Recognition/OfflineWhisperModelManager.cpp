/*
 * Keeps the files of one model in a folder: it judges from sizes and marker files what is present,
 * fetches the rest in list order and deletes them again. No record of the installation is stored;
 * the queries look at the disk each time, so changes made from outside show at the next call.
 * download() claims the shared DownloadState, walks the list through runDownload() and fetch(),
 * then releases the state, while cancel(), pause() and deleteModel() act on that same state.
 * Reports pass through emit(), which builds a fresh status from the disk and the state.
 */
#include "Recognition/OfflineWhisperModelManager.hpp"

#include <algorithm>
#include <numeric>
#include <ostream>

#include "Concurrency/Errors.hpp"
#include "Localization/ModelError.hpp"
#include "ModelFiles/FileDownload.hpp"
#include "ModelFiles/ModelMirror.hpp"
#include "Net/UrlParts.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace fs = std::filesystem;

namespace {

// Whether `files` holds files of the kind (encoder files: those with a compiled marker) and every one passes `test`.
template <class Test>
bool everyOfKind(const std::vector<OfflineWhisperFile>& files, bool encoder, Test test) {
    // Stays false when the list holds no file of the kind, so a list with only a model file does
    // not count as having an encoder.
    bool any = false;
    for (const auto& file : files) {
        if (file.compiledMarker.has_value() != encoder) continue;
        if (!test(file)) return false;
        any = true;
    }
    return any;
}

}  // namespace

namespace OfflineWhisper {

std::int64_t totalBytesOf(const std::vector<OfflineWhisperFile>& list) {
    // The 64-bit start value fixes the type of the sum; with a plain 0 std::accumulate would add
    // in int. The four files of OfflineWhisper::files give 1,212,224,279.
    return std::accumulate(list.begin(), list.end(), std::int64_t{0},
                           [](std::int64_t sum, const OfflineWhisperFile& file) { return sum + file.bytes; });
}

std::optional<std::string> remoteURL(const OfflineWhisperFile& file, std::string_view base) {
    auto address = joinedAddress(base, "/" + std::string(repo) + "/" + std::string(revision) + "/" + file.name);
    if (!UrlParts::parse(address)) return std::nullopt;
    return address;
}

std::vector<std::string> sources(const OfflineWhisperFile& file) {
    if (auto address = remoteURL(file, ModelMirror::mirrorBase())) return {std::move(*address)};
    return {};
}

}  // namespace OfflineWhisper

// An empty `onChange` is replaced by a function that does nothing, so emit() can call it
// unchecked; calling an empty std::function throws.
OfflineWhisperModelManager::OfflineWhisperModelManager(fs::path dir, HttpConfiguration configuration,
                                                       std::vector<OfflineWhisperFile> files, OnChange onChange,
                                                       Clock& clock)
    : dir_(std::move(dir)),
      onChange_(onChange ? std::move(onChange) : OnChange([](const OfflineWhisperStatus&) {})),
      configuration_(configuration),
      files_(std::move(files)),
      clock_(clock) {}

std::int64_t OfflineWhisperModelManager::entryBytes(const fs::path& entry) {
    std::error_code error;
    const auto status = fs::status(entry, error);
    if (error || !fs::exists(status)) return 0;
    if (fs::is_regular_file(status)) return fileSizeOrZero(entry);
    std::int64_t total = 0;
    // An error ends the walk instead of throwing, and the sum reached so far is returned.
    for (fs::recursive_directory_iterator walk(entry, error), end; !error && walk != end; walk.increment(error)) {
        if (walk->path().filename().string().starts_with(".")) {
            // Keeps the walk out of a hidden folder, so nothing below it is counted.
            walk.disable_recursion_pending();
            continue;
        }
        // A separate error code, because `error` is part of the loop condition: one unreadable
        // entry must not end the walk.
        std::error_code ignored;
        if (walk->is_regular_file(ignored)) total += fileSizeOrZero(walk->path());
    }
    return total;
}

std::int64_t OfflineWhisperModelManager::totalBytes() const { return OfflineWhisper::totalBytesOf(files_); }

bool OfflineWhisperModelManager::complete(const OfflineWhisperFile& file) const {
    // Compares only the size, so a status needs no hashing. The digest is checked in fetch(),
    // before a download gets its final name.
    return fileSizeOrZero(dir_ / file.name) == file.bytes;
}

bool OfflineWhisperModelManager::markerExists(const OfflineWhisperFile& file) const {
    std::error_code error;
    return file.compiledMarker && fs::exists(dir_ / *file.compiledMarker, error);
}

bool OfflineWhisperModelManager::hasWhisper() const {
    return everyOfKind(files_, false, [this](const OfflineWhisperFile& file) { return complete(file); });
}

bool OfflineWhisperModelManager::hasEncoder() const {
    return everyOfKind(files_, true, [this](const OfflineWhisperFile& file) { return markerExists(file); });
}

bool OfflineWhisperModelManager::isInstalled() const {
    // True for an empty list, unlike hasWhisper() and hasEncoder(), which need at least one file
    // of their kind.
    return std::ranges::all_of(files_,
                               [&](const OfflineWhisperFile& file) { return complete(file) || markerExists(file); });
}

bool OfflineWhisperModelManager::encoderPackageReady() const {
    return everyOfKind(files_, true, [this](const OfflineWhisperFile& file) { return complete(file); }) &&
           !hasEncoder();
}

std::int64_t OfflineWhisperModelManager::sizeOnDisk() const {
    std::int64_t total = 0;
    for (const auto& file : files_) {
        // Encoder files are left out here because they lie inside the package folder, which is
        // added whole below; otherwise they would count twice.
        if (!file.compiledMarker) total += fileSizeOrZero(dir_ / file.name);
    }
    return total + entryBytes(dir_ / OfflineWhisper::encoderCompiledName) +
           entryBytes(dir_ / OfflineWhisper::encoderPackageName);
}

OfflineWhisperStatus OfflineWhisperModelManager::status() const {
    // One snapshot feeds all download fields, so phase, count and error belong to the same moment.
    // The disk is read after it.
    const auto download = state_.snapshot();
    const bool downloading = download.running.has_value();
    return {
        .installed = isInstalled(),
        .hasWhisper = hasWhisper(),
        .hasEncoder = hasEncoder(),
        .downloading = downloading,
        .phase = download.phase,
        .retryReason = download.retryReason,
        .received = downloading ? download.received : 0,
        .total = totalBytes(),
        .sizeOnDisk = sizeOnDisk(),
        .error = download.error,
    };
}

void OfflineWhisperModelManager::emit(bool force) {
    // The status is built only once the throttle admits the report, since it checks the listed
    // files and walks both encoder folders.
    if (throttle_.admits(force)) onChange_(status());
}

void OfflineWhisperModelManager::download() {
    // The stop source exists from the first moment, so a cancel() that comes before any transfer still counts.
    const auto stop = state_.begin("model");
    // Another download holds the state, so this call must leave without end(), which would release
    // a claim it does not own.
    if (!stop) return;
    if (isInstalled()) {
        state_.end();
        return;
    }
    emit(true);
    // Runs on the caller's thread; only cancel() and deleteModel() stop it.
    runDownload(*stop);
    // Released before the last report, so that the report no longer shows a running download; it
    // is forced so the throttle cannot hold it back.
    state_.end();
    emit(true);
}

void OfflineWhisperModelManager::runDownload(std::stop_token stop) {
    try {
        fs::create_directories(dir_);
        for (const auto& file : files_) {
            // Checked before each file, because files already present are skipped without reaching
            // a transfer that watches `stop`.
            if (stop.stop_requested()) throw CancellationError();
            if (complete(file) || markerExists(file)) {
                // `total` covers the whole list, so a skipped file counts in full: a model file
                // already present adds 574,041,195 of the 1,212,224,279 bytes.
                state_.add(file.bytes);
                emit(false);
                continue;
            }
            fetch(file, stop);
        }
    } catch (...) {
        // Cancellation and failure both end here rather than leaving download(), which still has
        // to release the state and send its last report.
        state_.fail(std::current_exception());
    }
}

void OfflineWhisperModelManager::fetch(const OfflineWhisperFile& file, std::stop_token stop) {
    const auto final = dir_ / file.name;
    fs::create_directories(final.parent_path());
    const auto from = OfflineWhisper::sources(file);
    if (from.empty()) return;  // no valid mirror address: the file stays missing, without an error

    const auto verify = [&file, stop](const fs::path& downloaded) {
        // The size comes first: a file of the wrong length is rejected without being read through
        // for its digest.
        if (fileSizeOrZero(downloaded) != file.bytes || sha256(downloaded, stop) != file.sha256)
            throw ModelError::keyed("err.downloadDamaged", {{"file", file.name}});
    };
    // The transfer writes under another name, so complete() cannot take a file that is still being
    // written for a finished one.
    const auto partial = partialPath(final);
    FileDownload::fetch(from, partial, file.bytes, configuration_, std::nullopt, std::nullopt,
                        state_.callbacks([this](bool force) { emit(force); }), verify, stop, clock_);
    state_.settle(stop, [&] {
        std::error_code ignored;
        // Clears whatever holds the final name, such as a file of the wrong size or a folder,
        // which a file cannot be renamed onto. Errors are ignored here because the rename throws
        // if the way is still blocked.
        fs::remove_all(final, ignored);
        fs::rename(partial, final);
    });
}

void OfflineWhisperModelManager::cancel() { state_.cancel(); }

void OfflineWhisperModelManager::pause() { state_.pause(); }

void OfflineWhisperModelManager::deleteModel() {
    state_.cancelAndRemove(std::nullopt, [this] {
        std::error_code ignored;
        for (const auto& file : files_) {
            // Encoder files go with the two folder removals below, which also take the compiled
            // form that the list does not name.
            if (file.compiledMarker) continue;
            fs::remove(dir_ / file.name, ignored);
            fs::remove(partialPath(dir_ / file.name), ignored);
        }
        removeTreeQuietly(dir_ / OfflineWhisper::encoderCompiledName);
        removeTreeQuietly(dir_ / OfflineWhisper::encoderPackageName);
        // Removes the standard model's partial file even when the manager was given a list without
        // that model.
        fs::remove(partialPath(dir_ / OfflineWhisper::modelName), ignored);
    });
    // Count and error are cleared only after the cancellation and removal, and the forced report
    // then shows the emptied state.
    state_.clearCount();
    state_.clearError();
    emit(true);
}

std::ostream& operator<<(std::ostream& out, const OfflineWhisperFile& offlineWhisperFile) {
    return FieldPrinter(out)("name", offlineWhisperFile.name)("bytes", offlineWhisperFile.bytes)(
               "sha256", offlineWhisperFile.sha256)("compiledMarker", offlineWhisperFile.compiledMarker)
        .done();
}

std::ostream& operator<<(std::ostream& out, const OfflineWhisperStatus& offlineWhisperStatus) {
    return FieldPrinter(out)("installed", offlineWhisperStatus.installed)(
               "hasWhisper", offlineWhisperStatus.hasWhisper)("hasEncoder", offlineWhisperStatus.hasEncoder)(
               "downloading", offlineWhisperStatus.downloading)("phase", offlineWhisperStatus.phase)(
               "retryReason", offlineWhisperStatus.retryReason)("received", offlineWhisperStatus.received)(
               "total", offlineWhisperStatus.total)("sizeOnDisk", offlineWhisperStatus.sizeOnDisk)(
               "error", offlineWhisperStatus.error)
        .done();
}

}  // namespace tolvex
