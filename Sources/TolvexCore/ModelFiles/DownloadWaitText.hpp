#pragma once

#include <optional>
#include <string>

#include "ModelFiles/FileDownload.hpp"

namespace tolvex {

class Localizer;

// What a running download says while no bytes come: that it connects ("download.mirror" once it asks the mirror),
// or why it tries again ("download.retrying" with the reason, "download.reason.other" when none is told). None while
// it receives or when no phase is known.
namespace DownloadWaitText {

std::optional<std::string> of(const Localizer& t, const std::optional<DownloadPhase>& phase,
                              const std::optional<RetryReason>& reason, bool fromMirror = false);

}  // namespace DownloadWaitText

}  // namespace tolvex
