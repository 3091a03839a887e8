#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace tolvex::test {

// A notices folder of the app's licence and one component with its licence file, as the notices pages read it.
inline void writeSampleNotices(const std::filesystem::path& folder) {
    const std::map<std::string, std::string> files{
        {"index.json", R"({"app": "COPYING", "groups": [{"id": "engines", "items": [{"name": "libcurl",
            "by": "Daniel Stenberg", "version": "8", "license": "curl", "url": "https://curl.se",
            "files": ["curl.txt"]}]}]})"},
        {"COPYING", "The GNU General Public License, version 3 or later.\n"},
        {"curl.txt", "COPYRIGHT AND PERMISSION NOTICE\n\nCopyright (c) Daniel Stenberg.\n"},
    };
    for (const auto& [name, text] : files) std::ofstream(folder / name, std::ios::binary) << text;
}

}  // namespace tolvex::test
