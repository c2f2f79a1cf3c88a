#pragma once
// Automatic field creation: turns the ruled boxes the form analysis found
// into template fields. Given a point (a detected cell's centre) or a
// rectangle, decides which field the boxes around it make: the whole box as
// one field with a digit count from its cells or from printed separators, a
// row of separate one-character boxes as one digit-box field, or a table
// field on a cell of a larger table.
//
// Rectangles are working-image pixels, edges inclusive. The image is the
// working image's bits block (rows top first, padded to 16 bits, 1 = black).
#include "model/analysis/cell_lists.h"
#include "model/analysis/separator_scan.h"
#include "platform/formdef/formdef.h"
#include "platform/global_memory.h"
#include "platform/outline.h"

#include <cstdint>

// Results of CreateFieldFromRect.
constexpr int FIELD_CREATE_NONE = 0;
constexpr int FIELD_CREATE_HIT = 1; // the rectangle hits an existing field
constexpr int FIELD_CREATE_NEW = 2; // a new field was made
// Errors; their messages are shown by CreateFieldFromRect.
constexpr int FIELD_ERR_MEMORY = -200;     // "作業領域が確保できません!!"
constexpr int FIELD_ERR_SEVERAL = -202;    // several fields selected
constexpr int FIELD_ERR_FAINT = -203;      // a box without cells: faint lines
constexpr int FIELD_ERR_ROW_DIGITS = -204; // table rows of different length
// The template already holds the most fields a form may have. Not shown by
// CreateFieldFromRect: the caller shows its limit message once and stops.
constexpr int FIELD_ERR_LIMIT = -205;

// The most fields a form may hold; no field ever gets a higher number.
constexpr int kMaxFieldCount = 999;

// CField::wFlags set here.
constexpr uint16_t kAutoFieldFlags = FLD_DIGIT_BOXES | FLD_TABLE | FLD_TABLE_ROWS | FLD_DOTTED_SEPS | FLD_TICK_SEPS;

// Sizes derived from the resolution for the current call.
struct FieldSizeThresholds {
    int t13 = 0;  // 13 mm
    int t75 = 0;  // 7.5 mm
    int t65 = 0;  // 6.5 mm
    int t2 = 0;   // 2 mm
};
const FieldSizeThresholds &SetFieldSizeThresholds(int dpi);
const FieldSizeThresholds &CurrentFieldSizeThresholds();

// The input of one creation: the working image and the analysis' rings.
struct FieldCreateContext {
    HGLOBAL hBits = nullptr;
    int bytesPerRow = 0;
    int height = 0;
    int dpi = 0;
    OutLine *outerCells = nullptr;
    OutLine **innerCells = nullptr;
};

// Creates the field the boxes around `rect` give. Returns FIELD_CREATE_NONE,
// FIELD_CREATE_HIT or FIELD_CREATE_NEW (with the field and its list index,
// counted from 0, in *field and *index), or an error above, whose message
// has been shown. A rectangle that is negative, inverted, or on or past the
// image's right or bottom edge, and a resolution of 0 or less, give
// FIELD_CREATE_NONE before any pixel is read.
int CreateFieldFromRect(CTmpl *tmpl, CField **field, int16_t *index, const RECT &rect, HGLOBAL hBits,
                        int bytesPerRow, int height, int dpi, OutLine *outerCells, OutLine **innerCells);

// The rectangle rule: a rectangle holding outer borders of its own is
// classified by them. FIELD_CREATE_NEW, FIELD_CREATE_NONE or an error (not
// shown).
int ClassifyCells(CTmpl *tmpl, const RECT &rect, const FieldCreateContext &ctx, CField **field, int16_t *index);

// The containing-border rule: the smallest outer border around the
// rectangle gives a whole-box field or a table field on the cells under the
// rectangle. FIELD_CREATE_NEW, FIELD_CREATE_NONE or an error (not shown).
int FieldFromContainingBorder(CTmpl *tmpl, const RECT &rect, const FieldCreateContext &ctx, CField **field,
                              int16_t *index);

// 1 when the rectangle (widened to one pixel where it has no width or
// height) intersects a field: its rectangle when it has no cells or flag
// 0x80 or 0x100, else one of its cells. *index counts from 0.
int FindFieldAtRect(CTmpl *tmpl, const RECT &rect, CField **field, int16_t *index);

// 1 for the first field lying strictly inside the rectangle: by its frame
// when it has one (right edge above 0), else by any of its cells, else by
// its rectangle. `except` is never answered.
int FindCellField(CTmpl *tmpl, const RECT &rect, CField **field, int16_t *index, const CField *except = nullptr);

// The field kinds. Each returns 1 with the new field (number nFieldCount +
// 1, the count raised) and its index, or FIELD_ERR_MEMORY / FIELD_ERR_SEVERAL
// / FIELD_ERR_LIMIT with the template unchanged.
int MakeDigitBoxField(CTmpl *tmpl, OutLine *cells, int count, int meanWidth, int meanHeight, CField **field,
                      int16_t *index);
int MakeSingleField(CTmpl *tmpl, const RECT &box, int digits, const RECT &cell, const FieldCreateContext &ctx,
                    CField **field, int16_t *index);
int MakeTableField(CTmpl *tmpl, const RECT &frame, const RECT &fieldRect, int rows, int cellsPerRow, int meanWidth,
                   int meanHeight, const RECT &cell, const FieldCreateContext &ctx, CField **field, int16_t *index);

// The default template attributes of a new field, from the width of one
// character, the height, the rows and the cells (digits) per row. Uses the
// thresholds of the current call (SetFieldSizeThresholds).
void SetDefaultFieldAttr(CTmpl *tmpl, CField *field, int charWidth, int height, int rows, int cells);

// Where the sample text of FIELD_ATTR::szSample starts and how long its
// block is (the terminator included).
constexpr int kSampleTextOffset = 1056;
constexpr int kSampleTextBlock = 1000;

// Shows the message of an error code of CreateFieldFromRect.
void ShowFieldCreateError(int code);

// Appends a new field numbered nFieldCount + 1 and raises the count; null
// when the template is full (kMaxFieldCount) or memory ran out (*limit
// tells which). The caller removes it again with RemoveNewField.
CField *AppendNumberedField(CTmpl *tmpl, bool *limit = nullptr);
void RemoveNewField(CTmpl *tmpl, CField *field);

// Index (from 0) of a field in the template's ring; -1 when absent.
int16_t FieldIndexOf(const CTmpl *tmpl, const CField *field);
