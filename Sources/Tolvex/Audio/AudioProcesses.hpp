#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The programs that play or record sound right now, for diagnostics: the streams of the sound server that name
// their process.
namespace tolvex::AudioProcesses {

struct Entry {
    pid_t pid = 0;
    std::string bundleID;  // the program's own id, else the name of its program file; empty when the server has none
    bool output = false;   // it plays
    bool input = false;    // it records
    bool operator==(const Entry&) const = default;
};

// One entry per process, in the order their first streams appear (playing streams first). Any thread; empty
// without a server.
std::vector<Entry> active();

// "name (pid 812, out), other (pid 97, out+in)": each entry's bundle id, else the kernel's name of its process.
std::string describe(const std::vector<Entry>& entries);

}  // namespace tolvex::AudioProcesses
