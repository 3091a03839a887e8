/*
 * Checks how `CommandLine::asked` sorts an argument list into help, version or a plain start,
 * without running the program.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Shell/CommandLine.hpp"

namespace tolvex {
namespace {

TEST(CommandLine, TheUsageWinsAndEveryOtherArgumentStartsTheApp) {
    using Ask = CommandLine::Ask;
    // Options count wherever they stand: "--version", "--help" gives help although the version
    // comes first, and a link followed by "-V" gives the version. Only whole words match, so
    // "--helper" starts the app, as an empty list does.
    const std::vector<std::pair<std::vector<std::string>, Ask>> cases{{{}, Ask::start},
                                                                      {{"tolvex://account?code=1"}, Ask::start},
                                                                      {{"--helper"}, Ask::start},
                                                                      {{"--help"}, Ask::help},
                                                                      {{"-h"}, Ask::help},
                                                                      {{"--version"}, Ask::version},
                                                                      {{"-V"}, Ask::version},
                                                                      {{"--version", "--help"}, Ask::help},
                                                                      {{"tolvex://account", "-V"}, Ask::version}};
    for (const auto& [arguments, ask] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_EQ(CommandLine::asked(arguments), ask);
    }
}

}  // namespace
}  // namespace tolvex
