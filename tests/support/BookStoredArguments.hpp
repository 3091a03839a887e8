#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tolvex::test {

// Arguments for the reader model's operations, read one after the other from the tail of a fuzz input. Most
// values cost one byte and land near zero, where the edge cases lie; a marker byte takes the next bytes as they
// stand, so the 64-bit extremes, NaN and the infinities are reached too. Once the bytes run out every value is 0.
class BookStoredArguments {
public:
    explicit BookStoredArguments(std::string_view bytes) : bytes(bytes) {}

    // -16 to 207 from one byte; 0xE0 to 0xF7: a 16-bit value follows; from 0xF8: a raw 64-bit value follows.
    std::int64_t integer() {
        const unsigned char marker = next();
        if (marker < 0xE0) return static_cast<std::int64_t>(marker) - 16;
        if (marker < 0xF8) return raw<std::int16_t>();
        return raw<std::int64_t>();
    }

    // -4 to 51.75 in quarters from one byte; from 0xE0: a raw double follows.
    double real() {
        const unsigned char marker = next();
        if (marker < 0xE0) return (static_cast<double>(marker) - 16) / 4;
        return raw<double>();
    }

    bool flag() { return next() % 2 == 1; }

    // 0 to `most`.
    std::size_t count(std::size_t most) { return bytes.empty() ? 0 : next() % (most + 1); }

    // Up to 255 bytes taken as they stand: any bytes, not only UTF-8.
    std::string_view text() {
        const std::size_t length = std::min<std::size_t>(next(), bytes.size());
        const std::string_view taken = bytes.substr(0, length);
        bytes.remove_prefix(length);
        return taken;
    }

private:
    unsigned char next() {
        if (bytes.empty()) return 16;  // reads as 0 and as the shortest text
        const auto byte = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
        return byte;
    }

    template <class T>
    T raw() {
        char buffer[sizeof(T)] = {};
        const std::size_t length = std::min(sizeof(T), bytes.size());
        std::memcpy(buffer, bytes.data(), length);
        bytes.remove_prefix(length);
        T value;
        std::memcpy(&value, buffer, sizeof(T));
        return value;
    }

    std::string_view bytes;
};

}  // namespace tolvex::test
