#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Localization/ModelError.hpp"
#include "ModelFiles/DownloadPhase.hpp"
#include "ModelFiles/ModelMirror.hpp"
#include "Net/HttpSession.hpp"
#include "Net/NetworkErrors.hpp"

namespace tolvex {

// The download of one model file into its partial file (by convention the final path with ".part" added; the
// caller moves it once fetch() returns). A partial file left by a failed transfer is resumed with a range request;
// the body goes to disk chunk by chunk. Progress is reported as signed byte deltas whose running total follows the
// bytes in the partial file.
class FileDownload {
public:
    using OnBytes = std::function<void(std::int64_t delta)>;
    using OnPhase = std::function<void(DownloadPhase phase, const std::optional<RetryReason>& reason)>;
    using Verify = std::function<void(const std::filesystem::path& file)>;  // throws to reject the file

    // What a download tells its caller, from the downloading thread: byte deltas; each new phase, with the reason
    // when retrying (optional); and, asked when a stop ends the download, whether the partial file stays for a
    // later resume (optional; without it the partial file is deleted); each address as it is first asked, with
    // whether it is the mirror (optional).
    struct Callbacks {
        OnBytes onBytes;
        OnPhase onPhase = {};
        std::function<bool()> keepsPartialOnStop = {};
        std::function<void(bool mirror)> onSource = {};
    };

    // The failure of an attempt or an address, with the reason it gives for trying again.
    class Failed : public ModelError {
    public:
        Failed(ModelError error, RetryReason reason) : ModelError(std::move(error)), reason_(std::move(reason)) {}
        const RetryReason& reason() const { return reason_; }

    private:
        RetryReason reason_;
    };

    // A failure worth retrying on the same address. run() unwraps it; it never reaches a caller of fetch().
    class Interrupted : public std::exception {
    public:
        explicit Interrupted(Failed underlying) : underlying_(std::move(underlying)) {}
        const Failed& underlying() const { return underlying_; }
        const char* what() const noexcept override { return underlying_.what(); }

    private:
        Failed underlying_;
    };

    // Seconds between the attempts at one address.
    static inline const std::vector<double> retryDelays{2, 5, 15, 30};

    // Downloads one file from the first of `from` that serves it and passes `verify`; returns when the partial file
    // `to` holds such a file. The partial file is the owner's alone (mode 0600); a link, a pipe or anything else but
    // a regular file at its place is removed (itself, never what it points to) and the download starts afresh. With a
    // listed `size`, reading stops once the partial file has that many bytes (a body that does not end writes at most
    // one piece more), and `verify` judges what is there. An earlier address gets the first two delays of the schedule
    // (all of it when it has fewer than three), the last the whole schedule
    // (`retryDelays` when none is given). An address that fails with a ModelError (an HTTP status, a network failure
    // once its retries are used up, or the check) gives way to the next, and what it had added to the caller's
    // total is taken back; each address goes to the debug log when it is first asked and when it is given up. With
    // `mirror` (this file's mirror address) given, `mirrors` hears of a failed attempt at an address ahead of the
    // mirror, and of the address that served the file unless the mirror did as the first. The phase turns to
    // retrying as soon as an attempt or an address fails, before any delay. Throws the most telling of the
    // addresses' errors (Failed): an answer of a server (an HTTP status, a file that fails the check) or a full
    // disk over a failure to reach a server, the first among equals. Throws CancellationError when `stop` is
    // requested, the partial file deleted and its size taken back unless `keepsPartialOnStop` says to keep it;
    // file errors at once. An empty `from` returns at once. Retry delays are slept on `clock`.
    static void fetch(const std::vector<std::string>& from, const std::filesystem::path& to,
                      std::optional<std::int64_t> size, const HttpConfiguration& configuration,
                      const std::optional<std::vector<double>>& retryDelays, const std::optional<std::string>& mirror,
                      const Callbacks& callbacks, const Verify& verify, std::stop_token stop,
                      Clock& clock = Clock::real(), ModelMirror& mirrors = ModelMirror::shared());

    // One download object for one partial file of at most `size` bytes, when given. `clock` must outlive it.
    FileDownload(std::filesystem::path destination, std::optional<std::int64_t> size, HttpConfiguration configuration,
                 OnBytes onBytes, OnPhase onPhase = {}, Clock& clock = Clock::real());

    // Downloads from one address with resume, retrying interrupted attempts after each delay of `retries`
    // (`retryDelays` when none). Throws the failure of the last attempt (Failed, the one inside Interrupted when
    // it was interrupted, for an HTTP status or a network failure), CancellationError at once when `stop` is
    // requested.
    void run(const std::string& address, const std::optional<std::vector<double>>& retries, std::stop_token stop);

    // The first byte position that the response's "Content-Range" announces ("bytes <digits>..."), else none.
    static std::optional<std::int64_t> rangeStart(const HttpResponse& response);

    // Whether a transfer failure of this kind is worth another attempt.
    static bool isTransient(UrlError error);

    // The reason that a transfer failure gives the user.
    static RetryReason reasonOf(const TransferFailure& failure);

    // How long an attempt may take to connect (name lookup and TLS included); once it receives, only 60 s without
    // progress end it.
    static constexpr std::chrono::seconds connectTimeout{10};

private:
    // What an accepted response means for the partial file.
    enum class Accepted { resume, restart, complete };

    void once(HttpSession& session, const std::string& address, std::stop_token stop);
    Accepted decide(const HttpResponse& response);
    void receive(ByteStream& body, int file);
    // Deletes the partial file and resets the count; throws the interruption that starts again from zero.
    [[noreturn]] void startAgain(int status);
    void resetCount();
    void catchUpCount();
    void report(DownloadPhase phase, const std::optional<RetryReason>& reason = std::nullopt) const;

    const std::filesystem::path destination_;
    const std::optional<std::int64_t> size_;
    const HttpConfiguration configuration_;
    const OnBytes onBytes_;
    const OnPhase onPhase_;
    Clock& clock_;

    // State of the current attempt, touched only by the thread that runs it.
    std::int64_t offset_ = 0;    // size of the partial file when the attempt started: the range asked for
    std::int64_t reported_ = 0;  // bytes announced through onBytes_, carried from attempt to attempt
};

// The SHA-256 digest of a file's contents as 64 lowercase hexadecimal characters, read in 4 MiB pieces. Throws
// std::filesystem::filesystem_error when the file cannot be opened or read, CancellationError once `stop` is
// requested.
std::string sha256(const std::filesystem::path& file, std::stop_token stop = {});

// Throws DownloadFailure::NoRoom (ModelError "err.diskFull" with both figures) when the file system of `folder` has
// less than `bytes` free for us.
void requireFreeSpace(const std::filesystem::path& folder, std::int64_t bytes);

// The error text that a model download which ended with `failure` leaves for its status: none for a cancellation
// (a cancelled download leaves no trace), a ModelError's message, the words of "err.diskFull" for a file system
// that is full (not the library's text with a path), any other error's description. Rethrows anything
// that is not a std::exception.
std::optional<std::string> failureText(std::exception_ptr failure);

// The size of a file, or 0 when there is none or it cannot be read.
std::int64_t fileSizeOrZero(const std::filesystem::path& file);

// The size of the regular file at `file`, a link at its place not followed; 0 for anything else or nothing.
std::int64_t partialSizeOrZero(const std::filesystem::path& file);

// Where the download of `file` is kept until it is whole: the same name with ".part" added.
std::filesystem::path partialPath(const std::filesystem::path& file);

// What a download of `file` already has on disk, and a retry keeps: the finished file or its partial one, whichever
// holds more.
std::int64_t bytesOnDisk(const std::filesystem::path& file);

// Removes `path` and everything under it, ignoring failures. Unlike std::filesystem::remove_all, it goes on when an
// entry disappears meanwhile, as the partial file of a download that is being cancelled does.
void removeTreeQuietly(const std::filesystem::path& path);

}  // namespace tolvex
