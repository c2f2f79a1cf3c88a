#pragma once
// A white 1-bit TIFF (G4) written with the image library's own writer: the
// form image of tests that need an image shown but nothing on it.
#include "platform/imaging/rastio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

inline void WriteBlankFormImage(const std::string &path, int width, int height, int dpi) {
    CPictInfo pi;
    InitCPictInfo(&pi);
    std::vector<uint8_t> bits(size_t(PictBytesPerRow(width, 1)) * size_t(height), 0);
    std::string name = path;
    pi.pszFileName = name.data();
    pi.pBits = bits.data();
    pi.nWidth = width;
    pi.nHeight = height;
    pi.nBitCount = 1;
    pi.nBytesPerRow = PictBytesPerRow(width, 1);
    pi.nDpi = int16_t(dpi);
    pi.nFormat = PICT_FMT_TIFF;
    pi.nCompression = PICT_COMP_G4;
    ASSERT_EQ(SaveImageFileProc(&pi), 1);
}

} // namespace testsupport
