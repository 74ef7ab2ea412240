#include "machine/crc16.h"

#include <array>

namespace {

using Tables = std::array<std::array<uint16_t, 256>, 8>;

// t[0][v]: one step of the reflected polynomial for the byte v; t[k][v]: the byte v followed by
// k zero bytes. Eight bytes then take eight independent lookups instead of a chain of eight:
// every job packet is checked on both ends of the transfer.
constexpr Tables make_tables() {
    Tables t{};
    for (unsigned v = 0; v < 256; ++v) {
        uint16_t crc = static_cast<uint16_t>(v);
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        t[0][v] = crc;
    }
    for (size_t k = 1; k < 8; ++k)
        for (unsigned v = 0; v < 256; ++v) t[k][v] = static_cast<uint16_t>((t[k - 1][v] >> 8) ^ t[0][t[k - 1][v] & 0xFF]);
    return t;
}
constexpr Tables kTables = make_tables();

}  // namespace

uint16_t crc16_modbus(const unsigned char* data, size_t length) {
    const auto& t = kTables;
    uint16_t crc = 0xFFFF;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const unsigned char* b = data + i;
        const unsigned x = crc ^ (b[0] | (unsigned(b[1]) << 8));
        crc = static_cast<uint16_t>(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][b[2]] ^ t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^
                                    t[1][b[6]] ^ t[0][b[7]]);
    }
    for (; i < length; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ data[i]) & 0xFF]);
    return crc;
}
