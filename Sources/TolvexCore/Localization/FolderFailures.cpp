/*
 * Words the error code of an unusable folder in the interface language, and sets that reason into
 * the sentence about the sessions folder.
 */
#include "Localization/FolderFailures.hpp"

namespace tolvex::FolderFailures {

std::string reason(const std::error_code& problem, const Localizer& t) {
    if (problem == std::errc::not_a_directory) return t("folder.reason.notFolder");
    if (problem == std::errc::too_many_symbolic_link_levels) return t("folder.reason.loop");
    if (problem == std::errc::no_such_file_or_directory) return t("folder.reason.nowhere");
    // Systems report a refusal as either code, so both get one text.
    if (problem == std::errc::permission_denied || problem == std::errc::operation_not_permitted)
        return t("folder.reason.notAllowed");
    if (problem == std::errc::read_only_file_system) return t("file.reason.readOnly");
    // Errors without a text here keep the system's wording.
    return problem.message();
}

std::string sessionsFolder(const std::error_code& problem, const Localizer& t) {
    return t("s.se.folderProblem", {{"reason", reason(problem, t)}});
}

}  // namespace tolvex::FolderFailures
