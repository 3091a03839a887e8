/*
 * Reads the notices for a language and prepares them for display in one blocking step, giving
 * nothing when there is no folder or no document.
 */
#include "SettingsSection/NoticesLoad.hpp"

#include "Notices/Licenses.hpp"

namespace tolvex {

std::optional<LoadedNotices> LoadedNotices::load(const std::optional<std::filesystem::path>& folder,
                                                 const std::optional<std::string>& language) {
    if (!folder) return std::nullopt;
    std::optional<std::string> text = Licenses::document(*folder, language);
    if (!text) return std::nullopt;
    // Reads the string through a view, so it has to run before the move below empties it.
    LicenseDocumentView::Prepared prepared = LicenseDocumentView::prepare(*text);
    return LoadedNotices{.text = std::move(*text), .prepared = std::move(prepared)};
}

}  // namespace tolvex
