#pragma once

#include <zlib.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvex::bench {

// Raw inflate of `input` into `output`, up to its size; the bytes made. The baseline the book readers' inflating
// is measured against.
inline std::size_t rawInflate(std::string_view input, std::string& output) {
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    inflate(&stream, Z_FINISH);
    const std::size_t made = stream.total_out;
    inflateEnd(&stream);
    return made;
}

}  // namespace tolvex::bench
