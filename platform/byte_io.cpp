/*
 * Converts between little-endian bytes and values by shifting, so the host's byte order and
 * alignment do not matter. Reads go through take, which checks the bounds, advances the position
 * and makes a failure permanent; the typed getters turn its null into a zero value. The writer
 * appends to a growing buffer, and the patch methods fill in earlier places.
 */
#include "platform/byte_io.h"

namespace platform {

const uint8_t *ByteReader::take(size_t n) {
    // m_pos never passes m_size, so the subtraction cannot wrap, whereas m_pos + n could. At
    // position 8 of 10, asking for 4 fails because 4 > 2, and the position stays at 8.
    if (!m_ok || n > m_size - m_pos) {
        m_ok = false;
        return nullptr;
    }
    const uint8_t *p = m_data + m_pos;
    m_pos += n;
    return p;
}

bool ByteReader::seek(size_t pos) {
    // Seeking exactly to the end is allowed. A reader that has failed is not revived by a seek.
    if (!m_ok || pos > m_size) {
        m_ok = false;
        return false;
    }
    m_pos = pos;
    return true;
}

bool ByteReader::skip(size_t n) { return take(n) != nullptr; }

bool ByteReader::u8(uint8_t &v) {
    const uint8_t *p = take(1);
    v = p ? p[0] : 0;
    return p != nullptr;
}

bool ByteReader::u16(uint16_t &v) {
    const uint8_t *p = take(2);
    v = p ? LoadU16(p) : 0;
    return p != nullptr;
}

bool ByteReader::u32(uint32_t &v) {
    const uint8_t *p = take(4);
    v = p ? LoadU32(p) : 0;
    return p != nullptr;
}

bool ByteReader::i16(int16_t &v) {
    uint16_t u = 0;
    bool r = u16(u);
    v = static_cast<int16_t>(u);
    return r;
}

bool ByteReader::i32(int32_t &v) {
    uint32_t u = 0;
    bool r = u32(u);
    v = static_cast<int32_t>(u);
    return r;
}

bool ByteReader::f64(double &v) {
    const uint8_t *p = take(8);
    if (!p) {
        v = 0;
        return false;
    }
    // The low 32 bits come first, matching ByteWriter::f64.
    uint64_t bits = uint64_t(LoadU32(p)) | (uint64_t(LoadU32(p + 4)) << 32);
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

bool ByteReader::bytes(void *out, size_t n) {
    const uint8_t *p = take(n);
    if (!p) {
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, p, n);
    return true;
}

bool ByteReader::bytes(std::string &out, size_t n) {
    const uint8_t *p = take(n);
    if (!p) {
        out.clear();
        return false;
    }
    out.assign(reinterpret_cast<const char *>(p), n);
    return true;
}

bool ByteReader::bytes(std::vector<uint8_t> &out, size_t n) {
    const uint8_t *p = take(n);
    if (!p) {
        out.clear();
        return false;
    }
    out.assign(p, p + n);
    return true;
}

bool ByteReader::fixedString(char *out, size_t n) {
    // With no room for a terminator, n - 1 would wrap around.
    if (n == 0)
        return m_ok;
    bool r = bytes(out, n);
    out[n - 1] = '\0';
    return r;
}

void ByteWriter::u16(uint16_t v) {
    m_buf.push_back(uint8_t(v));
    m_buf.push_back(uint8_t(v >> 8));
}

void ByteWriter::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        m_buf.push_back(uint8_t(v >> (8 * i)));
}

void ByteWriter::f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(uint32_t(bits));
    u32(uint32_t(bits >> 32));
}

void ByteWriter::bytes(const void *p, size_t n) {
    const uint8_t *b = static_cast<const uint8_t *>(p);
    m_buf.insert(m_buf.end(), b, b + n);
}

void ByteWriter::fixedString(const char *s, size_t n) {
    if (n == 0)
        return;
    // At most n - 1 bytes are taken, so at least one zero follows: "ABCDE" with n = 4 is stored as
    // "ABC" and a zero. Null gives n zeros.
    size_t len = s ? strnlen(s, n - 1) : 0;
    bytes(s, len);
    zeros(n - len);
}

void ByteWriter::patchU32(size_t pos, uint32_t v) {
    // A patch never grows the buffer; a place not fully written yet is ignored.
    if (pos + 4 <= m_buf.size())
        StoreU32(m_buf.data() + pos, v);
}

void ByteWriter::patchU16(size_t pos, uint16_t v) {
    if (pos + 2 <= m_buf.size())
        StoreU16(m_buf.data() + pos, v);
}

} // namespace platform
