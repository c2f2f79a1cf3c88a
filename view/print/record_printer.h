#pragma once
// The record printer: one record of the open form on one page (or preview
// page) at true size, so that each field's value lands in its box of the
// pre-printed form. A job runs SetupPrintMetrics once, PrintRecord once a
// page, then FreePrintImages. Everything is drawn in twips from the
// template's field rectangles (image pixels), scaled by the print-scale
// percentages about the paper's corner and moved by the whole-paper position
// correction less the printer's physical printing offset.
#include "model/attr/field_attr_rec.h"
#include "platform/formdef/formdef.h"
#include "platform/global_memory.h"
#include "platform/message_target.h"
#include "platform/imaging/rastio.h"
#include "platform/win_types.h"
#include "view/print/print_dc.h"
#include "view/print/print_info.h"

#include <string>

// What the printer reads from the application's settings for a job.
struct PrintSettings {
    int nPrintScaleX = 100; // percent, 80..120 (others print at a sane value)
    int nPrintScaleY = 100;
    BOOL bPrintTextOnly = 0;
    BOOL bAutoFitText = 0;
    int32_t nMarginLeft = 0; // inner margins, micrometres (used with bAutoFitText)
    int32_t nMarginTop = 0;
    int32_t nMarginRight = 0;
    int32_t nMarginBottom = 0;
    int nImageDpi = 0; // resolution of the form image (g_wImageDpi)
};

// The settings of an application object (its environment block and
// print-scale percentages) for a job.
template <typename App> PrintSettings PrintSettingsOf(const App &app, int imageDpi) {
    PrintSettings s;
    s.nPrintScaleX = app.m_nPrintScaleX;
    s.nPrintScaleY = app.m_nPrintScaleY;
    s.bPrintTextOnly = app.m_env.bPrintTextOnly;
    s.bAutoFitText = app.m_env.bAutoFitText;
    s.nMarginLeft = app.m_env.nMarginLeft;
    s.nMarginTop = app.m_env.nMarginTop;
    s.nMarginRight = app.m_env.nMarginRight;
    s.nMarginBottom = app.m_env.nMarginBottom;
    s.nImageDpi = imageDpi;
    return s;
}

// Job state, valid from SetupPrintMetrics to FreePrintImages; one job at a time.
extern POINT g_ptPaperOffsetTw;   // whole-paper correction in twips
extern POINT g_ptPhysOffsetTw;    // the device's physical printing offset in twips
extern CPictInfo *g_pPrintPict;   // the form image of the job (the caller loads and frees it); null: none
extern HGLOBAL g_hPrintDib;       // its bitmap header block, freed by FreePrintImages
extern double g_dShrinkScale;     // scale of the cached reduced preview image; 1.0 after set-up
extern int g_bSampleText;         // every field prints "ああ" instead of its value
extern PrintSettings g_printSettings; // the settings the job prints with

// Takes the settings for the job (the print-scale percentages are held to
// their range here) and sets the device up: twips mapping, the physical
// offset read from the device, the correction (x, y in 0.1 mm) in twips.
void SetupPrintMetrics(CPrintDC &dc, int32_t offsetX, int32_t offsetY, const PrintSettings &settings);

// Draws the record of page m_nCurPage (record m_nCurPage - 1), asking view
// for the attribute list, the record store, the template and formula values.
void PrintRecord(CPrintDC &dc, const CPrintInfo &info, platform::MessageTarget *view);

// One field: its text, image or figure; value is the text to print (the
// computed value for formula fields).
void DrawFieldText(CPrintDC &dc, const CField &field, const FieldAttrRec &attr, const std::string &value);

// One horizontal line of even spacing; lineLength is its width plus the
// italic overhang; rc is the text rectangle (twips, y down).
void PrintHorizontalLine(const std::string &line, int lineLength, const RECT &rc, int overhang,
                         const FieldAttrRec &attr, CPrintDC &dc);
// One vertical column of even spacing from (x, y); clip's top and bottom are
// negated in place for the y-up mapping.
void PrintVerticalColumn(CPrintDC &dc, const std::string &line, RECT &clip, int x, int y,
                         const FieldAttrRec &attr, int overhang);

// The field's inserted image fitted into rc (twips, y down).
void DrawFieldImage(CPrintDC &dc, const RECT &rc, const FieldAttrRec &attr);
// The field's figure mark inside rc (twips, y down).
void DrawFieldFigure(CPrintDC &dc, const RECT &rc, const FieldAttrRec &attr);
// The form image as the page's background.
void DrawFormImage(CPrintDC &dc, const CPrintInfo &info);

// Frees the cached reduced image and the bitmap header block; the caller
// frees g_pPrintPict itself.
void FreePrintImages();

// Test hook: the next reductions of the preview background fail.
void SetPreviewShrinkFailsForTest(bool fail);
