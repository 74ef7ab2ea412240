// Binary records, little-endian, field by field. The reader is a bounded cursor: every call
// fails, and changes nothing, when too few bytes remain; the writer mirrors it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vorn {

// Turns byte strings into numbers and back. The reader walks a view it does not own, so the bytes
// must outlive it, and its fixed-width calls go through le and bytes, where the length is checked
// before the cursor moves. The writer appends to a string of its own, so fields must be read back
// in the order they were written.
class ByteReader {
public:
    explicit ByteReader(std::string_view data) : m_data(data) {}

    size_t remaining() const { return m_data.size() - m_pos; }
    size_t pos() const { return m_pos; }
    bool skip(size_t n) {
        // Compares n with what is left instead of adding it to the position, since a huge n could
        // wrap that sum around.
        if (remaining() < n) return false;
        m_pos += n;
        return true;
    }
    bool bytes(void* dst, size_t n) {
        if (remaining() < n) return false;
        std::memcpy(dst, m_data.data() + m_pos, n);
        m_pos += n;
        return true;
    }
    bool i32(int32_t* v) { return le(v); }
    bool u32(uint32_t* v) { return le(v); }
    bool i16(int16_t* v) { return le(v); }
    bool u16(uint16_t* v) { return le(v); }
    bool u8(uint8_t* v) { return le(v); }
    bool f64(double* v) { return le(v); }
    bool f32(float* v) { return le(v); }
    // Elements are read one at a time: with 10 bytes left and a count of 3, two are stored, the
    // call fails and 2 bytes remain.
    bool i32(int* v, int count) {
        for (int i = 0; i < count; ++i)
            if (!i32(&v[i])) return false;
        return true;
    }
    bool f64(double* v, int count) {
        for (int i = 0; i < count; ++i)
            if (!f64(&v[i])) return false;
        return true;
    }

private:
    template <class T>
    bool le(T* v) {
        // The bytes are copied as they lie in memory, so multi-byte values need a little-endian
        // host.
        static_assert(std::endian::native == std::endian::little || sizeof(T) == 1);
        return bytes(v, sizeof(T));
    }
    std::string_view m_data;
    size_t m_pos = 0;
};

class ByteWriter {
public:
    std::string& data() { return m_data; }
    const std::string& data() const { return m_data; }
    void bytes(const void* src, size_t n) { m_data.append(static_cast<const char*>(src), n); }
    void i32(int32_t v) { le(v); }
    void u32(uint32_t v) { le(v); }
    void i16(int16_t v) { le(v); }
    void u16(uint16_t v) { le(v); }
    void u8(uint8_t v) { le(v); }
    void f64(double v) { le(v); }
    void f32(float v) { le(v); }
    void i32(const int* v, int count) {
        for (int i = 0; i < count; ++i) i32(v[i]);
    }
    void f64(const double* v, int count) {
        for (int i = 0; i < count; ++i) f64(v[i]);
    }
    void zeros(size_t n) { m_data.append(n, '\0'); }

private:
    template <class T>
    void le(T v) {
        bytes(&v, sizeof(T));
    }
    std::string m_data;
};

}  // namespace vorn
