#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookZip.hpp"

namespace tolvex::test {

// What is wrong with how BookZip took one input of the archive fuzz target, or empty when nothing is: an odd first
// byte gives small caps (so the budget paths are reached with small inputs), an even one the defaults; the rest is
// the archive. It must open or be refused as corrupted or too large; then every member and a few fixed names are
// read, each path twice, and the work counter must never fall, never pass its cap and grow by exactly what a read
// returned.
inline std::string bookZipInputProblem(std::string_view input) {
    if (input.empty()) return {};
    const bool small = static_cast<unsigned char>(input[0]) % 2 == 1;
    std::optional<BookZip> zip;
    try {
        if (small) {
            zip.emplace(input.substr(1), 4'096, 16'384);
        } else {
            zip.emplace(input.substr(1));
        }
    } catch (const BookParseError& error) {
        const bool expected =
            error.kind() == BookParseError::Kind::corrupted || error.kind() == BookParseError::Kind::tooLarge;
        return expected ? std::string() : "unexpected error: " + error.errorDescription();
    }
    if (zip->orderedPaths().size() != zip->entriesByPath().size()) return "paths and entries differ in number";
    for (const std::string& path : zip->orderedPaths()) {
        const auto entry = zip->entriesByPath().find(path);
        if (entry == zip->entriesByPath().end() || entry->second.path != path) return "path without its entry: " + path;
        if (BookZip::normalizePath(path) != path) return "path not normalised: " + path;
    }
    std::vector<std::string> paths = zip->orderedPaths();
    for (const char* name : {"mimetype", "META-INF/container.xml", "../x", "A.TXT", "word\\document.xml"})
        paths.emplace_back(name);
    for (const std::string& path : paths) {
        for (int pass = 0; pass < 2; ++pass) {
            const std::int64_t before = zip->inflatedBytes();
            const std::optional<std::string> bytes = zip->data(path);
            const std::int64_t after = zip->inflatedBytes();
            if (after < before) return "inflatedBytes fell reading " + path;
            if (after > zip->maxTotalBytes()) return "inflatedBytes passed its cap reading " + path;
            if (bytes && static_cast<std::int64_t>(bytes->size()) > zip->maxEntryBytes())
                return "a read passed the member cap: " + path;
            if (bytes && after - before != static_cast<std::int64_t>(bytes->size()))
                return "a read's cost is not its length: " + path;
        }
    }
    return {};
}

}  // namespace tolvex::test
