#pragma once
// Between synthetic forms (top row first) and image descriptors (bottom row
// first), and small file builders for the image tests.
#include "platform/imaging/rastio.h"
#include "support/synthetic_form.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

// A descriptor owning a copy of the form's picture (1 bit per pixel).
class Pict {
public:
    Pict() { InitCPictInfo(&pi); }
    explicit Pict(const synthetic::Form &form) : Pict() { assign(form); }
    ~Pict() { ClearCPictInfo(&pi); }
    Pict(const Pict &) = delete;
    Pict &operator=(const Pict &) = delete;

    void assign(const synthetic::Form &form);
    void setFile(const std::string &path);
    // Pixel of image row y counted from the top (1 black / ink).
    int at(int x, int y) const;
    // The picture back as a form (bi-level: ink; grey: nonzero).
    synthetic::Form toForm(int dpi = 300) const;

    CPictInfo pi;
    char name[4096] = {};
};

// Same size and the same pixels.
bool SamePixels(const synthetic::Form &a, const synthetic::Form &b);

// A little-endian byte buffer for hand-made files.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes &u8(unsigned x) { v.push_back(uint8_t(x)); return *this; }
    Bytes &u16(unsigned x) { u8(x & 0xFF); return u8((x >> 8) & 0xFF); }
    Bytes &u32(uint32_t x) { u16(x & 0xFFFF); return u16(x >> 16); }
    Bytes &zeros(size_t n) { v.insert(v.end(), n, 0); return *this; }
};

struct BmpSpec {
    int width = 40;
    int height = 30;
    int bitCount = 1;
    uint32_t infoSize = 40;
    uint32_t compression = 0;
    uint32_t ppm = 11811; // 300 dpi
    bool blackFirst = false;                 // palette: black, white
    std::vector<uint32_t> palette;           // overrides the two entries (0x00RRGGBB)
    bool topDown = false;                    // negative height
    bool inkInPadding = false;               // padding bits past the width say black
    long long declaredSize = -1;             // file header's size; -1: the real one
    long long truncate = -1;                 // cut the file to this many bytes
};

// A BMP of the form's picture (1-bit, or 8-bit grey with bitCount 8).
std::vector<uint8_t> MakeBmp(const synthetic::Form &form, const BmpSpec &spec);

// Writes bi-level pages with libtiff directly, the way other programs do:
// rows in strips of 7, the given photometric interpretation, fill order,
// compression and resolution.
void WriteTiffDirect(const std::string &path, const std::vector<synthetic::Form> &pages, uint16_t photometric,
                     uint16_t fillOrder, uint16_t compression, uint16_t unit, float res);

// One directory entry of a hand-made TIFF; kAtData stands for the offset of
// the data that follows the directory.
struct TiffEntry {
    uint16_t tag;
    uint16_t type; // 3 SHORT, 4 LONG
    uint32_t count;
    uint32_t value;
};
constexpr uint32_t kAtData = 0xFFFFFFFF;
// A little-endian TIFF of one directory (entries in tag order) and data.
std::vector<uint8_t> MakeTiff(const std::vector<TiffEntry> &entries, const std::vector<uint8_t> &data);

} // namespace imagetest
