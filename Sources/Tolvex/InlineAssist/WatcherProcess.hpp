#pragma once

#include <string_view>

namespace tolvex {

// A running fieldwatch. Stand-in until the launch lands.
class WatcherProcess {
public:
    bool running() const { return false; }
    void write(std::string_view) {}
    void terminate() {}
};

}  // namespace tolvex
