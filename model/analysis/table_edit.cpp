/*
 * Extends a form's row of model fields downwards by making copies on the cells found near a point
 * below it. ExtendTableFields checks the input and picks the models, then sends table fields over
 * the inner cells and other fields over the outer ones. Both variants meet in ExtendFrom, which
 * collects the cells near the point, and MakeRows, which splits them into rows and hands each row
 * to CopySelectField or EditLadderField. Those match cells to models and append copies through
 * AppendCopy. Fields already made stay in the template when a later step fails.
 */
#include "model/analysis/table_edit.h"

#include "model/analysis/analysis_geometry.h"
#include "model/analysis/auto_field.h"
#include "model/analysis/cell_lists.h"
#include "model/analysis/outline_ring.h"
#include "model/analysis/separator_scan.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace analysis;

namespace {

// The first value leaves through the public entry point; the second stays internal, as MakeRows
// turns it into the first.
constexpr int kMemoryError = -200;
constexpr int kFieldAllocError = -1;

void Say(const char *utf8) { platform::AfxMessageBox(QString::fromUtf8(utf8)); }

// The ring is closed by its head node, which is not a field itself, so the walk starts after the
// head and ends on reaching it again. The result is a snapshot: fields appended later do not show
// up in it.
std::vector<CField *> Fields(CTmpl *tmpl) {
    std::vector<CField *> out;
    if (!tmpl || !tmpl->pFields)
        return out;
    for (CField *f = tmpl->pFields->pNext; f && f != tmpl->pFields; f = f->pNext)
        out.push_back(f);
    return out;
}

bool TakesPart(const CField *f, int low, int high) {
    return f->wFlags != FLD_EXTRA_RECT && f->wFlags != FLD_HIT_ON_RECT && MatchFieldRange(f, low, high);
}

// Every model lies wholly above the point and all form one row.
bool ModelsFormRowAbove(const std::vector<CField *> &models, const RECT &point) {
    if (models.empty())
        return false;
    // The first model sets the row's centre line, and the others must hold it. With a first model
    // from 100 to 140 the centre is 120, so one from 125 to 160 breaks the row.
    const long long cy = ((long long)models[0]->rcField.top + models[0]->rcField.bottom) / 2;
    for (const CField *m : models) {
        if (m->rcField.bottom > point.top)
            return false;
        if (cy < m->rcField.top || cy > m->rcField.bottom)
            return false;
    }
    return true;
}

bool FieldInsideRect(CTmpl *tmpl, const RECT &r) {
    for (const CField *f : Fields(tmpl))
        if (RectInside(f->rcField, r))
            return true;
    return false;
}

// The first cell of the row whose horizontal extent holds x.
const OutLine *CellAtColumn(OutLine *rowCells, long long x) {
    // Both edges count as inside, so an x on an edge shared by two cells gives the one that comes
    // first in the ring.
    for (OutLine *c : OutlineRange(rowCells))
        if (c->rc.left <= x && x <= c->rc.right)
            return c;
    return nullptr;
}

// Two millimetres in pixels, 20 at 254 dpi. CellMatchesColumn allows twice this, so an edge may be
// off by 4 mm.
int Tolerance(int dpi) { return TenthsMmToPixels(dpi, 20); }

// The cell under a model without cells of its own, or null.
const OutLine *MatchWholeModel(const CField *model, OutLine *rowCells, const TableEditContext &ctx) {
    const RECT &m = model->rcField;
    const OutLine *cell = CellAtColumn(rowCells, ((long long)m.left + m.right) / 2);
    if (!cell || !CellMatchesColumn(m.left, m.top, m.right, m.bottom, cell->rc, Tolerance(ctx.dpi)))
        return nullptr;
    // The digit check comes last because it may scan the image; the comparison of edges has
    // already ruled out cells of the wrong size.
    return CheckCellDigits(model, cell->rc, ctx) ? cell : nullptr;
}

// A new field copying the model with the rectangle given; -1 when it cannot
// be allocated, 0 at the field limit, 1 made.
int AppendCopy(CTmpl *tmpl, const CField *model, const RECT &rect, CField **made) {
    bool limit = false;
    CField *f = AppendNumberedField(tmpl, &limit);
    if (!f) {
        if (limit)
            return 0;
        Say("作業領域が確保できません : CopySelectField");
        return kFieldAllocError;
    }
    // The new field's number is kept aside because the copy brings in the model's attribute block;
    // without putting it back two fields would carry the same number.
    const int16_t number = f->attr.nFieldNo;
    if (!CopyField(f, model)) {
        RemoveNewField(tmpl, f);
        return kMemoryError;
    }
    f->attr.nFieldNo = number;
    // Set after the copy, which has just written the model's own rectangle here.
    f->rcField = rect;
    *made = f;
    return 1;
}

// Row numbers for cells sorted by top edge: a cell that does not hold the
// current row's centre opens the next row.
std::vector<std::vector<OutLine *>> SplitRows(OutLine *cells) {
    // Needs cells sorted by top edge. The centre comes from the row's first cell and does not
    // move: after a cell from 100 to 140 (centre 120), one from 102 to 138 joins the row, and one
    // from 141 to 180 opens the next with centre 160. The pointers still belong to the ring passed
    // in.
    std::vector<std::vector<OutLine *>> rows;
    long long centre = 0;
    for (OutLine *c : OutlineRange(cells)) {
        if (rows.empty() || centre < c->rc.top || centre > c->rc.bottom) {
            rows.emplace_back();
            centre = ((long long)c->rc.top + c->rc.bottom) / 2;
        }
        rows.back().push_back(c);
    }
    return rows;
}

using RowMaker = int (*)(CTmpl *, CField *const *, int, OutLine *, const TableEditContext &);

// Steps shared by both variants once the models and the cells are known.
int MakeRows(CTmpl *tmpl, const std::vector<CField *> &models, OutLine *picked, const TableEditContext &ctx,
             RowMaker makeRow, const char *nodeMessage) {
    sort_outline_by_y(picked);
    for (const std::vector<OutLine *> &row : SplitRows(picked)) {
        // The row makers take a ring, so the row's rectangles are copied into one of its own,
        // freed before the next row begins.
        OutLine *rowCells = nullptr;
        for (const OutLine *c : row)
            if (!AppendRect(&rowCells, c->rc)) {
                free_outline(&rowCells);
                Say(nodeMessage);
                return kMemoryError;
            }
        const int made = makeRow(tmpl, models.data(), int(models.size()), rowCells, ctx);
        free_outline(&rowCells);
        // Zero is no error: a row where no model found its cell is passed over and the next one is
        // tried.
        if (made < 0)
            return made == kFieldAllocError ? kMemoryError : made;
        if (tmpl->nFieldCount >= kMaxFieldCount)
            break;
    }
    return 1;
}

// Collected once before any field is made, so the copies from one row never become models for the
// next.
std::vector<CField *> Models(CTmpl *tmpl, int low, int high) {
    std::vector<CField *> models;
    for (CField *f : Fields(tmpl))
        if (TakesPart(f, low, high))
            models.push_back(f);
    return models;
}

// The cells near the point, when there are at least `minCells`, made into
// rows of fields.
int ExtendFrom(CTmpl *tmpl, const std::vector<CField *> &models, const RECT &point, OutLine *cells, int minCells,
               const TableEditContext &ctx, RowMaker makeRow) {
    static const char kNodeMessage[] = "作業領域が確保できません!! : EditTableField";
    OutLine *picked = nullptr;
    const int n = CollectCellsNear(point, cells, &picked);
    int result = 1;
    if (n < 0) {
        Say(kNodeMessage);
        result = kMemoryError;
    } else if (n >= minCells) {
        result = MakeRows(tmpl, models, picked, ctx, makeRow, kNodeMessage);
    }
    // Reached on every path, since the collected cells are still owned here after success, failure
    // or too few cells.
    free_outline(&picked);
    return result;
}

} // namespace

// With the range 3 to 5, field 4 passes when its flag is clear and field 9 passes when its flag is
// set. With -1 to -1 no positive number is in range, so just the flagged fields pass.
bool MatchFieldRange(const CField *field, int low, int high) {
    if (!field)
        return false;
    const bool inRange = field->attr.nFieldNo >= low && field->attr.nFieldNo <= high;
    const bool inverted = (field->wFlags & FLD_INVERT_RANGE) != 0;
    return inRange != inverted;
}

bool HasMultiRowCells(const CField *field) {
    // The count is tested first because the first cell is read below; an empty ring has none.
    if (!field || count_outline(field->pCells) == 0 || (field->wFlags & (FLD_EXTRA_RECT | FLD_HIT_ON_RECT)))
        return false;
    const OutLine *first = field->pCells->pNext;
    const long long cy = ((long long)first->rc.top + first->rc.bottom) / 2;
    for (OutLine *c : OutlineRange(field->pCells))
        if (cy < c->rc.top || cy > c->rc.bottom)
            return true;
    return false;
}

bool CopyField(CField *target, const CField *source) {
    if (!target || !source || target == source)
        return target != nullptr;
    // The cells go into a separate ring first, so that running out of memory leaves the target as
    // it was.
    OutLine *cells = nullptr;
    for (OutLine *c : OutlineRange(source->pCells)) {
        if (!AppendRect(&cells, c->rc)) {
            free_outline(&cells);
            Say("作業領域が確保できません!! : EditTableField");
            return false;
        }
        // The node just appended is the last of the ring, reached backwards from the head.
        cells->pPrev->nMark = c->nMark;
    }
    target->rcField = source->rcField;
    target->wFlags = source->wFlags;
    CopyFieldAttr(target->attr, const_cast<FIELD_ATTR &>(source->attr));
    target->rcFrame = source->rcFrame;
    // The old cells are freed before the target takes ownership of the new ring.
    free_outline(&target->pCells);
    target->pCells = cells;
    return true;
}

bool CellMatchesColumn(int left, int top, int right, int bottom, const RECT &cell, int tolerance) {
    // Edges are inclusive, hence the + 1. A model 50 pixels high accepts cells of 35 to 65 pixels;
    // the limits are rounded down by the integer division.
    const long long h = (long long)bottom - top + 1;
    const long long cellHeight = RectHeight(cell);
    return std::llabs((long long)left - cell.left) <= 2LL * tolerance &&
           std::llabs((long long)right - cell.right) <= 2LL * tolerance && cellHeight >= h * 7 / 10 &&
           cellHeight <= h * 13 / 10;
}

bool CheckCellDigits(const CField *model, const RECT &cell, const TableEditContext &ctx) {
    if (!model)
        return false;
    if (model->attr.nKind == 5)
        return true;
    const uint16_t f = model->wFlags;
    // Without any of these flags the digits are counted from the inner cells lying strictly
    // inside, and the count must equal the model's. Without a list of inner cells the count is 0.
    if (!(f & (FLD_DIGIT_BOXES | FLD_TABLE | FLD_DOTTED_SEPS | FLD_TICK_SEPS))) {
        int inside = 0;
        for (OutLine *c : OutlineRange(ctx.innerCells ? *ctx.innerCells : nullptr))
            inside += RectStrictlyInside(c->rc, cell) ? 1 : 0;
        return inside == model->attr.nCells;
    }
    const int dotted = ScanDottedSeparators(cell, ctx.hBits, ctx.bytesPerRow, ctx.height, ctx.dpi, nullptr, 0);
    if (f & FLD_DOTTED_SEPS)
        return dotted > 1;
    // A cell with dotted lines is refused for a model that has none, before ticks are looked for.
    if (dotted > 1)
        return false;
    const int ticks = ScanTickSeparators(cell, cell, ctx.hBits, ctx.bytesPerRow, ctx.height, ctx.dpi, nullptr);
    // The test is whether the cell divides at all, not into how many digits: a tick model needs at
    // least two, the other models reaching this point need an undivided cell.
    return (f & FLD_TICK_SEPS) ? ticks > 1 : ticks <= 1;
}

int CopySelectField(CTmpl *tmpl, CField *const *models, int modelCount, OutLine *rowCells,
                    const TableEditContext &ctx) {
    const int tol = Tolerance(ctx.dpi);
    int made = 0;
    for (int i = 0; i < modelCount; ++i) {
        const CField *model = models[i];
        // Models with cells of their own are left to EditLadderField.
        if (count_outline(model->pCells) > 0)
            continue;
        const RECT &m = model->rcField;
        RECT rect{};
        bool found = false;
        const int kind = model->attr.nKind;
        if (!(model->wFlags & (FLD_DOTTED_SEPS | FLD_TICK_SEPS)) && kind != 1 && kind != 4 && kind != 5) {
            // Digit by digit: each digit column needs its own matching cell.
            const int n = model->attr.nCells;
            if (n <= 0)
                continue;
            const long long w = (long long)m.right - m.left;
            bool ok = true;
            for (int h = 0; h < n && ok; ++h) {
                // Multiplying before dividing keeps rounding from adding up, and neighbouring
                // columns share an edge. A model from 100 to 400 with 3 digits gives 100 to 200,
                // 200 to 300 and 300 to 400.
                const long long l = m.left + w * h / n, r = m.left + w * (h + 1) / n;
                const OutLine *cell = CellAtColumn(rowCells, (l + r) / 2);
                ok = cell && CellMatchesColumn(int(l), m.top, int(r), m.bottom, cell->rc, tol);
                // The first digit's cell starts the rectangle and later ones widen it. A single
                // digit column without a matching cell drops the whole model for this row.
                if (ok)
                    rect = found ? UnionRect(rect, cell->rc) : cell->rc;
                found = ok;
            }
            if (!ok)
                continue;
        } else {
            const OutLine *cell = MatchWholeModel(model, rowCells, ctx);
            if (!cell)
                continue;
            rect = cell->rc;
        }
        CField *f = nullptr;
        const int r = AppendCopy(tmpl, model, rect, &f);
        if (r < 0)
            return r;
        if (r == 0)
            break; // the field limit
        ++made;
    }
    return made;
}

int EditLadderField(CTmpl *tmpl, CField *const *models, int modelCount, OutLine *rowCells,
                    const TableEditContext &ctx) {
    const int tol = Tolerance(ctx.dpi);
    int made = 0;
    for (int i = 0; i < modelCount; ++i) {
        const CField *model = models[i];
        RECT rect{};
        // Owned by this loop until a new field takes it over, so the exits before that must free
        // it.
        OutLine *found = nullptr;
        if (count_outline(model->pCells) == 0) {
            const OutLine *cell = MatchWholeModel(model, rowCells, ctx);
            if (!cell)
                continue;
            rect = cell->rc;
        } else {
            bool ok = true;
            for (OutLine *mc : OutlineRange(model->pCells)) {
                const long long cx = ((long long)mc->rc.left + mc->rc.right) / 2;
                const OutLine *hit = nullptr;
                // Unlike CellAtColumn, the search goes on past a cell that holds the centre but
                // has the wrong size, so a fitting cell later in the ring is still found.
                for (OutLine *c : OutlineRange(rowCells))
                    if (c->rc.left <= cx && cx <= c->rc.right &&
                        CellMatchesColumn(mc->rc.left, mc->rc.top, mc->rc.right, mc->rc.bottom, c->rc, tol)) {
                        hit = c;
                        break;
                    }
                if (!hit) {
                    ok = false;
                    break;
                }
                if (!AppendRect(&found, hit->rc)) {
                    free_outline(&found);
                    Say("作業領域が確保できません!! : EditLadderField");
                    return kMemoryError;
                }
                rect = count_outline(found) == 1 ? hit->rc : UnionRect(rect, hit->rc);
            }
            if (!ok) {
                free_outline(&found);
                continue;
            }
        }
        CField *f = nullptr;
        const int r = AppendCopy(tmpl, model, rect, &f);
        if (r <= 0) {
            free_outline(&found);
            if (r < 0)
                return r;
            break; // the field limit
        }
        if (found) {
            // The copy came with the model's cells, which lie in the model's row; they give way to
            // those found in this row, and the digit count is set to match them.
            free_outline(&f->pCells);
            f->pCells = found;
            f->wFlags |= FLD_DIGIT_BOXES;
            f->attr.nCells = int16_t(count_outline(found));
        }
        ++made;
    }
    return made;
}

int EditTableField(CTmpl *tmpl, const RECT &point, const TableEditContext &ctx, int low, int high) {
    const CField *table = nullptr;
    for (const CField *f : Fields(tmpl))
        if ((f->wFlags & FLD_TABLE) && RectInside(point, f->rcFrame)) {
            table = f;
            break;
        }
    if (!table || FieldInsideRect(tmpl, point))
        return 1;
    const RECT frame = table->rcFrame;
    const std::vector<CField *> models = Models(tmpl, low, high);
    if (!ModelsFormRowAbove(models, point))
        return 1;
    // Models from different tables are not extended together: all must share the frame that holds
    // the point.
    for (const CField *m : models)
        if (!(m->rcFrame == frame))
            return 1;
    // At least as many cells as models must lie near the point, otherwise nothing is made.
    return ExtendFrom(tmpl, models, point, ctx.innerCells ? *ctx.innerCells : nullptr, int(models.size()), ctx,
                      CopySelectField);
}

int EditTableFieldLadder(CTmpl *tmpl, const RECT &point, const TableEditContext &ctx, int low, int high) {
    if (FieldInsideRect(tmpl, point))
        return 1;
    const std::vector<CField *> models = Models(tmpl, low, high);
    if (!ModelsFormRowAbove(models, point))
        return 1;
    // A single cell is enough here, and no common frame is asked for.
    return ExtendFrom(tmpl, models, point, ctx.outerCells, 1, ctx, EditLadderField);
}

int ExtendTableFields(CTmpl *tmpl, CField **field, int16_t *index, const RECT &point, HGLOBAL hBits,
                      int bytesPerRow, int height, int dpi, OutLine *outerCells, OutLine **innerCells, int low,
                      int high) {
    // The outputs are cleared before the first early return, so the caller finds no stale field in
    // them.
    if (field)
        *field = nullptr;
    if (index)
        *index = -1;
    if (!tmpl || count_fields(tmpl->pFields) == 0)
        return 1;
    if (dpi <= 0 || !RectOnImage(point, bytesPerRow, height))
        return 1;
    // A field already under the point is reported through the outputs and nothing is made.
    if (FindFieldAtRect(tmpl, point, field, index))
        return 1;
    // A reversed range such as 8 to 3 is read as 3 to 8. If either end is negative there is no
    // range, and the models are the fields carrying the flag.
    if (low >= 0 && high >= 0) {
        if (low > high)
            std::swap(low, high);
    } else {
        low = high = -1;
    }
    int tables = 0, others = 0;
    for (const CField *f : Fields(tmpl)) {
        if (!TakesPart(f, low, high))
            continue;
        if (HasMultiRowCells(f))
            return 0;
        ++((f->wFlags & FLD_TABLE) ? tables : others);
    }
    if (tables == 0 && others == 0)
        return 0;
    // Table fields and other fields use different cell lists, so a mixed choice makes nothing.
    if (tables > 0 && others > 0)
        return 1;
    const TableEditContext ctx{hBits, bytesPerRow, height, dpi, outerCells, innerCells};
    const int r = tables > 0 ? EditTableField(tmpl, point, ctx, low, high)
                             : EditTableFieldLadder(tmpl, point, ctx, low, high);
    // Looked up again because a field may now lie under the point, even after an error, as rows
    // finished earlier remain.
    FindFieldAtRect(tmpl, point, field, index);
    return r;
}
