#include "Files/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace tolvex {

namespace {

[[noreturn]] void fail(int error, const std::filesystem::path& path, const std::string& step) {
    throw std::system_error(error, std::generic_category(), "cannot write " + path.string() + " (" + step + ")");
}

// An open temporary file beside the target; removed unless released after the rename.
class TemporaryFile {
public:
    TemporaryFile(const std::filesystem::path& target, mode_t createMode) : target_(target) {
        std::random_device random;
        std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, ".%08x%08x.tmp", random(), random());
            path_ = folder / ("." + target.filename().string() + suffix);
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
            if (fd_ >= 0) return;
            if (errno != EEXIST) fail(errno, target, "create temporary file");
        }
        fail(EEXIST, target, "create temporary file");
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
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
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail(errno, target_, "close");
    }

    void renameOverTarget() {
        if (::rename(path_.c_str(), target_.c_str()) != 0) fail(errno, target_, "rename");
        released_ = true;
    }

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    int fd_ = -1;
    bool released_ = false;
};

// Makes the rename durable. File systems that cannot sync a folder answer EINVAL; that is no failure.
void syncFolder(const std::filesystem::path& target) {
    std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(errno, target, "open folder to sync");
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL) fail(error, target, "sync folder");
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

}  // namespace tolvex
