#include "Files/FolderProblem.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex {

std::error_code folderProblem(const std::filesystem::path& folder) {
    const auto failed = [] { return std::error_code(errno, std::generic_category()); };
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return errno == ENOENT ? std::error_code() : failed();
    // A link is followed, as to a data folder moved to another disk; where it leads must be a folder.
    if (S_ISLNK(status.st_mode) && ::stat(folder.c_str(), &status) != 0) return failed();
    if (!S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    if (::faccessat(AT_FDCWD, folder.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) != 0) return failed();
    return {};
}

}  // namespace tolvex
