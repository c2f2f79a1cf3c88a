#pragma once
// The environment settings block and the saved state of one toolbar, kept in
// the settings file with the fixed 32-bit layout (244 and 28 bytes).
#include "platform/byte_io.h"
#include "platform/win_types.h"

#include <cstddef>

constexpr size_t kBarStateSize = 28;
constexpr size_t kEnvSettingsSize = 244;

// Window-style bit of a visible bar and the dock-side bits of a bar style.
constexpr DWORD kBarVisibleStyle = 0x10000000;
constexpr DWORD kBarAlignLeft = 0x1000;
constexpr DWORD kBarAlignTop = 0x2000;
constexpr DWORD kBarAlignRight = 0x4000;
constexpr DWORD kBarAlignBottom = 0x8000;
constexpr DWORD kBarAlignMask = 0xF000;

// Number of display scale choices (automatic, 100 % ... 6.25 %).
constexpr int kDisplayScaleCount = 8;

struct BarState {
    DWORD dwStyle = 0;    // only kBarVisibleStyle is used
    BOOL bFloating = 0;   // the bar floats in a small frame of its own
    DWORD dwBarStyle = 0; // dock side in kBarAlignMask
    RECT rcWindow;        // screen rectangle; left -1 = never saved
    friend bool operator==(const BarState &, const BarState &) = default;
};

struct EnvSettings {
    int32_t nLoadRotation = 0; // 0 none, 1 left 90, 2 right 90, 3 180
    int32_t nSkewCorrect = 0;  // 0 none, 1 whole image
    int32_t nDisplayScale = 0; // 0 automatic, 1..7 fixed scales
    BOOL bAutoFields = 0;
    int32_t nNewFieldFontSize = 0; // 0 fitted to the field, 1 the default record's size
    BOOL bDottedSeparators = 0;
    COLORREF crFieldFill = 0;
    COLORREF crErrorFill = 0;
    COLORREF crCombLine = 0;
    BOOL bTransparent = 0;
    int32_t nReserved40 = 0; // kept through the file, read by nothing
    int32_t nReserved44 = 0;
    BOOL bAutoFitText = 0;
    int32_t nMarginLeft = 0; // inner margins of fitted text, micrometres
    int32_t nMarginTop = 0;
    int32_t nMarginRight = 0;
    int32_t nMarginBottom = 0;
    int32_t nDisplayMode = 0; // 0 grey scale, 1 black and white
    BOOL bShowPrintArea = 0;
    BOOL bAttrPanel = 0;
    int32_t nOpenSource = 0; // 1 scanner, 0 image file
    int32_t nReserved84 = 0;
    int32_t nReserved88 = 0;
    BOOL bPrintTextOnly = 0;
    BOOL bToolbarText = 0;
    BOOL bStatusBar = 0;
    BarState barMain;
    BarState barImage;
    BarState barField;
    BarState barFormat;
    BarState barRecord;
    friend bool operator==(const EnvSettings &, const EnvSettings &) = default;
};

// Factory defaults. The bar members that have no default (dock style and the
// rectangle apart from its left edge) keep what they held.
void SetDefaultEnvSettings(EnvSettings &env);

void WriteRect(platform::ByteWriter &w, const RECT &rc);
bool ReadRect(platform::ByteReader &r, RECT &rc);
void WriteBarState(platform::ByteWriter &w, const BarState &bar);
bool ReadBarState(platform::ByteReader &r, BarState &bar);
void WriteEnvSettings(platform::ByteWriter &w, const EnvSettings &env);
bool ReadEnvSettings(platform::ByteReader &r, EnvSettings &env);

// Values the frame and the views can use without further checks: a display
// scale index in range and toolbar states with a sane dock side and rectangle.
bool IsUsableEnvSettings(const EnvSettings &env);
bool IsUsableBarState(const BarState &bar);
// A window rectangle is usable when it is the "none saved" value (all -1) or
// a non-empty rectangle within the coordinate range of real screens.
bool IsUsableWindowRect(const RECT &rc);
