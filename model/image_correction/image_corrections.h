#pragma once
// The image corrections behind the form view's image commands.
//
// Each works on a copy: it reads the current work file (or copies the
// working image), corrects the copy, writes it as a new 1-bit BMP work file
// ("Temp...tmp", created uniquely in the work folder) and reads that file back
// as a new working image. Only when all of it succeeded does it answer ok with
// the new file and image; on any failure the working image and the work files
// are untouched, the new file is removed again, and `message` says what to
// show. The caller then changes over (ChangeOverWorkFiles), adopts the image
// and clears fields or records as the command requires.
#include "model/image/work_image.h"
#include "platform/win_types.h"

#include <string>

enum class TurnKind {
    Right, // a quarter turn clockwise
    Left,  // a quarter turn counter-clockwise
    Half,
    Angle, // by an angle: a rule at that angle (atan(dy / dx), y down) comes out level
};

class CorrectionResult {
public:
    CorrectionResult() = default;
    ~CorrectionResult() { FreeWorkImage(image); }
    CorrectionResult(CorrectionResult &&o) noexcept;
    CorrectionResult &operator=(CorrectionResult &&o) noexcept;
    CorrectionResult(const CorrectionResult &) = delete;
    CorrectionResult &operator=(const CorrectionResult &) = delete;

    // Hands the new working image to the caller.
    WorkImage takeImage();

    bool ok = false;
    std::string newFile;            // the new work file (ok only)
    WorkImage image;                // read back from it (ok only)
    const char *message = nullptr;  // shown once on failure
    int code = 1;                   // the image library's or the skew search's result
    double angle = 0;               // automatic deskew: the angle turned by
};

// A quarter, half or angle turn of the current work file.
CorrectionResult TurnWorkFile(const std::string &currentFile, const std::string &workFolder, TurnKind kind,
                              double angle, WORD dpi);

// Measures the working image's skew and straightens a copy of it.
CorrectionResult AutoDeskew(const WorkImage &image, const std::string &workFolder, WORD dpi);

// Whitens a band (inclusive, rows from the top) of the current work file.
CorrectionResult EraseBand(const std::string &currentFile, const std::string &workFolder, RECT band, WORD dpi);

// Removes small specks from the current work file (RIAutoNoiseReduction).
CorrectionResult RemoveNoise(const std::string &currentFile, const std::string &workFolder, WORD dpi);
