#pragma once

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <optional>

#include "Localization/ModelError.hpp"
#include "ModelFiles/FileDownload.hpp"

namespace tolvex {

// Why a model download ended without its file, kept for the words its row shows and the way on it offers: the kind
// of failure as a retry names it (RetryReasons, with the server's {status}), and for a disk without room the bytes
// the download still needs and those free, when they were measured.
struct DownloadFailure {
    RetryReason reason{RetryReasons::other};
    std::optional<std::int64_t> needed{};
    std::optional<std::int64_t> available{};

    friend bool operator==(const DownloadFailure&, const DownloadFailure&) = default;

    // "err.diskFull" measured before a download begins: the bytes it needs and those free on its folder's file
    // system.
    class NoRoom : public ModelError {
    public:
        NoRoom(std::int64_t needed, std::int64_t available)
            : ModelError(ModelError::keyed("err.diskFull")), needed_(needed), available_(available) {}

        std::int64_t needed() const { return needed_; }
        std::int64_t available() const { return available_; }

    private:
        std::int64_t needed_;
        std::int64_t available_;
    };

    // What `failure` says of the download: none for a cancellation, which is no failure. Rethrows anything that is
    // not a std::exception.
    static std::optional<DownloadFailure> of(std::exception_ptr failure);
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const DownloadFailure& downloadFailure);

}  // namespace tolvex
