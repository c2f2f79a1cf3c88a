#pragma once
// Extending a table row by row: when the template holds one row of model
// fields (fields passing the number-range test, or carrying flag 0x40 when
// no range is given) and a point or band lies below them, new fields are
// made on the cells (or boxes) there, each copying the model field of its
// column. EditTableField serves table fields (flag 0x04) over inner cells,
// EditTableFieldLadder other fields over outer borders (a ladder of boxes).
//
// Rectangles are working-image pixels, edges inclusive.
#include "model/analysis/auto_field.h"
#include "platform/formdef/formdef.h"
#include "platform/global_memory.h"
#include "platform/outline.h"

#include <cstdint>

// The working image and the analysis' rings, as automatic creation takes them.
using TableEditContext = FieldCreateContext;

// 1 when there was nothing to do or the rows were made, 0 when the model
// fields are not suitable (none, or one with cells in several rows), -200
// when memory ran out (its message shown). A point off the image or a
// resolution of 0 or less gives 1 before any pixel is read. *field and
// *index name the field now under the point, if any. Fields are never
// numbered above 999: creation stops at the limit.
int ExtendTableFields(CTmpl *tmpl, CField **field, int16_t *index, const RECT &point, HGLOBAL hBits,
                      int bytesPerRow, int height, int dpi, OutLine *outerCells, OutLine **innerCells, int low,
                      int high);

int EditTableField(CTmpl *tmpl, const RECT &point, const TableEditContext &ctx, int low, int high);
int EditTableFieldLadder(CTmpl *tmpl, const RECT &point, const TableEditContext &ctx, int low, int high);

// The field's number lies in [low, high] and flag 0x40 is clear, or it lies
// outside and the flag is set.
bool MatchFieldRange(const CField *field, int low, int high);

// The field has cells (and neither flag 0x80 nor 0x100) and some cell does
// not hold the first cell's vertical centre.
bool HasMultiRowCells(const CField *field);

// Copies rectangle, flags, attribute block (strings included), frame and
// cells from source into target, keeping target's ring links. When the
// cells cannot all be copied nothing is changed, the message is shown and
// the answer is false, so a field's cell count always matches its cells.
bool CopyField(CField *target, const CField *source);

// The fields of one row: for each model, the cells of `rowCells` that match
// it. Numbers continue from nFieldCount + 1 and the count is raised for
// each. Returns the number made, -1 when a field cannot be allocated, -200
// when a list node cannot.
int CopySelectField(CTmpl *tmpl, CField *const *models, int modelCount, OutLine *rowCells,
                    const TableEditContext &ctx);
int EditLadderField(CTmpl *tmpl, CField *const *models, int modelCount, OutLine *rowCells,
                    const TableEditContext &ctx);

// The edges of a model (or of one of its digit columns) match the cell: left
// and right within 2 x tolerance, the cell's height within 70 % to 130 % of
// the model's.
bool CellMatchesColumn(int left, int top, int right, int bottom, const RECT &cell, int tolerance);

// The cell divides into digits as the model does (by its inner cells, or by
// the separator scans).
bool CheckCellDigits(const CField *model, const RECT &cell, const TableEditContext &ctx);
