/*
 * Checks how the exception that ended a download becomes a DownloadFailure, the kind a caller can
 * act on, and how long DownloadState holds on to it. The first test maps exceptions directly, the
 * second obtains a real NoRoom from a disk query, and the third sends failures through begin,
 * fail, end and clearError.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

#include "Concurrency/Errors.hpp"
#include "ModelFiles/DownloadFailure.hpp"
#include "ModelFiles/DownloadState.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

// A cancellation is no failure and gives nullopt, while an unknown error gives an empty
// DownloadFailure. The two must stay distinct.
TEST(DownloadFailure, EachEndOfADownloadGivesTheKindItsRowNames) {
    const auto full = fs::filesystem_error("cannot write the partial file", "/x/m.part",
                                           std::error_code(ENOSPC, std::generic_category()));
    // Same exception type and text as the full disk above; the error code alone decides the kind.
    const auto denied = fs::filesystem_error("cannot write the partial file", "/x/m.part",
                                             std::error_code(EACCES, std::generic_category()));
    const struct {
        const char* name;
        std::exception_ptr error;
        std::optional<DownloadFailure> kind;
    } cases[] = {
        {"cancelled", std::make_exception_ptr(CancellationError()), std::nullopt},
        {"no room measured", std::make_exception_ptr(DownloadFailure::NoRoom(5000, 4096)),
         DownloadFailure{{RetryReasons::diskFull}, 5000, 4096}},
        {"server not found",
         std::make_exception_ptr(FileDownload::Failed(ModelError("Host h not found."), {RetryReasons::hostNotFound})),
         DownloadFailure{{RetryReasons::hostNotFound}}},
        {"server error",
         std::make_exception_ptr(
             FileDownload::Failed(ModelError::keyed("err.http"), {RetryReasons::http, {{"status", "404"}}})),
         DownloadFailure{{RetryReasons::http, {{"status", "404"}}}}},
        {"check failed", std::make_exception_ptr(ModelError::keyed("err.checksum", {{"file", "m"}})),
         DownloadFailure{{RetryReasons::checksum}}},
        {"disk full while writing", std::make_exception_ptr(full), DownloadFailure{{RetryReasons::diskFull}}},
        {"not allowed", std::make_exception_ptr(denied), DownloadFailure{}},
        {"anything else", std::make_exception_ptr(std::runtime_error("boom")), DownloadFailure{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DownloadFailure::of(c.error), c.kind);
    }
}

TEST(DownloadFailure, TheRoomAskedBeforeADownloadCarriesBothFigures) {
    test::TempDir dir;
    const auto free = static_cast<std::int64_t>(fs::space(dir.path()).available);
    try {
        // The largest 64-bit size fits on no disk, so the call has to throw whatever the machine
        // has free.
        requireFreeSpace(dir.path(), std::numeric_limits<std::int64_t>::max());
        ADD_FAILURE() << "an exabyte fitted";
    } catch (const DownloadFailure::NoRoom& error) {
        EXPECT_EQ(error.needed(), std::numeric_limits<std::int64_t>::max());
        // Others write to the same disk meanwhile: the figure is near what was free, not exact.
        EXPECT_NEAR(static_cast<double>(error.available()), static_cast<double>(free), 1e9);
    }
}

// end() leaves the failure in place, so it can still be read once nothing runs. The next begin()
// clears it, and clearError() removes the kind and the text together.
TEST(DownloadFailure, TheStateKeepsTheKindBesideTheTextUntilTheNextDownloadOrAClear) {
    DownloadState state;
    ASSERT_TRUE(state.begin("m"));
    state.fail(std::make_exception_ptr(DownloadFailure::NoRoom(10, 2)));
    state.end();
    EXPECT_EQ(state.snapshot().failure, (DownloadFailure{{RetryReasons::diskFull}, 10, 2}));
    EXPECT_TRUE(state.snapshot().error);
    // Succeeds because end() was called; the same name may start again after a failure.
    ASSERT_TRUE(state.begin("m"));
    EXPECT_FALSE(state.snapshot().failure);
    state.fail(std::make_exception_ptr(ModelError::keyed("err.checksum")));
    state.end();
    EXPECT_EQ(state.snapshot().failure, (DownloadFailure{{RetryReasons::checksum}}));
    state.clearError();
    EXPECT_FALSE(state.snapshot().failure);
    EXPECT_FALSE(state.snapshot().error);
}

}  // namespace
}  // namespace tolvex
