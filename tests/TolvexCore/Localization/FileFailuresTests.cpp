/*
 * Checks the short reason shown for a failed file operation, and the test for a full disk behind
 * such failures. Exceptions of several types are wrapped in exception pointers and passed to
 * FileFailures with the shipped English texts. Known error codes get a text of their own, and
 * other failures keep only the message of their code or exception.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "Localization/FileFailures.hpp"
#include "Localization/ModelError.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

Localizer shipped(UILanguage language) { return Localizer(SharedData(SharedData::resourceFile()).texts(), language); }

// The pointer holds a copy of the static type Error, so each failure must be passed as its own
// type: through a base reference it would be sliced.
template <class Error>
std::exception_ptr failureOf(Error error) {
    return std::make_exception_ptr(std::move(error));
}

TEST(FileFailures, AFailedWriteIsToldWithoutItsPathOrTheLibrarysWordsTwice) {
    const Localizer en = shipped(UILanguage::en);
    const fs::path file = "/home/someone/.local/share/tolvex/sessions/1-abc.json";
    struct Case {
        std::exception_ptr failure;
        std::string reason;
    };
    // Both the generic and the system category must be understood, as either can carry an errno
    // value. EIO has no text of its own, so the code's message is used without the
    // "av_write_frame" prefix that what() would add.
    const Case cases[] = {
        {failureOf(std::system_error(ENOSPC, std::generic_category(), "cannot write " + file.string() + " (write)")),
         en("file.reason.diskFull")},
        {failureOf(fs::filesystem_error("cannot create folder", file, std::error_code(EDQUOT, std::system_category()))),
         en("file.reason.diskFull")},
        {failureOf(std::system_error(EACCES, std::generic_category(), file.string())), en("file.reason.notAllowed")},
        {failureOf(std::system_error(EPERM, std::system_category(), file.string())), en("file.reason.notAllowed")},
        {failureOf(std::system_error(EROFS, std::generic_category(), file.string())), en("file.reason.readOnly")},
        {failureOf(std::system_error(EIO, std::generic_category(), "av_write_frame: Input/output error")),
         std::error_code(EIO, std::generic_category()).message()},
        {failureOf(ModelError::keyed("err.sessionNotFound")), ModelError::keyed("err.sessionNotFound").message()},
        {failureOf(std::runtime_error("encoding failed")), "encoding failed"},
    };
    for (const auto& c : cases) {
        const std::string reason = FileFailures::reason(c.failure, en);
        EXPECT_EQ(reason, c.reason);
        // The what() texts of the file errors contain the path, so showing them unchanged would
        // fail here.
        EXPECT_EQ(reason.find(file.filename().string()), std::string::npos) << reason;
    }
    // The cases compare with the localizer's own output and would pass with any wording, so one
    // text is fixed here.
    EXPECT_EQ(en("file.reason.diskFull"), "the disk is full");
}

TEST(FileFailures, AFullDiskIsNoRoomOrNoQuotaLeft) {
    EXPECT_TRUE(FileFailures::isDiskFull(std::error_code(ENOSPC, std::generic_category())));
    EXPECT_TRUE(FileFailures::isDiskFull(std::error_code(ENOSPC, std::system_category())));
    EXPECT_TRUE(FileFailures::isDiskFull(std::error_code(EDQUOT, std::system_category())));
    EXPECT_FALSE(FileFailures::isDiskFull(std::error_code(EIO, std::generic_category())));
    // The category counts as well as the number: EDQUOT's value in iostream_category is not an
    // errno and says nothing about a quota.
    EXPECT_FALSE(FileFailures::isDiskFull(std::error_code(EDQUOT, std::iostream_category())));
}

}  // namespace
}  // namespace tolvex
