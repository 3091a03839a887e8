/*
 * Keeps the two recognition files in one folder in step with the entries read from the shared
 * data. A download claims the DownloadState, checks free space, fetches what is absent into
 * partial files, verifies them and then settles them under their final names. Progress and errors
 * collect in that state, and status() combines its snapshot with file sizes read from disk at that
 * moment. The owner's callback gets such a status through emit(), which the throttle can hold
 * back.
 */
#include "Recognition/WhisperModelManager.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Localization/ModelError.hpp"
#include "ModelFiles/FileDownload.hpp"
#include "ModelFiles/PausedDownload.hpp"
#include "Net/UrlParts.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The member `key` of `object`; null when `object` is not an object or has no such member.
const json& member(const json& object, const char* key) {
    // One static null is returned by reference for every miss, so lookups can be chained through
    // absent levels without checks or dangling references.
    static const json missing;
    if (!object.is_object()) return missing;
    const auto found = object.find(key);
    return found == object.end() ? missing : *found;
}

// Each value is type-checked before it is read, because get() throws on a mismatch. A size given
// as text therefore becomes 0, which later means that no size check is made.
WhisperFile entryOf(const SharedData& shared, const char* key) {
    const auto& object = member(member(member(shared.root(), "dictation"), "WHISPER_FILES"), key);
    const auto& name = member(object, "name");
    const auto& url = member(object, "url");
    const auto& size = member(object, "size");
    const auto& digest = member(object, "sha256");
    return {
        .name = name.is_string() ? name.get<std::string>() : "",
        .url = url.is_string() ? url.get<std::string>() : "",
        .size = size.is_number() ? size.get<std::int64_t>() : 0,
        .sha256 = digest.is_string() ? std::optional(digest.get<std::string>()) : std::nullopt,
    };
}

// The check of a finished partial file: the catalogue size when there is one, then the digest when there is one.
void verifyFile(const WhisperFile& file, const fs::path& partial, std::stop_token stop) {
    // The size comes first because it is cheap, while the digest has to read the whole file. The
    // digest comparison is exact, so the catalogue must use the same letter case as sha256()
    // returns.
    const auto size = fileSizeOrZero(partial);
    if (file.size >= 1 && size != file.size) {
        throw ModelError::keyed("err.downloadPartial",
                                {{"got", std::to_string(size)}, {"size", std::to_string(file.size)}});
    }
    if (file.sha256 && sha256(partial, stop) != *file.sha256)
        throw ModelError::keyed("err.checksum", {{"file", file.name}});
}

}  // namespace

// An absent callback is replaced by one that does nothing, so emit() can call it unconditionally.
// The throttle is built from clock_ in its member initialiser, so clock_ must stay declared before
// it.
WhisperModelManager::WhisperModelManager(const SharedData& shared, fs::path dir, OnChange onChange,
                                         HttpConfiguration configuration, ModelMirror& mirrors, Clock& clock)
    : dir_(std::move(dir)),
      model_(entryOf(shared, "model")),
      vad_(entryOf(shared, "vad")),
      onChange_(onChange ? std::move(onChange) : OnChange([](const WhisperModelStatus&) {})),
      configuration_(configuration),
      mirrors_(mirrors),
      clock_(clock) {}

std::string WhisperModelManager::modelPath() const { return (dir_ / model_.name).string(); }

std::string WhisperModelManager::vadPath() const { return (dir_ / vad_.name).string(); }

bool WhisperModelManager::isInstalled() const {
    return fileSizeOrZero(modelPath()) > 0 && fileSizeOrZero(vadPath()) > 0;
}

// Stricter than isInstalled() when the catalogue has a size: with 10 bytes expected, a 4-byte file
// counts as present there but not here.
bool WhisperModelManager::vadInstalled() const {
    const auto size = fileSizeOrZero(vadPath());
    return vad_.size == 0 ? size > 0 : size == vad_.size;
}

WhisperModelStatus WhisperModelManager::status() const {
    // One snapshot supplies every download field, so they agree with each other even if a download
    // moves on meanwhile. With catalogue sizes of 90 and 10 and a running download that wants 10,
    // the total is 10; once idle it is 100.
    const auto download = state_.snapshot();
    const bool downloading = download.running.has_value();
    return {
        .installed = isInstalled(),
        .downloading = downloading,
        .phase = download.phase,
        .retryReason = download.retryReason,
        .received = download.received,
        .total = downloading && download.wanted >= 1 ? download.wanted : model_.size + vad_.size,
        .sizeOnDisk = fileSizeOrZero(modelPath()) + fileSizeOrZero(vadPath()),
        .paused = downloading ? std::nullopt : PausedDownload::left(files()),
        .error = download.error,
        .failure = download.failure,
        .fromMirror = download.fromMirror,
    };
}

// The status is built only after the throttle has agreed, which spares the disk lookups for
// reports that are dropped.
void WhisperModelManager::emit(bool force) {
    if (throttle_.admits(force)) onChange_(status());
}

void WhisperModelManager::download(bool vadOnly) {
    // An empty result means that another download holds the state, and nothing may be reported or
    // ended on its behalf.
    const auto stop = state_.begin(vadOnly ? "vad" : "all", vadOnly ? vad_.size : model_.size + vad_.size);
    if (!stop) return;
    emit(true);
    // Runs on the caller's thread; only cancel() and deleteModel() stop it.
    runDownload(vadOnly, *stop);
    // runDownload() turns its exceptions into stored errors, so this line is reached after a
    // failure too. Ending before the last report lets that report describe the finished download.
    state_.end();
    emit(true);
}

void WhisperModelManager::runDownload(bool vadOnly, std::stop_token stop) {
    try {
        fs::create_directories(dir_);
        // The voice-activity file goes first. An exception from either file leaves the loop, so a
        // failure there means the model is not tried.
        std::vector<const WhisperFile*> files{&vad_};
        if (!vadOnly) files.push_back(&model_);
        // With sizes 10 and 90 and 10 and 30 bytes on disk, 0 + 60 = 60 bytes are still needed.
        // The floor of 0 keeps an oversized file from offsetting the other one, and a file of
        // unknown size adds nothing.
        std::int64_t missing = 0;
        for (const auto* file : files)
            missing += std::max<std::int64_t>(0, file->size - bytesOnDisk(dir_ / file->name));
        requireFreeSpace(dir_, missing);
        for (const auto* file : files) {
            // A file already whole is added to the count, so progress covers it as well. Without a
            // catalogue size this test cannot pass, and the file is fetched again.
            if (file->size >= 1 && fileSizeOrZero(dir_ / file->name) == file->size) {
                state_.add(file->size);
                continue;
            }
            if (!UrlParts::isWebAddress(file->url)) continue;
            fetch(*file, stop);
        }
        removeRetired();
    } catch (...) {
        state_.fail(std::current_exception());
    }
}

void WhisperModelManager::fetch(const WhisperFile& file, std::stop_token stop) {
    const auto final = dir_ / file.name;
    const auto partial = partialPath(final);
    // The check is handed to the download and runs against the partial file, before settleFile()
    // deals with the final path. It holds the entry by reference, which is valid because the
    // entries are members of this manager.
    const auto verify = [&file, stop](const fs::path& downloaded) { verifyFile(file, downloaded, stop); };
    const auto size = file.size >= 1 ? std::optional(file.size) : std::nullopt;
    FileDownload::fetch(mirrors_.sources(file.url, clock_.date()), partial, size, configuration_, std::nullopt,
                        mirrors_.address(file.url, ModelMirror::mirrorBase()),
                        state_.callbacks([this](bool force) { emit(force); }), verify, stop, clock_, mirrors_);
    state_.settleFile(stop, partial, final);
}

void WhisperModelManager::cancel() { state_.cancel(); }

void WhisperModelManager::pause() { state_.pause(); }

void WhisperModelManager::deleteModel() {
    // The removal is passed in as a callback so that the state can order it against a running
    // download. The count and error are cleared before the report, which then shows neither.
    state_.cancelAndRemove(std::nullopt, [this] { removeTreeQuietly(dir_); });
    state_.clearCount();
    state_.clearError();
    emit(true);
}

std::vector<fs::path> WhisperModelManager::files() const { return {dir_ / model_.name, dir_ / vad_.name}; }

std::vector<fs::path> WhisperModelManager::partialFiles() const { return PausedDownload::partials(files()); }

void WhisperModelManager::removePaused() {
    if (state_.removeWhileIdle([this] { PausedDownload::remove(files()); })) emit(true);
}

std::vector<std::string> WhisperModelManager::removeRetired() {
    std::vector<std::string> removed;
    // Older models stay until both current files are there, so an unfinished switch to a new model
    // does not delete the previous one.
    if (!isInstalled()) return removed;
    std::error_code error;
    for (fs::directory_iterator entry(dir_, error), end; !error && entry != end; entry.increment(error)) {
        const auto name = entry->path().filename().string();
        if (name.starts_with("ggml-") && name.ends_with(".bin") && name != model_.name && name != vad_.name)
            removed.push_back(name);
    }
    // Names are gathered first and deleted afterwards, so the folder does not change while it is
    // being iterated. If the model is "ggml-b.bin", then "ggml-a.bin" goes while "notes.bin"
    // stays.
    for (const auto& name : removed) {
        std::error_code ignored;
        fs::remove(dir_ / name, ignored);
    }
    std::ranges::sort(removed);
    return removed;
}

std::ostream& operator<<(std::ostream& out, const WhisperFile& whisperFile) {
    return FieldPrinter(out)("name", whisperFile.name)("url", whisperFile.url)("size", whisperFile.size)(
               "sha256", whisperFile.sha256)
        .done();
}

// Equality is defaulted and takes in new fields by itself, but this list is written by hand. A
// field left out here would let two unequal statuses print alike.
std::ostream& operator<<(std::ostream& out, const WhisperModelStatus& whisperModelStatus) {
    return FieldPrinter(out)("installed", whisperModelStatus.installed)("downloading", whisperModelStatus.downloading)(
               "phase", whisperModelStatus.phase)("retryReason", whisperModelStatus.retryReason)(
               "received", whisperModelStatus.received)("total", whisperModelStatus.total)(
               "sizeOnDisk", whisperModelStatus.sizeOnDisk)("paused", whisperModelStatus.paused)(
               "error", whisperModelStatus.error)("failure", whisperModelStatus.failure)("fromMirror",
                                                                                         whisperModelStatus.fromMirror)
        .done();
}

}  // namespace tolvex
