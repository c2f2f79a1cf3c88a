#pragma once
// Image files and whole-image operations on an image descriptor.
//
// Row order: pBits holds device-independent-bitmap rows, the bottom row of
// the image first. Bi-level: most significant bit = leftmost pixel, 1 black.
// Grey (8 bits): 0 is white and larger values are darker (ink density); the
// colour table from ConvertCPictToDIB shows value v as grey 255 - v.
#include "platform/global_memory.h"

#include <cstdint>

constexpr int16_t PICT_FMT_TIFF = 2;
constexpr int16_t PICT_FMT_BMP = 3;

constexpr int PICT_LOAD_ASIS = 0;
constexpr int PICT_LOAD_GRAY = 1;
constexpr int PICT_LOAD_BILEVEL = 2;

constexpr int16_t PICT_COMP_NONE = 1;
constexpr int16_t PICT_COMP_G3 = 3;
constexpr int16_t PICT_COMP_G4 = 4;

// Results besides 1 (success).
constexpr int16_t RI_ERR_FILE = -1;      // cannot open, read or write the file
constexpr int16_t RI_ERR_FORMAT = -2;    // not a file this library reads, or damaged
constexpr int16_t RI_ERR_PARAM = -3;     // descriptor without image or with bad geometry
constexpr int16_t RI_ERR_TOO_LARGE = -4; // beyond kMaxPictWidth / kMaxPictHeight or the memory cap
constexpr int16_t RI_ERR_MEMORY = -111;

// Largest width and height accepted from any file, checked before allocating.
// The working image pads rows to 32 pixels, so an image 32767 wide comes back
// from its work file 32768 wide: every reader and writer takes that width too.
constexpr int32_t kMaxPictHeight = 32767;
constexpr int32_t kMaxPictWidth = (kMaxPictHeight + 31) / 32 * 32;

struct CPictInfo {
    char *pszFileName;
    uint8_t *pBits;
    int32_t nWidth;
    int32_t nBytesPerRow;
    int32_t nHeight;
    int16_t nBitCount;
    int16_t nDpi;
    int16_t nFormat;
    int16_t nCompression;
    int16_t nPageCount;
    int16_t nPage; // 1 = first page; 0 (as InitCPictInfo leaves it) also the first
    int32_t lReserved;
    // The library's own: the block pBits points into when it was allocated here.
    uint8_t *pOwnedBits;
};

// (width x bits + 31) / 32 x 4.
int32_t PictBytesPerRow(int32_t width, int bitCount);

int16_t InitCPictInfo(CPictInfo *pi);
int16_t LookImageInfo(CPictInfo *pi);
int16_t LoadImageFileProc(CPictInfo *pi, int loadMode, int reserved);
int16_t SaveImageFileProc(CPictInfo *pi);
int16_t ClearCPictInfo(CPictInfo *pi);
int16_t ConvertCPictToDIB(CPictInfo *pi, HGLOBAL *phDib);
int16_t MakeShrinkImageFromPict(CPictInfo *src, CPictInfo *dst, double scale, int reserved);
int16_t Make90DegreeRotatedImage(CPictInfo *pi);
int16_t Make180DegreeRotatedImage(CPictInfo *pi);
int16_t Make270DegreeRotatedImage(CPictInfo *pi);
int16_t RISimpleRotation(CPictInfo *pi, double angleDegrees);
int16_t MakeGrayScaleDataFromBinData(CPictInfo *src, CPictInfo *dst);
int16_t RIAutoNoiseReduction(CPictInfo *pi);
