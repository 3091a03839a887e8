#include "Data/PrivateFiles.hpp"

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
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] auto ignored = ::write(fd, bytes.data(), bytes.size());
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

bool moveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point when) {
    const std::filesystem::path aside = asideName(file, when);
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
        ::chmod(aside.c_str(), 0600);
        return true;
    }
    return errno == ENOENT;
}

}  // namespace tolvex
