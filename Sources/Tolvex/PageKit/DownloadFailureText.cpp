#include "PageKit/DownloadFailureText.hpp"

#include "Kit/Base/KitContext.hpp"
#include "PageKit/DataSize.hpp"

namespace tolvex::DownloadFailureText {

namespace {

// A host that is not found, a refused or a missing connection: to the user each means that the model server cannot
// be reached from here, whoever is at fault.
bool unreachable(const RetryReason& reason) {
    return reason.key == RetryReasons::offline || reason.key == RetryReasons::hostNotFound ||
           reason.key == RetryReasons::refused;
}

}  // namespace

std::string of(const KitContext& ui, const DownloadFailure& failure) {
    const auto& t = ui.t();
    const auto& key = failure.reason.key;
    if (unreachable(failure.reason)) return t("download.failed.offline");
    if (key == RetryReasons::http) return t("download.failed.http", failure.reason.params);
    if (key == RetryReasons::checksum) return t("download.failed.damaged");
    if (key == RetryReasons::diskFull) {
        if (!failure.needed || !failure.available) return t("download.failed.diskFull");
        return t("download.failed.noRoom",
                 {{"needed", dataSize(ui, *failure.needed)}, {"free", dataSize(ui, *failure.available)}});
    }
    return t("download.failed.other");
}

bool retries(const DownloadFailure& failure) {
    return failure.reason.key != RetryReasons::checksum && failure.reason.key != RetryReasons::diskFull;
}

}  // namespace tolvex::DownloadFailureText
