#include "Localization/FileFailures.hpp"

#include <cerrno>

#include "Localization/ModelError.hpp"

namespace tolvex::FileFailures {

bool isDiskFull(const std::error_code& code) {
    // The standard names no condition for a used-up quota: its errno value is compared as it stands.
    const bool errnoValue = code.category() == std::generic_category() || code.category() == std::system_category();
    return code == std::errc::no_space_on_device || (errnoValue && code.value() == EDQUOT);
}

std::optional<std::string> named(const std::error_code& code, const Localizer& t) {
    if (isDiskFull(code)) return t("file.reason.diskFull");
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted)
        return t("file.reason.notAllowed");
    if (code == std::errc::read_only_file_system) return t("file.reason.readOnly");
    return std::nullopt;
}

std::string reason(const std::exception_ptr& failure, const Localizer& t) {
    try {
        std::rethrow_exception(failure);
    } catch (const ModelError& error) {
        return error.message();
    } catch (const std::system_error& error) {
        // The error's own description names the file and repeats the system's words.
        return named(error.code(), t).value_or(error.code().message());
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace tolvex::FileFailures
