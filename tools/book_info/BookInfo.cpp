// book_info FILE...: reads each file as the book format its extension names and prints one JSON line per file,
// the book's stored form or {"file", "error", "message"}; exits with 1 when any file could not be read as a book.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "Books/BookFormat.hpp"
#include "Books/BookJSON.hpp"
#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Files/FileBytes.hpp"

namespace {

using nlohmann::json;

json failure(const std::string& file, std::string_view kind, const std::string& message) {
    return {{"file", file}, {"error", kind}, {"message", message}};
}

// The book in the file, or why there is none. A symbolic link, a folder, a FIFO or a device is not read: the tool
// looks at book files, and reading a FIFO would wait for a writer.
json bookInfo(const std::string& file) {
    const std::optional<tolvex::BookFormat> format = tolvex::BookFormats::detect(file);
    if (!format) return failure(file, "unknownFormat", "no book format has this file's extension");
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return failure(file, "unreadable", std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return failure(file, "unreadable", "not a regular file");
    if (info.st_size > tolvex::maxFileBytes(*format))
        return failure(file, "unreadable", "larger than " + std::to_string(tolvex::maxFileBytes(*format)) + " bytes");
    try {
        return tolvex::toJson(tolvex::BookParsers::parse(tolvex::readFileBytes(file), *format, file));
    } catch (const tolvex::BookParseError& error) {
        return failure(file, tolvex::kindName(error.kind()), error.errorDescription());
    } catch (const std::system_error& error) {
        return failure(file, "unreadable", error.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: book_info FILE...\n";
        return 2;
    }
    int status = 0;
    for (int at = 1; at < argc; ++at) {
        const json line = bookInfo(argv[at]);
        if (line.contains("error")) status = 1;
        std::cout << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    }
    return status;
}
