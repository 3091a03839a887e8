#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace tolvex {

// A one-pass byte stream, such as a response body while it arrives.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Blocks for the next bytes (never an empty chunk); nothing at the end of the stream. Throws the stream's
    // failure (a lost connection, a timeout, CancellationError).
    virtual std::optional<std::string> next() = 0;
};

// A streamed line that grew beyond ByteLines::maxLineBytes. A broken or hostile endpoint must not make the
// reader buffer without bound.
class LineTooLong : public std::runtime_error {
public:
    LineTooLong();
};

// The non-empty text lines of a byte stream, cut as each line end arrives. LF and CR LF end a line; a carriage
// return anywhere else stays in the line; empty lines are skipped; the last line needs no line end. Lines come
// without their line end, decoded as UTF-8 with every ill-formed sequence replaced by U+FFFD.
// Read by one thread at a time. Dropping it drops the stream (a running transfer is aborted).
class ByteLines {
public:
    static constexpr std::size_t maxLineBytes = std::size_t{16} << 20;

    explicit ByteLines(std::unique_ptr<ByteStream> bytes);

    // The next line; nothing at the end. A failure of the stream is thrown unchanged and drops the line being
    // assembled; a line longer than maxLineBytes throws LineTooLong. After the end or a failure, nothing.
    std::optional<std::string> next();

private:
    [[noreturn]] void fail();  // ends the lines and rethrows the current exception

    std::unique_ptr<ByteStream> bytes_;
    std::string chunk_;         // bytes read from the stream and not yet cut
    std::size_t position_ = 0;  // the first uncut byte of chunk_
    bool ended_ = false;
};

}  // namespace tolvex
