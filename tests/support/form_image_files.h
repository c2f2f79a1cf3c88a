#pragma once
// Form images for tests and benchmarks, written as 1-bit G4 TIFFs with the
// image library's own writer (bottom-up rows, as its descriptors hold them).
#include "platform/imaging/rastio.h"
#include "support/synthetic_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Writes rows (bottom-up, PictBytesPerRow wide) as a G4 TIFF; false when the
// library could not.
inline bool WriteG4Rows(const std::string &path, std::vector<uint8_t> &rows, int width, int height, int dpi) {
    CPictInfo pi;
    InitCPictInfo(&pi);
    std::string name = path;
    pi.pszFileName = name.data();
    pi.pBits = rows.data();
    pi.nWidth = width;
    pi.nHeight = height;
    pi.nBitCount = 1;
    pi.nBytesPerRow = PictBytesPerRow(width, 1);
    pi.nDpi = int16_t(dpi);
    pi.nFormat = PICT_FMT_TIFF;
    pi.nCompression = PICT_COMP_G4;
    return SaveImageFileProc(&pi) == 1;
}

// A drawn synthetic form's top-down rows written bottom-up, as a working
// image keeps them, into rows of bytesPerRow bytes each.
inline void CopyFormRowsBottomUp(const synthetic::Form &form, uint8_t *rows, size_t bytesPerRow) {
    for (int y = 0; y < form.height(); ++y)
        std::memcpy(rows + size_t(form.height() - 1 - y) * bytesPerRow,
                    form.rows().data() + size_t(y) * size_t(form.bytesPerRow()), size_t(form.bytesPerRow()));
}

// What inks a saved form's image (SavedFormSpec::paint) with a drawn form
// of the same size; the form must outlive the writing.
inline std::function<void(std::vector<uint8_t> &)> InkWithForm(const synthetic::Form &form) {
    return [&form](std::vector<uint8_t> &rows) {
        CopyFormRowsBottomUp(form, rows.data(), size_t(PictBytesPerRow(form.width(), 1)));
    };
}

// A drawn synthetic form (top-down rows) as a G4 TIFF at dpi.
inline bool WriteFormAsG4Tiff(const synthetic::Form &form, const std::string &path, int dpi) {
    const int32_t bpr = PictBytesPerRow(form.width(), 1);
    std::vector<uint8_t> rows(size_t(bpr) * size_t(form.height()), 0);
    CopyFormRowsBottomUp(form, rows.data(), size_t(bpr));
    return WriteG4Rows(path, rows, form.width(), form.height(), dpi);
}

// A white page: the form image of tests that need an image shown but
// nothing on it.
inline void WriteBlankFormImage(const std::string &path, int width, int height, int dpi) {
    std::vector<uint8_t> bits(size_t(PictBytesPerRow(width, 1)) * size_t(height), 0);
    ASSERT_TRUE(WriteG4Rows(path, bits, width, height, dpi));
}

} // namespace testsupport
