/*
 * Picks the localized wait text for a download phase; a retry reason is translated first, then
 * inserted into the retry sentence.
 */
#include "ModelFiles/DownloadWaitText.hpp"

#include "Localization/Localizer.hpp"

namespace tolvex::DownloadWaitText {

std::optional<std::string> of(const Localizer& t, const std::optional<DownloadPhase>& phase,
                              const std::optional<RetryReason>& reason, bool fromMirror) {
    // An empty phase compares unequal to any value, so it ends as none below.
    if (phase == DownloadPhase::connecting) return t(fromMirror ? "download.mirror" : "download.connecting");
    if (phase != DownloadPhase::retrying) return std::nullopt;
    const RetryReason told = reason.value_or(RetryReason{RetryReasons::other});
    return t("download.retrying", {{"reason", t(told.key, told.params)}});
}

}  // namespace tolvex::DownloadWaitText
