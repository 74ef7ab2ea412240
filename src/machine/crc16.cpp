#include "machine/crc16.h"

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

}  // namespace

uint16_t crc16_modbus(const unsigned char* data, size_t length) {
    const auto& t = kTables;
    uint16_t crc = 0xFFFF;
    size_t i = 0;
    for (; i + kSlice <= length; i += kSlice) {
        const unsigned char* b = data + i;
        const unsigned x = crc ^ (b[0] | (unsigned(b[1]) << 8));
        crc = static_cast<uint16_t>(t[kSlice - 1][x & 0xFF] ^ t[kSlice - 2][x >> 8] ^ rest(t, b, std::make_index_sequence<kSlice - 2>()));
    }
    for (; i < length; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ data[i]) & 0xFF]);
    return crc;
}
