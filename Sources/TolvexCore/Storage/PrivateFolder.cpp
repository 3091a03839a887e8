/*
 * Makes each missing level of a path itself, from the top down, so that every new folder gets mode
 * 0700, and then checks that the whole path is a folder.
 */
#include "Storage/PrivateFolder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace tolvex {

void createPrivateFolder(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& component : folder) {
        partial /= component;
        if (::mkdir(partial.c_str(), 0700) == 0) continue;
        const int error = errno;
        std::error_code ignored;
        // EEXIST is also the answer for a plain file in the way; the next mkdir or the final check
        // then throws.
        if (error == EEXIST || std::filesystem::is_directory(partial, ignored)) continue;
        throw std::filesystem::filesystem_error("cannot create folder", partial,
                                                std::error_code(error, std::generic_category()));
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw std::filesystem::filesystem_error("not a folder", folder,
                                                error ? error : std::make_error_code(std::errc::not_a_directory));
    }
}

}  // namespace tolvex
