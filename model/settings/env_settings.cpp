/*
 * Resets, stores, loads and checks the environment settings block, its toolbar states and plain
 * rectangles. Writers and readers are mirrored pairs: a block passes through its single values and
 * then its five bars, each ending in a rectangle, so both sides must name the members in the same
 * order. The readers report only the state of the byte reader and do not judge what was read. The
 * IsUsable functions do that separately, so loaded settings need both checks before use.
 */
#include "model/settings/env_settings.h"

#include <bit>
#include <cstdlib>

namespace {

// Screens, even several side by side, stay far inside this.
constexpr int32_t kMaxScreenCoord = 1 << 20;

// Both limits are exclusive: 1048575 passes, 1048576 does not.
bool inScreenRange(int32_t v) { return v > -kMaxScreenCoord && v < kMaxScreenCoord; }

void setDefaultBar(BarState &bar) {
    bar.dwStyle = kBarVisibleStyle;
    bar.bFloating = 0;
    // IsUsableBarState accepts the rectangle on this -1 alone, so old values left in the other
    // three edges do not matter to it.
    bar.rcWindow.left = -1;
}

} // namespace

void WriteRect(platform::ByteWriter &w, const RECT &rc) {
    w.i32(rc.left);
    w.i32(rc.top);
    w.i32(rc.right);
    w.i32(rc.bottom);
}

bool ReadRect(platform::ByteReader &r, RECT &rc) {
    rc.left = r.i32();
    rc.top = r.i32();
    rc.right = r.i32();
    rc.bottom = r.i32();
    return r.ok();
}

void SetDefaultEnvSettings(EnvSettings &env) {
    env.nLoadRotation = 0;
    env.nSkewCorrect = 0;
    env.nDisplayScale = 0;
    env.bAutoFields = 0;
    env.nNewFieldFontSize = 1;
    env.bDottedSeparators = 1;
    // A COLORREF keeps red in its low byte and blue in the third, so this is cyan, the next value
    // red and the last a mid grey.
    env.crFieldFill = 0xFFFF00;
    env.crErrorFill = 0x0000FF;
    env.crCombLine = 0x7F7F7F;
    env.bTransparent = 0;
    env.nReserved40 = 0;
    env.nReserved44 = 0;
    env.bAutoFitText = 0;
    // In micrometres, so 0.5 mm on each side.
    env.nMarginLeft = 500;
    env.nMarginTop = 500;
    env.nMarginRight = 500;
    env.nMarginBottom = 500;
    env.nDisplayMode = 0;
    env.bShowPrintArea = 1;
    env.bAttrPanel = 1;
    env.nOpenSource = 1;
    env.nReserved84 = 0;
    env.nReserved88 = 0;
    env.bPrintTextOnly = 1;
    env.bToolbarText = 1;
    env.bStatusBar = 1;
    for (BarState *bar : {&env.barMain, &env.barImage, &env.barField, &env.barFormat, &env.barRecord})
        setDefaultBar(*bar);
}

void WriteBarState(platform::ByteWriter &w, const BarState &bar) {
    w.u32(bar.dwStyle);
    w.i32(bar.bFloating);
    w.u32(bar.dwBarStyle);
    WriteRect(w, bar.rcWindow);
}

bool ReadBarState(platform::ByteReader &r, BarState &bar) {
    bar.dwStyle = r.u32();
    bar.bFloating = r.i32();
    bar.dwBarStyle = r.u32();
    // The result can be dropped because the return below asks the same reader.
    ReadRect(r, bar.rcWindow);
    return r.ok();
}

// 26 values of 4 bytes and five bars of 28 give 104 + 140 = 244, which is kEnvSettingsSize; adding
// or moving a member changes the stored layout.
void WriteEnvSettings(platform::ByteWriter &w, const EnvSettings &env) {
    for (int32_t v : {env.nLoadRotation, env.nSkewCorrect, env.nDisplayScale, env.bAutoFields,
                      env.nNewFieldFontSize, env.bDottedSeparators})
        w.i32(v);
    for (COLORREF c : {env.crFieldFill, env.crErrorFill, env.crCombLine})
        w.u32(c);
    for (int32_t v : {env.bTransparent, env.nReserved40, env.nReserved44, env.bAutoFitText, env.nMarginLeft,
                      env.nMarginTop, env.nMarginRight, env.nMarginBottom, env.nDisplayMode, env.bShowPrintArea,
                      env.bAttrPanel, env.nOpenSource, env.nReserved84, env.nReserved88, env.bPrintTextOnly,
                      env.bToolbarText, env.bStatusBar})
        w.i32(v);
    for (const BarState *bar : {&env.barMain, &env.barImage, &env.barField, &env.barFormat, &env.barRecord})
        WriteBarState(w, *bar);
}

// Members are overwritten as they are read and nothing is rolled back, so after a false result env
// no longer holds its earlier settings.
bool ReadEnvSettings(platform::ByteReader &r, EnvSettings &env) {
    for (int32_t *v : {&env.nLoadRotation, &env.nSkewCorrect, &env.nDisplayScale, &env.bAutoFields,
                       &env.nNewFieldFontSize, &env.bDottedSeparators})
        *v = r.i32();
    for (COLORREF *c : {&env.crFieldFill, &env.crErrorFill, &env.crCombLine})
        *c = r.u32();
    for (int32_t *v : {&env.bTransparent, &env.nReserved40, &env.nReserved44, &env.bAutoFitText, &env.nMarginLeft,
                       &env.nMarginTop, &env.nMarginRight, &env.nMarginBottom, &env.nDisplayMode, &env.bShowPrintArea,
                       &env.bAttrPanel, &env.nOpenSource, &env.nReserved84, &env.nReserved88, &env.bPrintTextOnly,
                       &env.bToolbarText, &env.bStatusBar})
        *v = r.i32();
    for (BarState *bar : {&env.barMain, &env.barImage, &env.barField, &env.barFormat, &env.barRecord})
        ReadBarState(r, *bar);
    return r.ok();
}

bool IsUsableBarState(const BarState &bar) {
    // No side bit at all also passes: 0 and 0x2000 are accepted, 0x3000 has two bits and is
    // refused.
    if (std::popcount(bar.dwBarStyle & kBarAlignMask) > 1)
        return false; // a bar docks on one side at most
    if (bar.bFloating != 0 && bar.bFloating != 1)
        return false;
    const RECT &rc = bar.rcWindow;
    if (rc.left == -1)
        return true; // never saved: the frame lays the bar out afresh
    // Empty rectangles are allowed here, such as 10, 10, 10, 10, while IsUsableWindowRect refuses
    // them.
    return inScreenRange(rc.left) && inScreenRange(rc.top) && inScreenRange(rc.right) && inScreenRange(rc.bottom) &&
           rc.left <= rc.right && rc.top <= rc.bottom;
}

bool IsUsableEnvSettings(const EnvSettings &env) {
    if (env.nDisplayScale < 0 || env.nDisplayScale >= kDisplayScaleCount)
        return false;
    for (const BarState *bar : {&env.barMain, &env.barImage, &env.barField, &env.barFormat, &env.barRecord})
        if (!IsUsableBarState(*bar))
            return false;
    return true;
}

bool IsUsableWindowRect(const RECT &rc) {
    // All four edges must be -1, unlike a bar's left edge alone; -1, 0, 800, 600 goes on to the
    // test below and passes as a real position.
    if (rc.left == -1 && rc.top == -1 && rc.right == -1 && rc.bottom == -1)
        return true;
    return inScreenRange(rc.left) && inScreenRange(rc.top) && inScreenRange(rc.right) && inScreenRange(rc.bottom) &&
           rc.left < rc.right && rc.top < rc.bottom;
}
