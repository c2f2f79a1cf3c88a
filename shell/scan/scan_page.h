#pragma once
// A scanned page (a packed 1-bit bitmap) made into a "Temp*.bmp" work file.
#include "platform/global_memory.h"

#include <string>

struct ScannedPageFile {
    std::string path; // empty on failure
    int dpi = 0;
};

// The resolution of a page from its pixels per metre: as reported when it
// lies within 200 to 600 dpi; other reported values snap as the scanner
// steps do (above 400: 600, above 300: 400, above 200: 300, else 200); a page
// without resolution (0 or less) is taken as 400 dpi.
int ScannedPageDpi(long pixelsPerMetre);

// Checks the block (header, bit count, sizes against the block), copies the
// rows (the scanner's block is never written), makes 1 = black with the
// padding bits 0, turns the copy by `loadRotation` (0 none, 1 left, 2
// right, 3 half) and saves it as a BMP "Temp*.bmp" in workFolder. A refused
// page or a failed save leaves no file and an empty path.
ScannedPageFile SaveScannedPage(HGLOBAL hDib, int loadRotation, const std::string &workFolder);
