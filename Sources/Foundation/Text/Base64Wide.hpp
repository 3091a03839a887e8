#pragma once

#include <cstddef>

// Standard base64 eight groups at a time with the processor's 256-bit instructions, for the megabytes of speech that
// cross the speech server's pipe. Each function handles the leading whole blocks of eight groups it can and says
// how many groups that was; the caller does the rest one group at a time. None where the processor lacks AVX2.
namespace tolvex::text::base64wide {

// Encodes groups of 3 bytes from `bytes` into 4 letters each at `letters`. `size` is how many bytes may be read:
// a block is taken only when its 24 bytes and 4 more lie within them.
std::size_t encode(const unsigned char* bytes, std::size_t size, char* letters);

// Decodes up to `groups` groups of 4 letters from `letters` into 3 bytes each at `bytes`, stopping before the
// first block that holds a character outside the alphabet (padding included).
std::size_t decode(const char* letters, std::size_t groups, unsigned char* bytes);

}  // namespace tolvex::text::base64wide
