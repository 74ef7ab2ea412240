#include "machine/crc16.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>
#include <utility>

namespace {

constexpr size_t kSlice = 16;
using Tables = std::array<std::array<uint16_t, 256>, kSlice>;

// t[0][v]: one step of the reflected polynomial for the byte v; t[k][v]: the byte v followed by
// k zero bytes. Sixteen bytes then take sixteen independent lookups instead of a chain of
// sixteen: every job packet is checked on both ends of the transfer.
constexpr Tables make_tables() {
    Tables t{};
    for (unsigned v = 0; v < 256; ++v) {
        uint16_t crc = static_cast<uint16_t>(v);
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        t[0][v] = crc;
    }
    for (size_t k = 1; k < kSlice; ++k)
        for (unsigned v = 0; v < 256; ++v) t[k][v] = static_cast<uint16_t>((t[k - 1][v] >> 8) ^ t[0][t[k - 1][v] & 0xFF]);
    return t;
}
constexpr Tables kTables = make_tables();

// The lookups of bytes 2 to kSlice - 1 of a block, written out.
template <size_t... K>
unsigned rest(const Tables& t, const unsigned char* b, std::index_sequence<K...>) {
    return (t[kSlice - 3 - K][b[K + 2]] ^ ...);
}

uint16_t by_tables(uint16_t crc, const unsigned char* data, size_t length) {
    const auto& t = kTables;
    size_t i = 0;
    for (; i + kSlice <= length; i += kSlice) {
        const unsigned char* b = data + i;
        const unsigned x = crc ^ (b[0] | (unsigned(b[1]) << 8));
        crc = static_cast<uint16_t>(t[kSlice - 1][x & 0xFF] ^ t[kSlice - 2][x >> 8] ^ rest(t, b, std::make_index_sequence<kSlice - 2>()));
    }
    for (; i < length; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ data[i]) & 0xFF]);
    return crc;
}

#if defined(__x86_64__)
// x^e mod P for P = x^16 + x^15 + x^2 + 1, the polynomial of 0xA001 written unreflected.
constexpr uint32_t x_pow_mod(int e) {
    uint32_t r = 1;
    for (int i = 0; i < e; ++i) {
        r <<= 1;
        if (r & 0x10000) r ^= 0x18005;
    }
    return r;
}

// A fold constant as the carry-less multiply wants it: x times (x^e mod P), a polynomial of
// degree 1 to 16, with bit i holding the coefficient of x^(64 - i). Multiplied by a 64-bit half
// of the block register (bit i: x^(63 - i)), it gives a 128-bit register of the same layout.
constexpr uint64_t fold_constant(int e) {
    const uint32_t q = x_pow_mod(e) << 1;
    uint64_t k = 0;
    for (int d = 1; d <= 16; ++d)
        if (q >> d & 1) k |= uint64_t(1) << (64 - d);
    return k;
}

// Sixteen bytes at a time with the carry-less multiply: the register holds the bytes read so
// far reduced to sixteen, congruent to them modulo P at the same place in the message, and the
// tables finish those sixteen and the tail. The start value 0xFFFF enters as the first two
// bytes inverted, which is what a start value does.
__attribute__((target("pclmul,sse2"))) uint16_t by_folding(const unsigned char* data, size_t length) {
    const __m128i k = _mm_set_epi64x(static_cast<long long>(fold_constant(127)), static_cast<long long>(fold_constant(191)));
    __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), _mm_cvtsi32_si128(0xFFFF));
    size_t i = 16;
    for (; i + 16 <= length; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        a = _mm_xor_si128(b, _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)));
    }
    unsigned char head[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(head), a);
    return by_tables(by_tables(0, head, sizeof head), data + i, length - i);
}

const bool kFolding = __builtin_cpu_supports("pclmul");
#endif

}  // namespace

uint16_t crc16_modbus(const unsigned char* data, size_t length) {
#if defined(__x86_64__)
    if (length >= 32 && kFolding) return by_folding(data, length);
#endif
    return by_tables(0xFFFF, data, length);
}
