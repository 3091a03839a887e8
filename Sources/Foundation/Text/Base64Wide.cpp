#include "Text/Base64Wide.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tolvex::text::base64wide {

#if defined(__x86_64__)
namespace {

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Each 32-bit lane of `bits` holds one group's 24 bits (the first byte highest); gives its four letters.
__attribute__((target("avx2"))) __m256i letters(__m256i bits) {
    // The four 6-bit indices into the lane's four bytes, first index first.
    const __m256i sixBits = _mm256_set1_epi32(0x3F);
    __m256i index = _mm256_and_si256(_mm256_srli_epi32(bits, 18), sixBits);
    index = _mm256_or_si256(index, _mm256_and_si256(_mm256_srli_epi32(bits, 4), _mm256_slli_epi32(sixBits, 8)));
    index = _mm256_or_si256(index, _mm256_and_si256(_mm256_slli_epi32(bits, 10), _mm256_slli_epi32(sixBits, 16)));
    index = _mm256_or_si256(index, _mm256_and_si256(_mm256_slli_epi32(bits, 24), _mm256_slli_epi32(sixBits, 24)));
    // What to add to an index to make its letter, looked up by its range: 0 for 26...51 ("a"), 1...10 for 52...61
    // ("0"), 11 for 62 ("+"), 12 for 63 ("/") and 13 for 0...25 ("A").
    __m256i range = _mm256_subs_epu8(index, _mm256_set1_epi8(51));
    const __m256i belowLower = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), index);
    range = _mm256_or_si256(range, _mm256_and_si256(belowLower, _mm256_set1_epi8(13)));
    const __m256i shifts = _mm256_setr_epi8(71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 65, 0, 0,  //
                                            71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 65, 0, 0);
    return _mm256_add_epi8(index, _mm256_shuffle_epi8(shifts, range));
}

__attribute__((target("avx2"))) std::size_t encodeAvx2(const unsigned char* bytes, std::size_t size, char* out) {
    // Each 128-bit half takes four groups: their bytes reversed into a 32-bit lane each.
    const __m256i spread = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1,  //
                                            2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    std::size_t groups = 0;
    for (; 3 * groups + 28 <= size; groups += 8) {
        const unsigned char* in = bytes + 3 * groups;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
        const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * groups), letters(_mm256_shuffle_epi8(both, spread)));
    }
    return groups;
}

// All ones in the bytes of `text` from `low` to `high`; bytes from 128 on count as negative and are in no range.
__attribute__((target("avx2"))) __m256i within(__m256i text, char low, char high) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(text, _mm256_set1_epi8(static_cast<char>(low - 1))),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(high + 1)), text));
}

// Whether every byte of `text` is a letter of the alphabet, and what each one adds to make its 6-bit value.
__attribute__((target("avx2"))) bool offsets(__m256i text, __m256i& offset) {
    const __m256i upper = within(text, 'A', 'Z'), lower = within(text, 'a', 'z'), digit = within(text, '0', '9');
    const __m256i plus = _mm256_cmpeq_epi8(text, _mm256_set1_epi8('+'));
    const __m256i slash = _mm256_cmpeq_epi8(text, _mm256_set1_epi8('/'));
    offset = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(upper, _mm256_set1_epi8(-65)), _mm256_and_si256(lower, _mm256_set1_epi8(-71))),
        _mm256_or_si256(_mm256_and_si256(digit, _mm256_set1_epi8(4)),
                        _mm256_or_si256(_mm256_and_si256(plus, _mm256_set1_epi8(19)),
                                        _mm256_and_si256(slash, _mm256_set1_epi8(16)))));
    const __m256i valid =
        _mm256_or_si256(_mm256_or_si256(upper, lower), _mm256_or_si256(digit, _mm256_or_si256(plus, slash)));
    return _mm256_movemask_epi8(valid) == -1;
}

__attribute__((target("avx2"))) std::size_t decodeAvx2(const char* letters, std::size_t groups, unsigned char* out) {
    // Per half, the three bytes of each group's 32-bit lane, first byte first, then four unused.
    const __m256i gather = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                            2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    std::size_t done = 0;
    for (; done + 8 <= groups; done += 8) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(letters + 4 * done));
        __m256i offset;
        if (!offsets(text, offset)) break;
        const __m256i values = _mm256_add_epi8(text, offset);
        // Pairs of 6-bit values into 12 bits, pairs of those into one group's 24 bits per 32-bit lane.
        const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
        const __m256i groupsBits = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(groupsBits, gather),
                                                          _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
        unsigned char* to = out + 3 * done;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(bytes));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 16), _mm256_extracti128_si256(bytes, 1));
    }
    return done;
}

}  // namespace

std::size_t encode(const unsigned char* bytes, std::size_t size, char* letters) {
    return hasAvx2() ? encodeAvx2(bytes, size, letters) : 0;
}

std::size_t decode(const char* letters, std::size_t groups, unsigned char* bytes) {
    return hasAvx2() ? decodeAvx2(letters, groups, bytes) : 0;
}

#else

std::size_t encode(const unsigned char*, std::size_t, char*) { return 0; }
std::size_t decode(const char*, std::size_t, unsigned char*) { return 0; }

#endif

}  // namespace tolvex::text::base64wide
