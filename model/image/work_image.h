#pragma once
// The 1-bit working image and its BMP work files.
//
// The working image is two movable global blocks: a 44-byte header block (a
// 40-byte bitmap info header with biWidth a multiple of 32 and biHeight
// positive, then one palette entry, white) and a bits block of biHeight rows
// of biWidth / 8 bytes, the top row first, most significant bit leftmost,
// 1 = black. Users compute the row length as ((biWidth + 15) / 16) * 2.
#include "platform/global_memory.h"
#include "platform/win_types.h"

#include <QFile>

#include <cstdint>
#include <memory>

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[256];
};

constexpr WORD IMAGE_FILE_BMP = 0;
constexpr WORD IMAGE_FILE_TIFF = 2;

// Size of the working image's header block: info header and palette entry 0.
constexpr size_t kWorkHeaderBytes = 44;
// Largest width and height the reader accepts. Rows are padded to 32 pixels,
// so an image 32767 pixels wide is written back 32768 wide; the reader takes
// that width too. Heights are at most 32767 rows.
constexpr LONG kMaxWorkImageHeight = 32767;
constexpr LONG kMaxWorkImageWidth = (kMaxWorkImageHeight + 31) / 32 * 32;

// Resolution of the current form image in dots per inch; 0 until the first
// image is loaded; set only by image loading.
extern WORD g_wImageDpi;
// What ReadDibFile reads: IMAGE_FILE_BMP or IMAGE_FILE_TIFF.
extern WORD g_wImageFileMode;

// The two blocks of a working image, as the view keeps them.
struct WorkImage {
    HGLOBAL hHeader = nullptr;
    HGLOBAL hBits = nullptr;
};

// Row length of a working image with this header: ((biWidth + 15) / 16) * 2.
inline int WorkRowBytes(const BITMAPINFOHEADER &h) { return int((h.biWidth + 15) / 16) * 2; }

// Reads a 1-bit BMP (from the start of the open file) or a bi-level TIFF
// (the file is closed, read by its name and opened again) into a new working
// image. Which of the two comes from the file's first bytes; g_wImageFileMode
// only says which one is expected. Returns the header block and puts
// the bits block into *phBits; null on refusal (both blocks freed, *phBits
// null). *pFileError, when given, tells a read error of the file apart from
// a refused file.
HGLOBAL ReadDibFile(QFile &file, HGLOBAL *phBits, bool *pFileError = nullptr);

// Writes a packed bitmap (info header, palette, bottom-up rows in one block)
// as a BMP file. 1 written, 0 refused or not written (*pFileError tells a
// write error).
int WriteDibFile(HGLOBAL hDib, QFile &file, bool *pFileError = nullptr);

// Writes a working image as a BMP file through WriteDibFile.
int JoinDibRows(HGLOBAL hHeader, HGLOBAL hBits, QFile &file, bool *pFileError = nullptr);

// Palette entries of a 40-byte info header or a 12-byte core header; a
// biClrUsed beyond 0x7FFFFFFF / 4 counts as that much.
int DibNumColors(const void *header);
// Palette bytes: entries x 4 (info header) or x 3 (core header).
int DibPaletteSize(const void *header);

// 256 grey entries, entry i = (i, i, i), for showing grey images; null when
// out of memory.
std::unique_ptr<LOGPALETTE> CreateGrayPalette();

// Unlocks the block as often as it is locked, frees it, and sets the handle
// to null when the free succeeded.
void FreeGlobal(HGLOBAL *ph);

// Frees both blocks of a working image.
void FreeWorkImage(WorkImage &image);
