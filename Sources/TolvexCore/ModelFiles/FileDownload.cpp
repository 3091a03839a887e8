#include "ModelFiles/FileDownload.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <utility>

#include "App/DebugLog.hpp"
#include "Concurrency/Errors.hpp"
#include "Files/Crypto.hpp"
#include "Localization/FileFailures.hpp"
#include "ModelFiles/DownloadFailure.hpp"
#include "Net/UrlParts.hpp"

namespace tolvex {

namespace fs = std::filesystem;

namespace {

// An attempt that sees no progress for this long times out.
constexpr std::chrono::seconds attemptTimeout{60};
constexpr std::size_t digestPiece = std::size_t{4} << 20;

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

[[noreturn]] void throwFileError(const char* what, const fs::path& file) {
    throw fs::filesystem_error(what, file, std::error_code(errno, std::generic_category()));
}

FileDownload::Failed httpError(int status) {
    const auto code = std::to_string(status);
    return {ModelError::keyed("err.http", {{"status", code}}), {RetryReasons::http, {{"status", code}}}};
}

bool isRetryableStatus(int status) {
    return status == 408 || status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

std::string hostOrQuestionMark(const std::string& address) {
    const auto parts = UrlParts::parse(address);
    return parts && parts->host ? *parts->host : "?";
}

// A file descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The partial file opened for writing, owner only: at its end to resume it, or emptied to start again. A link at its
// place is never followed and anything but a regular file is refused, so the bytes go into this folder alone. A
// file that is no longer `offset` bytes long is no continuation: none (the caller starts again).
std::optional<Descriptor> openPartial(const fs::path& file, bool resume, std::int64_t offset) {
    const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (resume ? O_APPEND : O_CREAT | O_TRUNC);
    Descriptor descriptor(::open(file.c_str(), flags, S_IRUSR | S_IWUSR));
    if (descriptor.get() < 0) throwFileError("cannot open the partial file", file);
    struct stat info {};
    if (::fstat(descriptor.get(), &info) != 0) throwFileError("cannot read the partial file", file);
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        throwFileError("the partial file is not a regular file", file);
    }
    // A partial file left by an earlier version may be readable by others.
    if ((info.st_mode & 07777) != (S_IRUSR | S_IWUSR) && ::fchmod(descriptor.get(), S_IRUSR | S_IWUSR) != 0)
        throwFileError("cannot make the partial file private", file);
    if (resume && info.st_size != offset) return std::nullopt;
    return std::optional<Descriptor>(std::in_place, descriptor.release());
}

// What the partial file at its place holds for a resume. Anything but a regular file there (a link, a pipe, a socket,
// a device) is taken away, the entry itself and never what a link points to, so that the download starts afresh in
// a file of its own.
std::int64_t resumableSize(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return 0;
    if (S_ISREG(info.st_mode)) return info.st_size;
    if (!S_ISDIR(info.st_mode)) removeQuietly(file);
    return 0;
}

ModelError diskFull() { return ModelError::keyed("err.diskFull"); }

// A file that the caller's check rejected: damaged, unless the check found the disk full.
FileDownload::Failed rejected(const ModelError& error) {
    return {error, {error.key() == "err.diskFull" ? RetryReasons::diskFull : RetryReasons::checksum}};
}

// Whether a failure says more than another: an answer of a server or a full disk says more than a failure to
// reach a server.
bool saysMoreThan(const FileDownload::Failed& failure, const FileDownload::Failed& other) {
    const auto answered = [](const RetryReason& reason) {
        return reason.key == RetryReasons::http || reason.key == RetryReasons::checksum ||
               reason.key == RetryReasons::diskFull;
    };
    return answered(failure.reason()) && !answered(other.reason());
}

void writeAll(int fd, std::string_view bytes, const fs::path& file) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwFileError("cannot write the partial file", file);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// What one address has added to the caller's total, so that it can be taken back when the address is given up.
class Told {
public:
    explicit Told(const FileDownload::OnBytes& forward) : forward_(forward) {}

    void add(std::int64_t delta) {
        {
            std::lock_guard guard(lock_);
            sum_ += delta;
        }
        forward_(delta);
    }

    void takeBack() {
        std::int64_t sum = 0;
        {
            std::lock_guard guard(lock_);
            sum = std::exchange(sum_, 0);
        }
        if (sum != 0) forward_(-sum);
    }

private:
    const FileDownload::OnBytes& forward_;
    std::mutex lock_;
    std::int64_t sum_ = 0;
};

// After a stop: the partial file is deleted and its size taken back, unless the caller keeps it for a resume.
void dropOnStop(const fs::path& to, Told& told, const FileDownload::Callbacks& callbacks) {
    if (callbacks.keepsPartialOnStop && callbacks.keepsPartialOnStop()) return;
    const auto size = partialSizeOrZero(to);
    removeQuietly(to);
    if (size > 0) told.add(-size);
}

// One FileDownload for one address.
void download(const std::string& address, const fs::path& to, std::optional<std::int64_t> size,
              const HttpConfiguration& configuration, const std::vector<double>& retries, Told& told,
              const FileDownload::Callbacks& callbacks, std::stop_token stop, Clock& clock) {
    FileDownload attempt(
        to, size, configuration, [&told](std::int64_t delta) { told.add(delta); }, callbacks.onPhase, clock);
    try {
        attempt.run(address, retries, stop);
    } catch (const CancellationError&) {
        dropOnStop(to, told, callbacks);
        throw;
    }
}

// Runs the caller's check; a ModelError that rejects the file becomes a Failed.
void check(const FileDownload::Verify& verify, const fs::path& file) {
    try {
        verify(file);
    } catch (const ModelError& error) {
        throw rejected(error);
    }
}

// One address including the check. A resumed file that fails the check is deleted and downloaded once more from
// zero; a file that fails the check is never left behind.
void fetchOne(const std::string& address, const fs::path& to, std::optional<std::int64_t> size,
              const HttpConfiguration& configuration, const std::vector<double>& retries, Told& told,
              const FileDownload::Callbacks& callbacks, const FileDownload::Verify& verify, std::stop_token stop,
              Clock& clock) {
    const auto start = partialSizeOrZero(to);
    download(address, to, size, configuration, retries, told, callbacks, stop, clock);
    // Deletes the file that failed the check; whether it was a resumed one, to be downloaded once more.
    const auto discard = [&] {
        const auto bytes = partialSizeOrZero(to);
        removeQuietly(to);
        if (start == 0) return false;
        if (bytes > 0) told.add(-bytes);
        return true;
    };
    RetryReason reason{RetryReasons::other};
    try {
        check(verify, to);
        return;
    } catch (const CancellationError&) {
        dropOnStop(to, told, callbacks);
        throw;
    } catch (const FileDownload::Failed& failure) {
        if (!discard()) throw;
        reason = failure.reason();
    } catch (...) {
        if (!discard()) throw;
    }
    if (callbacks.onPhase) callbacks.onPhase(DownloadPhase::retrying, reason);
    download(address, to, size, configuration, retries, told, callbacks, stop, clock);
    try {
        check(verify, to);
    } catch (const CancellationError&) {
        dropOnStop(to, told, callbacks);
        throw;
    } catch (...) {
        removeQuietly(to);
        throw;
    }
}

}  // namespace

void FileDownload::fetch(const std::vector<std::string>& from, const fs::path& to, std::optional<std::int64_t> size,
                         const HttpConfiguration& configuration, const std::optional<std::vector<double>>& retryDelays,
                         const std::optional<std::string>& mirror, const Callbacks& callbacks, const Verify& verify,
                         std::stop_token stop, Clock& clock, ModelMirror& mirrors) {
    const auto& schedule = retryDelays ? *retryDelays : FileDownload::retryDelays;
    std::optional<Failed> telling;  // the most telling failure so far
    for (std::size_t i = 0; i < from.size(); ++i) {
        const bool last = i + 1 == from.size();
        const bool isMirror = mirror && from[i] == *mirror;
        Told told(callbacks.onBytes);
        // An earlier address gets the first two delays, so that the next one is asked soon.
        auto retries = schedule;
        if (!last && retries.size() >= 3) retries.resize(2);
        // The first failed attempt ahead of the mirror puts the mirror first for the next downloads.
        bool missed = false;
        const auto miss = [&] {
            if (mirror && !isMirror && !std::exchange(missed, true) &&
                std::find(from.begin() + i + 1, from.end(), *mirror) != from.end())
                mirrors.missed(from[i], *mirror);
        };
        auto attempt = callbacks;
        attempt.onPhase = [&](DownloadPhase phase, const std::optional<RetryReason>& reason) {
            if (phase == DownloadPhase::retrying) miss();
            if (callbacks.onPhase) callbacks.onPhase(phase, reason);
        };
        if (callbacks.onSource) callbacks.onSource(isMirror);
        debugLog("download", [&] { return "asking " + hostOrQuestionMark(from[i]) + " for " + to.stem().string(); });
        try {
            fetchOne(from[i], to, size, configuration, retries, told, attempt, verify, stop, clock);
        } catch (const Failed& failure) {
            miss();
            // The host alone: an address's query may hold more than the log should.
            debugLog(
                "download",
                [&] {
                    return hostOrQuestionMark(from[i]) + " failed (" + failure.message() + ")" +
                           (last ? "" : ": asking " + hostOrQuestionMark(from[i + 1]));
                },
                true);
            if (!telling || saysMoreThan(failure, *telling)) telling = failure;
            if (last) throw *telling;
            if (callbacks.onPhase) callbacks.onPhase(DownloadPhase::retrying, failure.reason());
            told.takeBack();
            continue;
        }
        if (mirror && (i > 0 || !isMirror)) mirrors.remember(from[i], *mirror);
        return;
    }
}

FileDownload::FileDownload(fs::path destination, std::optional<std::int64_t> size, HttpConfiguration configuration,
                           OnBytes onBytes, OnPhase onPhase, Clock& clock)
    : destination_(std::move(destination)),
      size_(size),
      configuration_(configuration),
      onBytes_(std::move(onBytes)),
      onPhase_(std::move(onPhase)),
      clock_(clock) {}

void FileDownload::run(const std::string& address, const std::optional<std::vector<double>>& retries,
                       std::stop_token stop) {
    const auto& delays = retries ? *retries : retryDelays;
    // One session, and so one pool of connections, serves every attempt at this address.
    const auto session = HttpSession::make(configuration_);
    for (std::size_t attempt = 0;; ++attempt) {
        try {
            once(*session, address, stop);
            return;
        } catch (const Interrupted& interrupted) {
            if (attempt >= delays.size()) throw interrupted.underlying();
            // Said before the delay, so that a download without network shows why it waits at once.
            report(DownloadPhase::retrying, interrupted.underlying().reason());
        }
        const std::chrono::duration<double> delay(delays[attempt]);
        clock_.sleepFor(std::chrono::duration_cast<Clock::Duration>(delay), stop);
    }
}

void FileDownload::once(HttpSession& session, const std::string& address, std::stop_token stop) {
    offset_ = resumableSize(destination_);
    report(DownloadPhase::connecting);
    // No content encoding: the ranges and the bytes on disk are those of the file itself.
    HttpRequest request{.url = address,
                        .headers = {{"Accept-Encoding", "identity"}},
                        .timeout = attemptTimeout,
                        .connectTimeout = connectTimeout};
    if (offset_ > 0) request.headers.emplace_back("Range", "bytes=" + std::to_string(offset_) + "-");
    try {
        if (stop.stop_requested()) throw CancellationError();
        auto [body, response] = session.bytes(request, stop);
        const auto accepted = decide(response);
        if (accepted != Accepted::complete) {
            const auto file = openPartial(destination_, accepted == Accepted::resume, offset_);
            if (!file) startAgain(206);  // the file changed since it was measured
            receive(*body, file->get());
        }
    } catch (const TransferFailure& failure) {
        if (stop.stop_requested()) throw CancellationError();
        Failed error(ModelError(NetworkErrors::describe(failure, address)), reasonOf(failure));
        if (isTransient(failure.urlError())) throw Interrupted(std::move(error));
        throw error;
    } catch (...) {
        if (stop.stop_requested()) throw CancellationError();
        throw;
    }
    if (stop.stop_requested()) throw CancellationError();
}

FileDownload::Accepted FileDownload::decide(const HttpResponse& response) {
    const int status = response.status;
    if (status == 206) {
        if (offset_ > 0 && rangeStart(response) == offset_) {
            catchUpCount();
            return Accepted::resume;
        }
        startAgain(status);  // not a continuation of this file
    }
    if (status >= 200 && status <= 299) {
        resetCount();
        return Accepted::restart;
    }
    if (status == 416 && offset_ > 0) {  // the partial file is already whole
        catchUpCount();
        return Accepted::complete;
    }
    if (isRetryableStatus(status)) throw Interrupted(httpError(status));
    throw httpError(status);
}

void FileDownload::receive(ByteStream& body, int file) {
    // Dropping the body at the listed size ends a transfer that would go on.
    for (bool first = true; !(size_ && reported_ >= *size_); first = false) {
        const auto chunk = body.next();
        if (!chunk) return;
        writeAll(file, *chunk, destination_);
        reported_ += static_cast<std::int64_t>(chunk->size());
        onBytes_(static_cast<std::int64_t>(chunk->size()));
        if (first) report(DownloadPhase::receiving);
    }
}

void FileDownload::startAgain(int status) {
    removeQuietly(destination_);
    resetCount();
    throw Interrupted(httpError(status));
}

void FileDownload::report(DownloadPhase phase, const std::optional<RetryReason>& reason) const {
    if (onPhase_) onPhase_(phase, reason);
}

void FileDownload::resetCount() {
    const auto previous = std::exchange(reported_, 0);
    if (previous != 0) onBytes_(-previous);
}

void FileDownload::catchUpCount() {
    const auto previous = std::exchange(reported_, offset_);
    if (offset_ != previous) onBytes_(offset_ - previous);
}

std::optional<std::int64_t> FileDownload::rangeStart(const HttpResponse& response) {
    constexpr std::string_view prefix = "bytes ";
    const auto header = response.header("Content-Range");
    if (!header || !header->starts_with(prefix)) return std::nullopt;
    const char* first = header->data() + prefix.size();
    const char* end = header->data() + header->size();
    const char* last = first;
    while (last != end && *last >= '0' && *last <= '9') ++last;
    std::int64_t start = 0;
    if (last == first || std::from_chars(first, last, start).ec != std::errc()) return std::nullopt;
    return start;
}

bool FileDownload::isTransient(UrlError error) {
    switch (error) {
        case UrlError::timedOut:
        case UrlError::cannotFindHost:
        case UrlError::cannotConnectToHost:
        case UrlError::notConnectedToInternet:
        case UrlError::networkConnectionLost:
        case UrlError::secureConnectionFailed:
            return true;
        default:
            return false;
    }
}

RetryReason FileDownload::reasonOf(const TransferFailure& failure) {
    switch (failure.urlError()) {
        case UrlError::cannotFindHost:
            return {RetryReasons::hostNotFound};
        case UrlError::cannotConnectToHost:
            // Only a refusal is the server's own answer; a connection that goes nowhere is a missing network.
            return {failure.osErrno() == ECONNREFUSED ? RetryReasons::refused : RetryReasons::offline};
        case UrlError::timedOut:
        case UrlError::notConnectedToInternet:
        case UrlError::networkConnectionLost:
            return {RetryReasons::offline};
        default:
            return {RetryReasons::other};
    }
}

std::string sha256(const fs::path& file, std::stop_token stop) {
    const Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (descriptor.get() < 0) throwFileError("cannot open the file", file);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");

    std::vector<unsigned char> piece(digestPiece);
    while (true) {
        if (stop.stop_requested()) throw CancellationError();
        const auto count = ::read(descriptor.get(), piece.data(), piece.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            throwFileError("cannot read the file", file);
        }
        if (count == 0) break;
        EVP_DigestUpdate(context.get(), piece.data(), static_cast<std::size_t>(count));
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return crypto::hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

void requireFreeSpace(const fs::path& folder, std::int64_t bytes) {
    std::error_code error;
    const auto space = fs::space(folder, error);
    if (!error && bytes > 0 && space.available < static_cast<std::uintmax_t>(bytes))
        throw DownloadFailure::NoRoom(bytes, static_cast<std::int64_t>(space.available));
}

std::optional<std::string> failureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        return std::nullopt;
    } catch (const ModelError& error) {
        return error.message();
    } catch (const fs::filesystem_error& error) {
        if (FileFailures::isDiskFull(error.code())) return diskFull().message();
        return error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::int64_t fileSizeOrZero(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

std::int64_t partialSizeOrZero(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::int64_t>(info.st_size);
}

fs::path partialPath(const fs::path& file) { return fs::path(file).concat(".part"); }

std::int64_t bytesOnDisk(const fs::path& file) {
    return std::max(fileSizeOrZero(file), partialSizeOrZero(partialPath(file)));
}

void removeTreeQuietly(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error))) {
        for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error))
            removeTreeQuietly(entry->path());
    }
    fs::remove(path, error);
}

}  // namespace tolvex
