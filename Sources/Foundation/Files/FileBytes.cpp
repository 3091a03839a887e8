#include "Files/FileBytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tolvex {

int openRegularFile(const std::filesystem::path& file) {
    // Non-blocking, so that a FIFO in the file's place opens at once instead of waiting for a writer; a regular
    // file reads the same either way.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    // Only a regular file is read: a FIFO, a socket or a device would block or never end, and a folder has no bytes.
    struct stat status {};
    int error = 0;
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    if (error == 0) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

std::string readFileBytes(const std::filesystem::path& file) {
    auto fail = [&file](int error) {
        return std::system_error(error, std::generic_category(), "cannot read " + file.string());
    };
    const int fd = openRegularFile(file);
    if (fd < 0) throw fail(errno);
    auto closeAndFail = [&](int error) {
        ::close(fd);
        return fail(error);
    };
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw closeAndFail(errno);
        if (count == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::size_t limit) {
    const int fd = openRegularFile(file);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    bool failed = false;
    // One byte past the limit is enough to tell a file that is too long.
    while (bytes.size() <= limit) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            failed = count < 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    if (failed || bytes.size() > limit) return std::nullopt;
    return bytes;
}

}  // namespace tolvex
