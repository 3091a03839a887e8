#include "support/SmallDisk.hpp"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tolvex::test {

namespace {

constexpr const char* fillerName = ".filler";

}  // namespace

SmallDisk::SmallDisk(std::filesystem::path folder, std::size_t bytes) : folder_(std::move(folder)) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    options_ = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options_.c_str()) == 0) {
        mounted_ = true;
        return;
    }
    failure_ = "a tmpfs cannot be mounted here (" + std::string(std::strerror(errno)) +
               "): the test needs root or CAP_SYS_ADMIN";
}

SmallDisk::~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallDisk::fill() {
    const int fd = ::open((folder_ / fillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return errno == ENOSPC;
    const std::vector<char> page(4096, 'x');
    bool full = false;
    // The disk is bounded, and so is this loop: every pass takes room or ends it.
    while (true) {
        const ssize_t written = ::write(fd, page.data(), page.size());
        if (written > 0) continue;
        if (written < 0 && errno == EINTR) continue;
        full = written < 0 && errno == ENOSPC;
        break;
    }
    ::close(fd);
    return full;
}

bool SmallDisk::readOnly(bool on) {
    if (!mounted_) return false;
    const unsigned long flags =
        MS_REMOUNT | MS_NOSUID | MS_NODEV | MS_NOEXEC | (on ? static_cast<unsigned long>(MS_RDONLY) : 0UL);
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
}

void SmallDisk::free() {
    std::error_code ignored;
    std::filesystem::remove(folder_ / fillerName, ignored);
}

}  // namespace tolvex::test
