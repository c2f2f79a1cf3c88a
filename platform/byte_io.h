#pragma once
// Bounds-checked little-endian reading and writing of the program's binary
// files. The files keep the layouts of a 32-bit Windows program; every format
// is (de)serialised member by member through these two classes, never by
// dumping structs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A reader that fails once and stays failed: after any short read every
// further read returns false and yields zeros, so a caller may read a whole
// record and check ok() once.
class ByteReader {
public:
    ByteReader(const void *data, size_t size)
        : m_data(static_cast<const uint8_t *>(data)), m_size(size) {}
    explicit ByteReader(const std::vector<uint8_t> &buf) : ByteReader(buf.data(), buf.size()) {}
    explicit ByteReader(std::string_view buf) : ByteReader(buf.data(), buf.size()) {}

    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_ok ? m_size - m_pos : 0; }
    // True when at least n more bytes can be read; use before sizing an
    // allocation from a count read from the file.
    bool has(size_t n) const { return m_ok && n <= m_size - m_pos; }
    // Marks the reader failed (for a value that is out of range).
    void fail() { m_ok = false; }

    bool seek(size_t pos);
    bool skip(size_t n);

    bool u8(uint8_t &v);
    bool u16(uint16_t &v);
    bool u32(uint32_t &v);
    bool i16(int16_t &v);
    bool i32(int32_t &v);
    bool f64(double &v);
    bool bytes(void *out, size_t n);
    bool bytes(std::string &out, size_t n);
    bool bytes(std::vector<uint8_t> &out, size_t n);
    // A fixed char[n] field: copies n bytes and forces the last one to 0 so
    // the buffer always holds a terminated string.
    bool fixedString(char *out, size_t n);

    // Convenience forms returning the value (0 after a failure).
    uint8_t u8() { uint8_t v = 0; u8(v); return v; }
    uint16_t u16() { uint16_t v = 0; u16(v); return v; }
    uint32_t u32() { uint32_t v = 0; u32(v); return v; }
    int16_t i16() { int16_t v = 0; i16(v); return v; }
    int32_t i32() { int32_t v = 0; i32(v); return v; }

private:
    const uint8_t *take(size_t n);

    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

class ByteWriter {
public:
    ByteWriter() = default;

    const std::vector<uint8_t> &data() const { return m_buf; }
    std::vector<uint8_t> &data() { return m_buf; }
    std::vector<uint8_t> take() { return std::move(m_buf); }
    size_t size() const { return m_buf.size(); }
    void reserve(size_t n) { m_buf.reserve(n); }

    void u8(uint8_t v) { m_buf.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f64(double v);
    void bytes(const void *p, size_t n);
    void bytes(std::string_view s) { bytes(s.data(), s.size()); }
    void zeros(size_t n) { m_buf.insert(m_buf.end(), n, 0); }
    // A 32-bit pointer slot of the original layout: always written as 0.
    void nullPointer() { u32(0); }
    // A fixed char[n] field: the string cut to n-1 bytes, zero-padded.
    void fixedString(const char *s, size_t n);

    // Overwrite at an earlier position (for counts known only afterwards).
    void patchU32(size_t pos, uint32_t v);
    void patchU16(size_t pos, uint16_t v);

private:
    std::vector<uint8_t> m_buf;
};

// Little-endian access into raw buffers (the record store's pages).
inline uint16_t LoadU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void StoreU16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void StoreU32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

} // namespace platform
