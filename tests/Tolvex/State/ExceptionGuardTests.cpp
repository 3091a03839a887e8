/*
 * Checks the exception log from both ends: `logInto` writes entries into a temporary folder, while
 * `describe`, `catchException` and `currentStack` turn a thrown object and the call stack into
 * values that can be written down. The log tests pass a fixed time and compare file contents and
 * sizes, so a change to the entry format or the size limit shows up here. The last test sets a
 * debug variable to see which folder is chosen.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>

#include "App/AppPaths.hpp"
#include "State/ExceptionGuard.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/SpecialFiles.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using std::chrono::system_clock;

// 2026-03-01T14:05:09Z
const system_clock::time_point someTime = system_clock::from_time_t(1772373909);

class ExceptionLogTest : public testing::Test {
protected:
    // Neither level exists until `logInto` or `fill` makes it, so a writer that created only the
    // last directory would fail.
    std::filesystem::path folder() const { return dir / "deep" / "Tolvex"; }
    std::filesystem::path log() const { return folder() / "exceptions.log"; }
    std::filesystem::path oldLog() const { return folder() / "exceptions.old.log"; }
    // Makes the parent folders first, since an ofstream creates a file but no directories. An
    // existing file is overwritten, not appended to.
    void fill(const std::filesystem::path& file, std::uintmax_t size) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << std::string(size, 'x');
    }

    test::TempDir dir;
};

TEST_F(ExceptionLogTest, AnEntryIsTimeBuildAndMessageThenTheStackThenAnEmptyLineInAFolderItMakes) {
    ExceptionGuard::logInto(folder(), "caught by Qt std::runtime_error: Ошибка 错误 🙈", {"frame one", "frame two"},
                            someTime);
    // 400 days on is 365 to 2027-03-01 and 35 more to 2027-04-05. The second entry has no frames,
    // so only its empty line follows the message.
    ExceptionGuard::logInto(folder(), "no stack", {}, someTime + std::chrono::hours(24 * 400));
    EXPECT_EQ(test::readFile(log()), "2026-03-01T14:05:09Z " TOLVEX_VERSION
                                     " caught by Qt std::runtime_error: Ошибка 错误 🙈\n"
                                     "frame one\nframe two\n\n"
                                     "2027-04-05T14:05:09Z " TOLVEX_VERSION " no stack\n\n");
    EXPECT_EQ(test::fileMode(log()) & 0777, 0600u);
}

TEST_F(ExceptionLogTest, TheLogMovesAsideOnlyAboveItsLimitReplacingTheOldOne) {
    struct Case {
        std::uintmax_t size;
        bool moved;
    };
    // The two sizes sit either side of the limit: exactly 1,000,000 bytes still stays, one byte
    // more moves.
    for (const auto& c : {Case{1'000'000, false}, Case{1'000'001, true}}) {
        SCOPED_TRACE(c.size);
        std::filesystem::remove_all(folder());
        fill(log(), c.size);
        fill(oldLog(), 5);
        ExceptionGuard::logInto(folder(), "next", {}, someTime);
        const std::string entry = "2026-03-01T14:05:09Z " TOLVEX_VERSION " next\n\n";
        if (c.moved) {
            EXPECT_EQ(test::readFile(log()), entry);
            // The five bytes of the earlier old log are gone: the move replaces that file and does
            // not append to it.
            EXPECT_EQ(std::filesystem::file_size(oldLog()), c.size);
        } else {
            // The size is judged before the entry is added, so a log at the limit may end above it
            // and moves only at a later entry.
            EXPECT_EQ(std::filesystem::file_size(log()), c.size + entry.size());
            EXPECT_EQ(test::readFile(oldLog()), "xxxxx");
        }
    }
}

// A FIFO in the log's place, that nothing reads, neither holds the caller nor gets the entry.
TEST_F(ExceptionLogTest, AFifoInTheLogsPlaceNeitherHoldsTheCallerNorGetsTheEntry) {
    std::filesystem::create_directories(folder());
    ASSERT_EQ(::mkfifo(log().c_str(), 0600), 0);
    // Opening a FIFO for writing normally blocks until a reader opens it, which would hang the
    // caller while it reports an exception.
    EXPECT_TRUE(test::writeEndsPromptly([&] { ExceptionGuard::logInto(folder(), "dropped", {}, someTime); }, log()));
    EXPECT_EQ(std::filesystem::status(log()).type(), std::filesystem::file_type::fifo);
}

TEST(ExceptionGuard, DescribesAnExceptionByTypeAndText) {
    struct Case {
        std::exception_ptr error;
        std::string described;
    };
    // The type is the full C++ name, hence the `__cxx11` that libstdc++ puts into
    // filesystem_error. An int is no std::exception and has no text, so nothing follows its colon.
    for (const auto& c : {Case{std::make_exception_ptr(std::runtime_error("Сбой")), "std::runtime_error: Сбой"},
                          Case{std::make_exception_ptr(std::filesystem::filesystem_error(
                                   "gone", std::make_error_code(std::errc::no_such_file_or_directory))),
                               "std::filesystem::__cxx11::filesystem_error: filesystem error: gone: No such file or "
                               "directory"},
                          Case{std::make_exception_ptr(42), "int: "}}) {
        EXPECT_EQ(ExceptionGuard::describe(c.error), c.described);
    }
}

TEST(ExceptionGuard, CatchExceptionAnswersWhatTheBlockThrew) {
    EXPECT_EQ(catchException([] {}), nullptr);
    const auto error = catchException([] { throw std::out_of_range("too far"); });
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(ExceptionGuard::describe(error), "std::out_of_range: too far");
}

TEST(ExceptionGuard, TheStackNamesItsCaller) {
    const auto stack = ExceptionGuard::currentStack();
    ASSERT_FALSE(stack.empty());
    // Only a bracketed hexadecimal address is asked for, so the test passes whether or not the
    // frame has a symbol name.
    EXPECT_TRUE(std::regex_search(stack.front(), std::regex(R"(\[0x[0-9a-f]+\])"))) << stack.front();
}

// A self-check run keeps its log with its pictures; any other run, and one that names no folder, in the data folder.
TEST(ExceptionLogFolder, IsTheSelfChecksOwnFolderWhileItRuns) {
    struct Case {
        std::optional<std::string> snapshot;
        std::filesystem::path folder;
    };
    for (const auto& row : {Case{"/tmp/self-check-run", "/tmp/self-check-run"}, Case{"", AppPaths::support()},
                            Case{std::nullopt, AppPaths::support()}}) {
        // Lives for one turn of the loop. The rows expect different folders within one process, so
        // `logFolder` has to look at the variable at each call.
        const test::ScopedDebugEnvironment switches{{"TOLVEX_SNAPSHOT", row.snapshot}};
        EXPECT_EQ(ExceptionGuard::logFolder(), row.folder) << row.snapshot.value_or("(unset)");
    }
}

}  // namespace
}  // namespace tolvex
