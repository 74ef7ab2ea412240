// CRC-16/MODBUS, the check the machines verify on every job packet.
#pragma once

#include <cstddef>
#include <cstdint>

// Reflected polynomial 0xA001, start 0xFFFF, no final XOR: "123456789" gives 0x4B37. The
// packets carry it high-order byte first (put_crc16).
uint16_t crc16_modbus(const unsigned char* data, size_t length);

// Appends the CRC of data high-order byte first, as the machines read it.
inline void put_crc16(uint16_t crc, unsigned char out[2]) {
    out[0] = static_cast<unsigned char>(crc >> 8);
    out[1] = static_cast<unsigned char>(crc & 0xFF);
}
