/*
 * Turns the exception that ended a download into the reason its row shows, by rethrowing it and
 * letting the handlers sort it by type. Errors without a more specific reason become
 * RetryReasons::other, the default of an empty DownloadFailure.
 */
#include "ModelFiles/DownloadFailure.hpp"

#include <filesystem>
#include <ostream>

#include "Concurrency/Errors.hpp"
#include "Localization/FileFailures.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

std::optional<DownloadFailure> DownloadFailure::of(std::exception_ptr failure) {
    try {
        // `failure` must hold an exception; rethrowing a null pointer is undefined.
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        return std::nullopt;
    } catch (const DownloadFailure::NoRoom& error) {
        // NoRoom is a ModelError, so its handler must stand before that one, or the measured byte
        // counts would be lost.
        return DownloadFailure{{RetryReasons::diskFull}, error.needed(), error.available()};
    } catch (const FileDownload::Failed& error) {
        return DownloadFailure{error.reason()};
    } catch (const ModelError& error) {
        // The managers' own checks of a finished file, and the room asked before a download.
        if (error.key() == "err.checksum") return DownloadFailure{{RetryReasons::checksum}};
        // The same key without measurements: both byte counts stay empty.
        if (error.key() == "err.diskFull") return DownloadFailure{{RetryReasons::diskFull}};
        return DownloadFailure{};
    } catch (const std::filesystem::filesystem_error& error) {
        if (FileFailures::isDiskFull(error.code())) return DownloadFailure{{RetryReasons::diskFull}};
        return DownloadFailure{};
    } catch (const std::exception&) {
        return DownloadFailure{};
    }
}

std::ostream& operator<<(std::ostream& out, const DownloadFailure& downloadFailure) {
    return FieldPrinter(out)("reason", downloadFailure.reason)("needed", downloadFailure.needed)(
               "available", downloadFailure.available)
        .done();
}

}  // namespace tolvex
