#include "Files/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace tolvex {

namespace {

[[noreturn]] void fail(int error, const std::filesystem::path& path, const std::string& step) {
    throw std::system_error(error, std::generic_category(), "cannot write " + path.string() + " (" + step + ")");
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : ".";
}

// A temporary file is named ".<target>.<pid>.<16 hex digits>.locked.tmp", and its writer holds an exclusive lock
// (flock) on it from just after it is made until it is renamed: the lock, which the kernel drops when the writer dies
// however it dies, tells a file a killed writer left behind from one a live writer is still filling, also when the
// writer's process id has since been given to another process. Files named ".<target>.<pid>.<16 hex digits>.tmp", by
// writers that held no lock, are judged by their process id alone.
struct TemporaryName {
    std::string target;
    pid_t pid = 0;
    bool locked = false;  // of the form whose writer holds a lock

    static std::optional<TemporaryName> parse(std::string_view name) {
        constexpr std::string_view end = ".tmp";
        constexpr std::string_view lockedEnd = ".locked";
        constexpr std::size_t randomDigits = 16;
        if (name.size() < 2 || name.front() != '.' || !name.ends_with(end)) return std::nullopt;
        name = name.substr(1, name.size() - 1 - end.size());
        const bool locked = name.ends_with(lockedEnd);
        if (locked) name.remove_suffix(lockedEnd.size());
        const std::size_t randomDot = name.rfind('.');
        if (randomDot == std::string_view::npos || name.size() - randomDot - 1 != randomDigits) return std::nullopt;
        if (name.find_first_not_of("0123456789abcdef", randomDot + 1) != std::string_view::npos) return std::nullopt;
        const std::size_t pidDot = name.rfind('.', randomDot - 1);
        if (pidDot == std::string_view::npos || pidDot == 0) return std::nullopt;
        TemporaryName parsed{std::string(name.substr(0, pidDot)), 0, locked};
        const auto digits = name.substr(pidDot + 1, randomDot - pidDot - 1);
        const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed.pid);
        if (error != std::errc() || rest != digits.data() + digits.size() || parsed.pid <= 0) return std::nullopt;
        return parsed;
    }

    // Whether its writer's process is gone; a process that cannot be signalled still lives.
    bool writerGone() const { return ::kill(pid, 0) != 0 && errno == ESRCH; }
};

// An open temporary file beside the target; removed unless released after the rename.
class TemporaryFile {
public:
    TemporaryFile(const std::filesystem::path& target, mode_t createMode) : target_(target) {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[56];
            std::snprintf(suffix, sizeof suffix, ".%ld.%08x%08x.locked.tmp", static_cast<long>(::getpid()), random(),
                          random());
            path_ = folderOf(target) / ("." + target.filename().string() + suffix);
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
            if (fd_ < 0 && errno != EEXIST) fail(errno, target, "create temporary file");
            if (fd_ >= 0 && lock()) return;
        }
        fail(EEXIST, target, "create temporary file");
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (lockHolder_ >= 0) ::close(lockHolder_);
        if (!released_) ::unlink(path_.c_str());
    }

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) fail(written < 0 ? errno : EIO, target_, "write");
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    void setMode(mode_t mode) {
        if (::fchmod(fd_, mode) != 0) fail(errno, target_, "set mode");
    }

    void syncAndClose() {
        if (::fsync(fd_) != 0) fail(errno, target_, "sync");
        // The lock stays with a second descriptor until the rename, so that no sweep takes the file meanwhile.
        lockHolder_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (lockHolder_ < 0) fail(errno, target_, "keep the lock");
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail(errno, target_, "close");
    }

    void renameOverTarget() {
        if (::rename(path_.c_str(), target_.c_str()) != 0) fail(errno, target_, "rename");
        released_ = true;
        ::close(std::exchange(lockHolder_, -1));
    }

private:
    // Locks the new file against the sweep. A sweep may have taken the file in the moment before, seen it unlocked
    // and removed it: then the name is given up (false) and another one tried. Where the file system has no locks the
    // file is written unlocked, and the sweep, which cannot lock it either, judges it by the process id.
    bool lock() {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            struct stat status {};
            if (::fstat(fd_, &status) == 0 && status.st_nlink > 0) return true;
        } else if (errno != EWOULDBLOCK) {
            return true;
        }
        ::close(fd_);
        fd_ = -1;
        return false;
    }

    std::filesystem::path target_;
    std::filesystem::path path_;
    int fd_ = -1;
    int lockHolder_ = -1;  // from the sync to the rename
    bool released_ = false;
};

// Makes the rename durable. File systems that cannot sync a folder answer EINVAL; that is no failure.
void syncFolder(const std::filesystem::path& target) {
    int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(errno, target, "open folder to sync");
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL) fail(error, target, "sync folder");
}

// Removes a temporary file whose writer holds no lock on it, with the lock taken meanwhile, so that a writer that has
// just made it sees it gone (TemporaryFile::lock). Opened without waiting and only when it is a regular file; what
// cannot be opened or locked is judged by its writer's process id.
void removeUnlocked(const std::filesystem::path& file, const TemporaryName& name) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        struct stat status {};
        if (errno == EACCES && name.writerGone() && ::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            ::unlink(file.c_str());
        return;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && name.writerGone())) &&
        ::lstat(file.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(file.c_str());
    ::close(fd);
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode) {
    // With a mode the file starts owner-only, so it never exists with wider permissions than asked.
    TemporaryFile file(path, mode ? 0600 : 0666);
    file.write(bytes);
    if (mode) file.setMode(*mode);
    file.syncAndClose();
    file.renameOverTarget();
    syncFolder(path);
}

void removeLeftoverTemporaries(const std::filesystem::path& folder, std::optional<std::string_view> target) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto name = TemporaryName::parse(it->path().filename().string());
        if (!name || (target && name->target != *target)) continue;
        if (name->locked) {
            removeUnlocked(it->path(), *name);
        } else if (name->writerGone()) {
            std::error_code ignored;
            if (it->symlink_status(ignored).type() == std::filesystem::file_type::regular)
                std::filesystem::remove(it->path(), ignored);
        }
    }
}

}  // namespace tolvex
