#include "SpeechOutput/SupertonicModelManager.hpp"

#include <algorithm>
#include <numeric>
#include <ostream>
#include <utility>

#include "Localization/ModelError.hpp"
#include "ModelFiles/PausedDownload.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace fs = std::filesystem;

namespace {

bool isGenerator(const SupertonicFile& file) { return file.name == AudioSeal::generatorPath; }

// The check of a finished partial file: its listed size, then its digest.
void verifyFile(const SupertonicFile& file, const fs::path& partial, std::stop_token stop) {
    if (fileSizeOrZero(partial) != file.bytes || sha256(partial, stop) != file.sha256)
        throw ModelError::keyed("err.downloadDamaged", {{"file", file.name}});
}

bool isHidden(const fs::path& path) { return path.filename().string().starts_with("."); }

// The sizes of the regular files under `folder` whose names, and whose folders' names, do not start with ".".
std::int64_t visibleFilesSize(const fs::path& folder) {
    std::int64_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (isHidden(entry->path())) {
            if (entry->is_directory(error)) entry.disable_recursion_pending();
            continue;
        }
        if (entry->is_regular_file(error)) total += fileSizeOrZero(entry->path());
    }
    return total;
}

}  // namespace

SupertonicModelManager::SupertonicModelManager(fs::path dir, HttpConfiguration configuration,
                                               std::vector<SupertonicFile> files, OnChange onChange,
                                               std::string hubBase, ModelMirror& mirrors, Clock& clock)
    : dir_(std::move(dir)),
      configuration_(configuration),
      files_(std::move(files)),
      onChange_(onChange ? std::move(onChange) : OnChange([](const SupertonicStatus&) {})),
      hubBase_(std::move(hubBase)),
      mirrors_(mirrors),
      clock_(clock) {}

std::int64_t SupertonicModelManager::totalBytes() const {
    return std::accumulate(files_.begin(), files_.end(), std::int64_t{0},
                           [](std::int64_t total, const SupertonicFile& file) { return total + file.bytes; });
}

bool SupertonicModelManager::isPresent(const SupertonicFile& file) const {
    if (fileSizeOrZero(dir_ / file.name) == file.bytes) return true;
    std::error_code error;
    return file.compiledMarker && fs::exists(dir_ / *file.compiledMarker, error);
}

bool SupertonicModelManager::isInstalled() const {
    return std::ranges::all_of(files_, [this](const SupertonicFile& file) { return isPresent(file); });
}

bool SupertonicModelManager::markerInstalled() const {
    return std::ranges::all_of(files_,
                               [this](const SupertonicFile& file) { return !isGenerator(file) || isPresent(file); });
}

bool SupertonicModelManager::onlyWatermarkMissing() const {
    std::vector<const SupertonicFile*> missing;
    for (const auto& file : files_)
        if (!isPresent(file)) missing.push_back(&file);
    return missing.size() == 1 && isGenerator(*missing.front());
}

// With compiled markers the folder holds files the list does not name, so everything in it counts.
std::int64_t SupertonicModelManager::sizeOnDisk() const {
    if (std::ranges::any_of(files_, [](const SupertonicFile& file) { return file.compiledMarker.has_value(); }))
        return visibleFilesSize(dir_);
    std::int64_t total = 0;
    for (const auto& file : files_) total += fileSizeOrZero(dir_ / file.name);
    return total;
}

SupertonicStatus SupertonicModelManager::status() const {
    const auto download = state_.snapshot();
    const bool downloading = download.running.has_value();
    return {
        .installed = isInstalled(),
        .downloading = downloading,
        .phase = download.phase,
        .retryReason = download.retryReason,
        .received = downloading ? download.received : 0,
        .total = totalBytes(),
        .sizeOnDisk = sizeOnDisk(),
        .paused = downloading ? std::nullopt : PausedDownload::left(files()),
        .error = download.error,
        .failure = download.failure,
    };
}

void SupertonicModelManager::emit(bool force) {
    if (throttle_.admits(force)) onChange_(status());
}

void SupertonicModelManager::download(bool markerOnly) {
    const auto stop = state_.begin(markerOnly ? "marker" : "all");
    if (!stop) return;
    if (markerOnly ? markerInstalled() : isInstalled()) {
        state_.end();
        return;
    }
    emit(true);
    runDownload(markerOnly, *stop);
    state_.end();
    emit(true);
}

void SupertonicModelManager::runDownload(bool markerOnly, std::stop_token stop) {
    try {
        std::vector<const SupertonicFile*> wanted;
        std::int64_t missing = 0;
        for (const auto& file : files_) {
            if (markerOnly && !isGenerator(file)) continue;
            wanted.push_back(&file);
            missing += std::max<std::int64_t>(0, file.bytes - bytesOnDisk(dir_ / file.name));
        }
        fs::create_directories(dir_);
        requireFreeSpace(dir_, missing);
        for (const auto* file : wanted) {
            if (stop.stop_requested()) return;
            if (isPresent(*file)) {
                state_.add(file->bytes);
                emit(false);
                continue;
            }
            fetch(*file, stop);
        }
    } catch (...) {
        state_.fail(std::current_exception());
    }
}

void SupertonicModelManager::fetch(const SupertonicFile& file, std::stop_token stop) {
    const auto final = dir_ / file.name;
    const auto partial = partialPath(final);
    const auto hub = Supertonic::remoteURL(file, hubBase_);
    if (!hub) throw ModelError::keyed("err.invalidUrl");
    fs::create_directories(final.parent_path());

    const auto verify = [&file, stop](const fs::path& downloaded) { verifyFile(file, downloaded, stop); };
    FileDownload::fetch(mirrors_.sources(*hub, clock_.date()), partial, file.bytes, configuration_, std::nullopt,
                        mirrors_.address(*hub, ModelMirror::mirrorBase()),
                        state_.callbacks([this](bool force) { emit(force); }), verify, stop, clock_, mirrors_);
    state_.settleFile(stop, partial, final);
}

void SupertonicModelManager::cancel() { state_.cancel(); }

std::vector<fs::path> SupertonicModelManager::files() const {
    std::vector<fs::path> paths;
    for (const auto& file : files_) paths.push_back(dir_ / file.name);
    return paths;
}

std::vector<fs::path> SupertonicModelManager::partialFiles() const { return PausedDownload::partials(files()); }

void SupertonicModelManager::removePaused() {
    if (state_.removeWhileIdle([this] { PausedDownload::remove(files()); })) emit(true);
}

void SupertonicModelManager::deleteModel() {
    state_.cancelAndRemove(std::nullopt, [this] { removeTreeQuietly(dir_); });
    state_.clearError();
    emit(true);
}

std::ostream& operator<<(std::ostream& out, const SupertonicStatus& supertonicStatus) {
    return FieldPrinter(out)("installed", supertonicStatus.installed)("downloading", supertonicStatus.downloading)(
               "phase", supertonicStatus.phase)("retryReason", supertonicStatus.retryReason)(
               "received", supertonicStatus.received)("total", supertonicStatus.total)(
               "sizeOnDisk", supertonicStatus.sizeOnDisk)("paused", supertonicStatus.paused)(
               "error", supertonicStatus.error)("failure", supertonicStatus.failure)
        .done();
}

}  // namespace tolvex
