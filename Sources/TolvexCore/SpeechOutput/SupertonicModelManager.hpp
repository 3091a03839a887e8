#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ModelFiles/FileDownload.hpp"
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
    std::optional<std::string> error{};

    bool operator==(const SupertonicStatus&) const = default;
};

// The files of the local voice and its watermark model in one folder. Stand-in: it keeps its arguments, downloads
// nothing and answers that nothing is installed; a download reports at once the error "voice.notYet" (a UI text key).
class SupertonicModelManager {
public:
    using OnChange = std::function<void(const SupertonicStatus&)>;

    SupertonicModelManager(std::filesystem::path dir, HttpConfiguration configuration,
                           std::vector<SupertonicFile> files, OnChange onChange);
    virtual ~SupertonicModelManager() = default;
    SupertonicModelManager(const SupertonicModelManager&) = delete;
    SupertonicModelManager& operator=(const SupertonicModelManager&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    virtual SupertonicStatus status() const;
    virtual bool isInstalled() const;
    virtual bool onlyWatermarkMissing() const;
    // The watermark model, all that the cloud voice needs on this machine, is present.
    virtual bool markerInstalled() const;
    // Blocks until the download of every file (or only the watermark model) has ended.
    virtual void download(bool markerOnly);

private:
    const std::filesystem::path dir_;
    const HttpConfiguration configuration_;
    const std::vector<SupertonicFile> files_;
    const OnChange onChange_;
};

}  // namespace tolvex
