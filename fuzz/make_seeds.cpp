// Writes the seed corpora under fuzz/corpus: small, valid files of every
// kind and layout the readers take, made by the program's own writers
// (TIFF layouts the program does not write come from libtiff directly).
// Run by hand when a format changes: make_seeds <corpus folder>.
#include "model/attr/field_attr_list.h"
#include "model/attr/formula.h"
#include "model/records/record_store.h"
#include "model/template/template_access.h"
#include "model/template/template_file.h"
#include "platform/imaging/rastio.h"
#include "shell/app/settings_file.h"

#include <tiffio.h>

#include <QDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Set once in main before any writer runs, because Seed builds every path from it.
std::string g_root;

// Makes the folder as well, since the writers only open files and would fail in a missing one.
std::string Seed(const char *target, const char *name) {
    QDir().mkpath(QString::fromStdString(g_root + "/" + target));
    return g_root + "/" + target + "/" + name;
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The number also becomes the template's field count, so fields must be added in rising order from
// 1 without gaps.
void AddField(CTmpl &tmpl, int number, RECT rc) {
    CField *f = create_fld(&tmpl.pFields);
    f->rcField = rc;
    f->attr.nFieldNo = int16_t(number);
    f->attr.nKind = 1;
    tmpl.nFieldCount = int16_t(number);
}

void Template() {
    CTmpl tmpl;
    InitTmpl(tmpl);
    tmpl.nDpi = 300;
    AddField(tmpl, 1, RECT{10, 10, 200, 60});
    AddField(tmpl, 2, RECT{10, 80, 200, 130});
    WriteTmplFile(tmpl, Seed("fuzz_template", "two_fields.vlt"));
    ClearTmpl(tmpl);
}

void FieldAttr() {
    CField a{}, b{};
    a.attr.nFieldNo = 1;
    b.attr.nFieldNo = 2;
    CFieldAttrList list;
    list.AddNewField(&a, 12);
    list.AddNewField(&b, 10);
    // Looked up only after both fields are in the list; field 1 stays without a formula, so the
    // seed holds a record of each sort.
    FieldAttrRec *rec = list.FindField(2);
    rec->pFormula = new CFormula;
    rec->pFormula->Parse(2, "<1>*3+1");
    WriteBytes(Seed("fuzz_field_attr", "two_fields_formula.vlf"), list.Serialize());
}

void DataFile() {
    CRecordStore store;
    store.Open("");
    for (int r = 0; r < 3; ++r) {
        store.AppendRecord();
        // The literal is split because a hex escape takes in every hex digit that follows: joined
        // up, "abc" would become part of the second escape. Cell 2 is left unset, which puts a gap
        // between the filled cells.
        store.SetCell(r, 1, "\x82\xa0" "abc");
        store.SetCell(r, 3, std::to_string(r * 1000));
    }
    store.SaveAs(Seed("fuzz_data_file", "three_records.vld"));
}

// The paged parts of the reader: a first record of more cells than one row
// part holds (continued on the next page), then more records than one page
// has rows for. Short values keep it to three pages.
void PagedDataFile() {
    CRecordStore store;
    store.Open("");
    store.AppendRecord();
    for (int f = 1; f <= 300; ++f)
        store.SetCell(0, f, std::to_string(f));
    for (int r = 1; r <= 110; ++r) {
        store.AppendRecord();
        // The one filled cell moves about: record 1 fills cell 2, record 2 cell 3, record 3 cell
        // 1, so neighbouring records differ in layout.
        store.SetCell(r, 1 + r % 3, "v" + std::to_string(r));
    }
    store.SaveAs(Seed("fuzz_data_file", "paged_records.vld"));
}

// A form of many fields: kinds 1 to 4, digit boxes with their cells, one
// field with the extra rectangle.
void ManyFieldTemplate() {
    CTmpl tmpl;
    InitTmpl(tmpl);
    tmpl.nDpi = 300;
    for (int n = 1; n <= 6; ++n) {
        AddField(tmpl, n, RECT{10, 10 + 60 * n, 200, 60 + 60 * n});
        // The list is circular, so the head's pPrev is its last element, the field AddField has
        // just appended.
        CField *f = tmpl.pFields->pPrev;
        // Gives kinds 1, 2, 3, 4, 1, 2 for the six fields.
        f->attr.nKind = 1 + (n - 1) % 4;
        if (n % 2 == 0) {
            f->wFlags |= 0x01;
            f->attr.nCells = 3;
            // The cells lie inside the field, which spans 10 to 200: they run from 10 to 60, 70 to
            // 120 and 130 to 180, with the field's own top and bottom.
            for (int c = 0; c < 3; ++c)
                create_outline(&f->pCells)->rc = RECT{10 + 60 * c, 10 + 60 * n, 60 + 60 * c, 60 + 60 * n};
        }
        // Field 5 is odd and so has no digit cells; the extra rectangle is the only entry in its
        // pCells, and nCells is not raised for it.
        if (n == 5) {
            f->wFlags |= 0x80;
            create_outline(&f->pCells)->rc = RECT{5, 5, 9, 9};
        }
    }
    WriteTmplFile(tmpl, Seed("fuzz_template", "many_fields.vlt"));
    ClearTmpl(tmpl);
}

void Settings() {
    CVorlanSettings s;
    s.SetDefaultSettings();
    WriteBytes(Seed("fuzz_settings", "defaults.vle"), SerializeSettings(s));
}

// A 24 x 12 image with a frame and a diagonal, saved by the image library.
void SaveImage(const std::string &path, int16_t format, int bits, int16_t compression) {
    const int w = 24, h = 12;
    const int bpr = PictBytesPerRow(w, bits);
    std::vector<uint8_t> rows(size_t(bpr) * h, 0);
    // Rows are stored bottom up, so y = 0 lands in the last row, 11. With 1 bit, x = 10 sets 0x20
    // in byte 1; with 8 bits the value grows with x to 243 at x = 23, still within a byte. Only
    // depths of 1 and 8 fit these two branches.
    auto ink = [&](int x, int y) {
        uint8_t *row = rows.data() + size_t(h - 1 - y) * size_t(bpr);
        if (bits == 1)
            row[x / 8] |= uint8_t(0x80 >> (x % 8));
        else
            row[x] = uint8_t(128 + x * 5);
    };
    for (int x = 0; x < w; ++x)
        ink(x, 0), ink(x, h - 1), ink(x, x / 2);
    // The picture record gets a writable, null-terminated copy of the path. Like rows, it is only
    // pointed to, so both must live until the save returns.
    std::vector<char> name(path.begin(), path.end());
    name.push_back(0);
    CPictInfo pi;
    InitCPictInfo(&pi);
    pi.pszFileName = name.data();
    pi.pBits = rows.data();
    pi.nWidth = w;
    pi.nHeight = h;
    pi.nBytesPerRow = bpr;
    pi.nBitCount = int16_t(bits);
    pi.nDpi = 300;
    pi.nFormat = format;
    pi.nCompression = compression;
    SaveImageFileProc(&pi);
}

// Layouts libtiff writes that the program itself does not.
void RawTiff(const std::string &path, uint16_t bps, uint16_t spp, uint16_t photometric, bool tiled) {
    TIFF *t = TIFFOpen(path.c_str(), "w");
    // The height is no multiple of a tile or strip: 20 rows make strips of 8, 8 and 4, and the
    // second row of 16-pixel tiles reaches past the bottom edge.
    const uint32_t w = 32, h = 20;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
    if (photometric == PHOTOMETRIC_PALETTE) {
        // One entry for each possible sample, spread over the full 16-bit range: at 4 bits there
        // are 16 entries, with entry 1 at 4369 and entry 15 at 65535. The same map serves red,
        // green and blue, which gives a grey ramp.
        std::vector<uint16_t> map(size_t(1) << bps);
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(i * 65535 / (map.size() - 1));
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // Bits are rounded up to whole bytes: 32 pixels take 8 bytes at 2 bits grey and 96 bytes as
    // 8-bit RGB.
    const size_t row = (size_t(w) * bps * spp + 7) / 8;
    if (tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
        // The size follows from the tags, so depth, samples and tile dimensions must all be set
        // first; 8-bit RGBA gives 16 x 16 x 4 = 1024 bytes.
        std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
        for (size_t i = 0; i < tile.size(); ++i)
            tile[i] = uint8_t(i * 7);
        for (uint32_t y = 0; y < h; y += 16)
            for (uint32_t x = 0; x < w; x += 16)
                TIFFWriteTile(t, tile.data(), x, y, 0, 0);
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8u);
        std::vector<uint8_t> line(row);
        for (uint32_t y = 0; y < h; ++y) {
            for (size_t i = 0; i < row; ++i)
                line[i] = uint8_t(i * 13 + y);
            TIFFWriteScanline(t, line.data(), y, 0);
        }
    }
    // Closing writes the directory holding the tags, without which the file could not be read
    // back.
    TIFFClose(t);
}

void Images() {
    SaveImage(Seed("fuzz_bmp", "bilevel.bmp"), PICT_FMT_BMP, 1, PICT_COMP_NONE);
    SaveImage(Seed("fuzz_bmp", "grey.bmp"), PICT_FMT_BMP, 8, PICT_COMP_NONE);
    SaveImage(Seed("fuzz_tiff", "bilevel_g4.tif"), PICT_FMT_TIFF, 1, PICT_COMP_G4);
    SaveImage(Seed("fuzz_tiff", "bilevel_g3.tif"), PICT_FMT_TIFF, 1, PICT_COMP_G3);
    SaveImage(Seed("fuzz_tiff", "bilevel_none.tif"), PICT_FMT_TIFF, 1, PICT_COMP_NONE);
    SaveImage(Seed("fuzz_tiff", "grey.tif"), PICT_FMT_TIFF, 8, PICT_COMP_NONE);
    RawTiff(Seed("fuzz_tiff", "grey2_minisblack.tif"), 2, 1, PHOTOMETRIC_MINISBLACK, false);
    RawTiff(Seed("fuzz_tiff", "grey16.tif"), 16, 1, PHOTOMETRIC_MINISBLACK, false);
    RawTiff(Seed("fuzz_tiff", "grey8_tiled.tif"), 8, 1, PHOTOMETRIC_MINISWHITE, true);
    RawTiff(Seed("fuzz_tiff", "bilevel_tiled.tif"), 1, 1, PHOTOMETRIC_MINISWHITE, true);
    RawTiff(Seed("fuzz_tiff", "rgb.tif"), 8, 3, PHOTOMETRIC_RGB, false);
    RawTiff(Seed("fuzz_tiff", "rgba_tiled.tif"), 8, 4, PHOTOMETRIC_RGB, true);
    RawTiff(Seed("fuzz_tiff", "palette4.tif"), 4, 1, PHOTOMETRIC_PALETTE, false);
}

void Csv() {
    // Covers a doubled quote and a comma inside quotes, empty fields, the line ends \r\n, \n and a
    // lone \r, and a last field with no line end after it.
    WriteBytes(Seed("fuzz_csv", "quoted.csv"),
               {'a', ',', '"', 'b', '"', '"', 'c', '"', ',', '1', '2', '\r', '\n', '"', 'x', ',', 'y', '"', ',',
                0x82, 0xa0, 0x83, 0x7c, '\n', ',', ',', '\r', 'z'});
    // The lone quote near the end is plain text when read without the qualifier, and an unclosed
    // field when read with it.
    WriteBytes(Seed("fuzz_csv", "tabs.txt"), {'n', 'a', 'm', 'e', '\t', 'v', '\n', 0x95, 0x5c, '\t', '"', '\n'});
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
        return 2;
    }
    g_root = argv[1];
    Template();
    FieldAttr();
    DataFile();
    PagedDataFile();
    ManyFieldTemplate();
    Settings();
    Images();
    Csv();
    return 0;
}
