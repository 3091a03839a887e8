#include "Files/PrivateFiles.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>

namespace tolvex {

void createPrivateFolder(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& component : folder) {
        partial /= component;
        if (::mkdir(partial.c_str(), 0700) == 0) continue;
        const int error = errno;
        std::error_code ignored;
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

void appendPrivately(const std::filesystem::path& file, std::string_view bytes) {
    try {
        createPrivateFolder(file.parent_path());
    } catch (const std::filesystem::filesystem_error&) {
        return;
    }
    // Non-blocking, so that a FIFO in the file's place opens at once (or fails) instead of waiting for a reader.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) return;
    // Only a regular file is written: a FIFO, a socket or a device could hold the writer or take the bytes elsewhere.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        [[maybe_unused]] auto ignored = ::write(fd, bytes.data(), bytes.size());
    }
    ::close(fd);
}

std::filesystem::path asideName(const std::filesystem::path& file, std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%SZ", &utc);
    std::filesystem::path aside = file;
    aside += std::string(".bad-") + stamp;
    return aside;
}

namespace {

// Renames without ever replacing `to`; where the file system cannot rename that way, a hard link that fails on an
// existing name, then the old name removed. Leaves errno set on failure.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Acts on the name itself, never through a symbolic link: a link moved aside leaves what it points to as it was.
// A folder keeps its search right, so that what it holds can still be opened; a FIFO, socket or device is left alone.
void makeOwnerOnly(const std::filesystem::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) return;
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return;
    // Refused should a link have taken the name meanwhile.
    ::fchmodat(AT_FDCWD, file.c_str(), S_ISDIR(status.st_mode) ? 0700 : 0600, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

bool moveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point when,
               std::filesystem::path* movedTo) {
    // A second damaged file within the same second gets "-2", "-3", … rather than replacing the first.
    constexpr int attempts = 100;
    for (int n = 1; n <= attempts; ++n) {
        std::filesystem::path aside = asideName(file, when);
        if (n > 1) aside += "-" + std::to_string(n);
        if (renameWithoutReplacing(file, aside)) {
            makeOwnerOnly(aside);
            if (movedTo) *movedTo = aside;
            return true;
        }
        if (errno != EEXIST) return errno == ENOENT;
    }
    return false;
}

}  // namespace tolvex
