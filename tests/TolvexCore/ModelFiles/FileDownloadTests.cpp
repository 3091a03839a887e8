/*
 * Checks the helpers behind a model download without any network: responses, curl failures and
 * file system errors are built by hand and passed straight in. The first tests follow a transfer
 * that breaks off, from reading where a resumed range starts, through deciding whether a failure
 * merits a retry, to the words shown for it. The rest cover work on disk: digests, free space,
 * failure texts and removing trees. Tests that touch files each make their own temporary folder,
 * so no test depends on another or on their order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Files/Crypto.hpp"
#include "ModelFiles/DeviceSpeed.hpp"
#include "ModelFiles/FileDownload.hpp"
#include "Settings/SharedData.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

// An absent value leaves the header out altogether, which is a different case from a header with
// unusable text.
HttpResponse withContentRange(std::optional<std::string> value) {
    HttpResponse response{.status = 206};
    if (value) response.headers.emplace_back("content-range", *value);
    return response;
}

TEST(FileDownload, RangeStart) {
    // A start counts only when a digit directly follows the exact prefix "bytes ": a capital B, a
    // second space, "*" or a minus sign each give nullopt. The end and total may be missing, as in
    // "bytes 1048576-". The twenty nines exceed the int64 maximum, which has 19 digits, so they
    // must give nullopt and not a wrapped offset.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::int64_t>>> cases = {
        {"bytes 1000-1999/5000", 1000},
        {"bytes 0-9/10", 0},
        {"bytes 1048576-", 1048576},
        {"bytes */5000", std::nullopt},
        {"Bytes 5-9/10", std::nullopt},
        {"bytes  5-9/10", std::nullopt},
        {"bytes ", std::nullopt},
        {"bytes -5", std::nullopt},
        {"bytes 99999999999999999999-99999999999999999999/99999999999999999999", std::nullopt},
        {"5-9/10", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [header, expected] : cases) {
        EXPECT_EQ(FileDownload::rangeStart(withContentRange(header)), expected) << header.value_or("(none)");
    }
}

TEST(FileDownload, OnlyPassingNetworkFailuresAreWorthAnotherAttempt) {
    for (auto error :
         {UrlError::timedOut, UrlError::cannotFindHost, UrlError::cannotConnectToHost, UrlError::notConnectedToInternet,
          UrlError::networkConnectionLost, UrlError::secureConnectionFailed}) {
        EXPECT_TRUE(FileDownload::isTransient(error)) << static_cast<int>(error);
    }
    // A failed handshake is retried above, but an untrusted certificate is not. Cancelling must
    // not start another attempt, and unclassified errors count as lasting.
    for (auto error : {UrlError::serverCertificateUntrusted, UrlError::cancelled, UrlError::other}) {
        EXPECT_FALSE(FileDownload::isTransient(error)) << static_cast<int>(error);
    }
}

TEST(FileDownload, TellsTheReasonsOfTransferFailuresApart) {
    // The curl code alone is not enough: CURLE_COULDNT_CONNECT means refused with ECONNREFUSED but
    // offline with ENETUNREACH or EHOSTUNREACH, so the errno has to travel with the failure.
    const struct {
        CURLcode code;
        int osErrno;
        const char* reason;
    } cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, 0, RetryReasons::hostNotFound},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, RetryReasons::refused},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, RetryReasons::offline},
        {CURLE_COULDNT_CONNECT, EHOSTUNREACH, RetryReasons::offline},
        {CURLE_OPERATION_TIMEDOUT, 0, RetryReasons::offline},
        {CURLE_RECV_ERROR, 0, RetryReasons::offline},
        {CURLE_PARTIAL_FILE, 0, RetryReasons::offline},
        {CURLE_SSL_CONNECT_ERROR, 0, RetryReasons::other},
        {CURLE_PEER_FAILED_VERIFICATION, 0, RetryReasons::other},
    };
    for (const auto& [code, osErrno, reason] : cases) {
        EXPECT_EQ(FileDownload::reasonOf(TransferFailure(code, false, osErrno)), RetryReason{reason})
            << curl_easy_strerror(code) << " " << osErrno;
    }
}

TEST(FileDownload, EveryPhaseAndReasonHasEnglishWords) {
    const Localizer english(SharedData(SharedData::resourceFile()).texts(), UILanguage::en);
    // The list is kept by hand, so a new phase or reason is covered only once its key is added
    // here.
    for (const char* key : {"download.connecting", "download.retrying", RetryReasons::offline,
                            RetryReasons::hostNotFound, RetryReasons::refused, RetryReasons::checksum,
                            RetryReasons::diskFull, RetryReasons::http, RetryReasons::other}) {
        EXPECT_TRUE(english.has(key)) << key;
    }
    EXPECT_EQ(english(RetryReasons::http, {{"status", "503"}}), "the server answered 503");
    // The reason is put into words first and then inserted as an argument; passing the bare key
    // would show the key inside the sentence.
    EXPECT_EQ(english("download.retrying", {{"reason", english(RetryReasons::offline)}}),
              "Trying again: no internet connection");
}

// A failed comparison of phases, reasons, devices and engines shows their words, not their bytes: the phases and
// reasons print their own way, the engines and devices as their raw texts, also inside an optional or a vector.
TEST(FileDownload, PhasesReasonsAndEnginesPrintAsTheirWords) {
    struct Row {
        std::string printed;
        std::string expected;
    };
    // GoogleTest itself adds the parentheses around an optional and the braces around a vector.
    // Arguments of a reason follow its key as name=value, and a reason without arguments prints
    // the key alone.
    const std::vector<Row> rows{
        {testing::PrintToString(DownloadPhase::retrying), "retrying"},
        {testing::PrintToString(std::optional(DownloadPhase::connecting)), "(connecting)"},
        {testing::PrintToString(RetryReason{RetryReasons::http, {{"status", "503"}}}),
         "download.reason.http status=503"},
        {testing::PrintToString(RetryReason{RetryReasons::offline}), "download.reason.offline"},
        {testing::PrintToString(EngineDevice::gpu), "gpu"},
        {testing::PrintToString(std::optional(EngineDevice::cpu)), "(cpu)"},
        {testing::PrintToString(std::vector{ModelEngine::translation, ModelEngine::voice}), "{ translation, voice }"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.printed, row.expected);
}

// Comparing doubles exactly is sound here because these whole numbers have exact representations.
TEST(FileDownload, DefaultSchedule) { EXPECT_EQ(FileDownload::retryDelays, (std::vector<double>{2, 5, 15, 30})); }

TEST(Sha256, KnownDigests) {
    test::TempDir dir;
    // The unnamed stream closes at the end of its statement, so the file exists and is flushed
    // before it is digested.
    std::ofstream(dir / "empty");
    std::ofstream(dir / "abc") << "abc";
    EXPECT_EQ(sha256(dir / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, AFileLargerThanOneReadPieceIsDigestedWhole) {
    // The size, 5,243,003 bytes, is no multiple of a power-of-two buffer, so the last read is a
    // short one. The pattern repeats every 251 bytes, out of step with such buffers, so a piece
    // skipped, repeated or swapped changes the digest.
    std::string bytes(5 * 1024 * 1024 + 123, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
    test::TempDir dir;
    std::ofstream(dir / "large", std::ios::binary) << bytes;
    EXPECT_EQ(sha256(dir / "large"), crypto::hex(crypto::sha256(bytes)));  // the digest of the bytes at once
}

TEST(Sha256, AStopEndsTheDigestOfALargeFile) {
    test::TempDir dir;
    std::ofstream(dir / "large", std::ios::binary) << std::string(9 << 20, 'm');
    std::stop_source stop;
    // Stopping before the call keeps the test free of timing: the digest must notice the request
    // itself and throw instead of returning a value.
    stop.request_stop();
    EXPECT_THROW(sha256(dir / "large", stop.get_token()), CancellationError);
}

TEST(FreeSpace, OnlyWhatTheFileSystemCannotHoldIsRefused) {
    test::TempDir dir;
    EXPECT_NO_THROW(requireFreeSpace(dir.path(), 1));
    try {
        // Adding anything to this largest int64 would overflow, so the case also guards the
        // arithmetic of the check.
        requireFreeSpace(dir.path(), std::numeric_limits<std::int64_t>::max());
        // Reached only if nothing was thrown. The try block is used because EXPECT_THROW would
        // check the type but not the key.
        ADD_FAILURE() << "an exabyte fitted";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.diskFull");
    }
}

TEST(FailureText, AFullDiskIsSaidInWordsOfItsOwnWithoutThePath) {
    // Wraps an errno value in the kind of exception std::filesystem throws, with a path whose
    // absence from the text can be checked.
    const auto full = [](int code) {
        return std::make_exception_ptr(fs::filesystem_error("cannot write the partial file",
                                                            "/home/u/.local/share/Tolvex/models/m.part",
                                                            std::error_code(code, std::generic_category())));
    };
    const auto words = ModelError::keyed("err.diskFull").message();
    // Equality with the complete fixed message also proves that no path was appended. An exhausted
    // quota (EDQUOT) reads as a full disk, a denied access does not, and a cancellation gives no
    // text at all.
    EXPECT_EQ(failureText(full(ENOSPC)), words);
    EXPECT_EQ(failureText(full(EDQUOT)), words);
    EXPECT_NE(failureText(full(EACCES)), words);
    EXPECT_EQ(failureText(std::make_exception_ptr(CancellationError())), std::nullopt);
}

TEST(Sha256, AMissingFileOrAFolderThrows) {
    test::TempDir dir;
    EXPECT_THROW(sha256(dir / "missing"), fs::filesystem_error);
    // On Linux a folder can be opened for reading and fail only at the read, so checking the open
    // alone would miss this case.
    EXPECT_THROW(sha256(dir.path()), fs::filesystem_error);
}

TEST(RemoveTreeQuietly, RemovesEverythingUnderThePathButNothingASymbolicLinkPointsTo) {
    test::TempDir dir;
    const auto outside = dir / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "kept") << "k";
    const auto tree = dir / "tree";
    fs::create_directories(tree / "a" / "b");
    std::ofstream(tree / "a" / "b" / "file") << "x";
    std::ofstream(tree / "top") << "y";
    // The link sits inside the tree, so a removal that followed it would delete "kept".
    fs::create_directory_symlink(outside, tree / "a" / "link");

    removeTreeQuietly(tree);
    // symlink_status does not follow links, so even a dangling link left at this path would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "kept"));

    removeTreeQuietly(tree);  // nothing there: nothing happens
    std::ofstream(dir / "file") << "f";
    removeTreeQuietly(dir / "file");
    EXPECT_FALSE(fs::exists(dir / "file"));
}

}  // namespace
}  // namespace tolvex
