#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "SettingsSection/LicenseDocumentView.hpp"

namespace tolvex {

// The notices of a folder composed for an interface language, with what the document view shows of them.
struct LoadedNotices {
    std::string text;
    LicenseDocumentView::Prepared prepared;

    // Reads and prepares them; none without a folder or an index that reads and decodes. Blocks: run on a worker.
    static std::optional<LoadedNotices> load(const std::optional<std::filesystem::path>& folder,
                                             const std::optional<std::string>& language);
};

}  // namespace tolvex
