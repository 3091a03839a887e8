#pragma once

#include <cstddef>
#include <filesystem>

#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

// What config.json holds, read without trusting it: the store at load and the language choice before any window
// read it the same way. A file too large or too deeply nested for settings is not parsed (either could only come
// from damage or another program, and either could exhaust the memory or the stack); anything but a regular file
// is not opened for reading at all, so a FIFO cannot hold the caller up. Reading never throws and never changes the
// file.
struct SettingsFile {
    enum class State {
        missing,  // no file: a fresh start
        read,     // a JSON object: `settings` holds it
        damaged,  // there, but not settings: not readable, not a regular file, too large or deep, not an object
    };

    static constexpr std::size_t maxBytes = std::size_t{8} << 20;
    static constexpr int maxNesting = 64;

    State state = State::missing;
    SettingsMap settings;

    static SettingsFile read(const std::filesystem::path& file);
};

}  // namespace tolvex
