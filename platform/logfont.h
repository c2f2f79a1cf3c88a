#pragma once
// The font description that field records keep in their files: the 60-byte
// LOGFONT of the original 32-bit program with an ANSI (here Shift-JIS) face
// name of 32 bytes.
#include "platform/win_types.h"

#include <cmath>
#include <cstring>

constexpr int LF_FACESIZE = 32;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

// Bytes a LOGFONT takes in the files.
constexpr size_t kLogFontFileSize = 60;

// Character height of a point size as stored in files: -round(points * 96 /
// 72), whatever the screen, so files are the same on every machine.
inline LONG PointsToLogFontHeight(double points) {
    return -LONG(std::floor(points * 96.0 / 72.0 + 0.5));
}

// The LOGFONT that a point font of tenthsOfPoint in the face yields on the
// screen: normal weight, upright, the default character set. The face is cut
// to 31 bytes so the name stays terminated.
inline LOGFONT MakePointLogFont(const char *face, int tenthsOfPoint) {
    LOGFONT lf;
    lf.lfHeight = PointsToLogFontHeight(tenthsOfPoint / 10.0);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face) {
        size_t n = std::strlen(face);
        if (n > size_t(LF_FACESIZE - 1))
            n = LF_FACESIZE - 1;
        std::memcpy(lf.lfFaceName, face, n);
    }
    return lf;
}
