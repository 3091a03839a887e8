/*
 * Compares the text that AudioProcesses::describe() makes from hand-written entries with the
 * expected wording, covering names, pids and directions without needing any sound to play.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "Audio/AudioProcesses.hpp"
#include "Platform/ProcessTable.hpp"

namespace tolvex {
namespace {

TEST(AudioProcessesDescribe, NamesEachEntryWithItsPidAndDirections) {
    const pid_t self = getpid();
    // This process certainly exists, so its pid can stand for an entry without a name, which
    // describe() must fill in from the process table.
    const auto selfName = platform::ProcessTable::commandName(self);
    ASSERT_FALSE(selfName.empty());
    struct Case {
        std::vector<AudioProcesses::Entry> entries;
        std::string expected;
    };
    // A given name is used as it is, an empty list gives empty text, and an entry with neither
    // direction leaves nothing after the comma.
    for (const auto& [entries, expected] : std::vector<Case>{
             {{}, ""},
             {{{812, "org.example.Player", true, false}, {self, "", true, true}},
              "org.example.Player (pid 812, out), " + selfName + " (pid " + std::to_string(self) + ", out+in)"},
             {{{97, "parec", false, true}}, "parec (pid 97, in)"},
             {{{5, "Плеер 🎵", false, false}}, "Плеер 🎵 (pid 5, )"},
         }) {
        EXPECT_EQ(AudioProcesses::describe(entries), expected);
    }
}

}  // namespace
}  // namespace tolvex
