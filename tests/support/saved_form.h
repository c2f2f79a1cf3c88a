#pragma once
// A form written to disk as the program saves it: BASE.vlp (a 1-bit G4
// TIFF, white unless painted), BASE.vlt and BASE.vlf (one-line fields) and BASE.vld (records),
// for tests and benchmarks that open or print a stored form.
#include "platform/win_types.h"

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct SavedFormSpec {
    int width = 2480; // image pixels (A4 at 300 dpi)
    int height = 3508;
    int dpi = 300;
    int fields = 2;
    int records = 3;
    int fontSize = 12;                                       // points
    std::function<RECT(int field)> rect;                     // field counted from 1
    std::function<std::string(int record, int field)> value; // UTF-8; record from 0
    bool ruled = false; // each field's rectangle drawn as a ruled box on the image
    // Inks the image before it is written (rows bottom-up, 1 = black,
    // PictBytesPerRow(width, 1) bytes each); null leaves it white.
    std::function<void(std::vector<uint8_t> &rows)> paint;
};

// True when all four files were written.
bool WriteSavedForm(const std::string &base, const SavedFormSpec &spec);

} // namespace testsupport
