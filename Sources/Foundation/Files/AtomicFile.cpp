#include "Files/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace tolvex {

namespace {

[[noreturn]] void fail(int error, const std::filesystem::path& path, const std::string& step) {
    throw std::system_error(error, std::generic_category(), "cannot write " + path.string() + " (" + step + ")");
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : ".";
}

// A temporary file is named ".<target>.<pid>.<16 hex digits>.tmp": the writer's process id tells a file a killed
// writer left behind from one a live writer is still filling.
struct TemporaryName {
    std::string target;
    pid_t pid = 0;

    static std::optional<TemporaryName> parse(std::string_view name) {
        constexpr std::string_view end = ".tmp";
        constexpr std::size_t randomDigits = 16;
        if (name.size() < 2 || name.front() != '.' || !name.ends_with(end)) return std::nullopt;
        name = name.substr(1, name.size() - 1 - end.size());
        const std::size_t randomDot = name.rfind('.');
        if (randomDot == std::string_view::npos || name.size() - randomDot - 1 != randomDigits) return std::nullopt;
        if (name.find_first_not_of("0123456789abcdef", randomDot + 1) != std::string_view::npos) return std::nullopt;
        const std::size_t pidDot = name.rfind('.', randomDot - 1);
        if (pidDot == std::string_view::npos || pidDot == 0) return std::nullopt;
        TemporaryName parsed{std::string(name.substr(0, pidDot)), 0};
        const auto digits = name.substr(pidDot + 1, randomDot - pidDot - 1);
        const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed.pid);
        if (error != std::errc() || rest != digits.data() + digits.size() || parsed.pid <= 0) return std::nullopt;
        return parsed;
    }

    // Whether its writer is gone; a process that cannot be signalled still lives.
    bool abandoned() const { return ::kill(pid, 0) != 0 && errno == ESRCH; }
};

// An open temporary file beside the target; removed unless released after the rename.
class TemporaryFile {
public:
    TemporaryFile(const std::filesystem::path& target, mode_t createMode) : target_(target) {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[48];
            std::snprintf(suffix, sizeof suffix, ".%ld.%08x%08x.tmp", static_cast<long>(::getpid()), random(),
                          random());
            path_ = folderOf(target) / ("." + target.filename().string() + suffix);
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
    int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

void removeLeftoverTemporaries(const std::filesystem::path& folder, std::optional<std::string_view> target) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto name = TemporaryName::parse(it->path().filename().string());
        if (!name || (target && name->target != *target) || !name->abandoned()) continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == std::filesystem::file_type::regular)
            std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace tolvex
