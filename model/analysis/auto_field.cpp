/*
 * Turns ruled boxes into template fields, starting from a point or a rectangle on the form image.
 * CreateFieldFromRect first looks for an existing field under the rectangle, then lets
 * ClassifyCells judge the outer borders inside it, and only when that finds none asks
 * FieldFromContainingBorder about the border around it. Both rules measure and group copied cells
 * held in temporary rings, then hand over to one of the Make functions, which append a numbered
 * field and fill in its defaults. The size limits they compare against are per-thread state, so
 * SetFieldSizeThresholds has to run before either rule or SetDefaultFieldAttr. Failures travel
 * back as negative codes, and CreateFieldFromRect alone decides which of them the user sees.
 */
#include "model/analysis/auto_field.h"

#include "model/analysis/analysis_geometry.h"
#include "model/analysis/outline_ring.h"
#include "platform/byte_io.h"
#include "platform/message_box.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace analysis;
using platform::LoadU32;
using platform::Sjis;
using platform::StoreU16;
using platform::StoreU32;

namespace {

// All limits are 0 on a thread until SetFieldSizeThresholds runs there; with zeros every positive
// size would count as larger than 13 mm.
thread_local FieldSizeThresholds g_thresholds;

// A temporary ring freed with the object.
struct TempRing {
    OutLine *head = nullptr;
    TempRing() = default;
    TempRing(const TempRing &) = delete;
    TempRing &operator=(const TempRing &) = delete;
    ~TempRing() { free_outline(&head); }
};

// Either out pointer may be null, which lets FindCellField serve as a plain yes/no test.
void SetOut(CField **field, int16_t *index, CField *f, int16_t i) {
    if (field)
        *field = f;
    if (index)
        *index = i;
}

// Ends a successful creation: out parameters and result 1.
int Created(const CTmpl *tmpl, CField *f, CField **field, int16_t *index) {
    // The index is found by walking the ring, so nothing here depends on where create_fld links
    // the new field.
    SetOut(field, index, f, FieldIndexOf(tmpl, f));
    return 1;
}

// AppendNumberedField returns null for both causes; its limit flag picks the code.
int NoFieldError(bool limit) { return limit ? FIELD_ERR_LIMIT : FIELD_ERR_MEMORY; }

bool FieldHasCells(const CField *f) { return count_outline(f->pCells) > 0; }

// The cells of one field to be: their sizes, rows and bounds.
struct CellBlock {
    int meanW = 0, meanH = 0, rows = 0, perRow = 0;
    RECT bounds{};
};

// Several cells must be alike (deviations up to 10 pixels; with maxMean
// above 0 also means up to it) and form one row or one column: else
// FIELD_ERR_SEVERAL; GroupCellsIntoRows' errors pass through; 1 when fine.
int ReadCellBlock(OutLine *cells, int n, int maxMean, CellBlock *b) {
    int devW = 0, devH = 0, count = 0;
    CellStats(cells, &b->meanW, &b->meanH, &devW, &devH, &count);
    // A single cell is exempt from the size rules, so one large cell can still become a field. A
    // maxMean of 0 turns off only the limit on the means.
    if (n > 1 && (devW > 10 || devH > 10 || (maxMean > 0 && (b->meanW > maxMean || b->meanH > maxMean))))
        return FIELD_ERR_SEVERAL;
    // This also puts the ring into reading order. On an error the block is only partly filled, so
    // callers must check the result before using it.
    const int g = GroupCellsIntoRows(cells, &b->rows, &b->perRow);
    if (g < 0)
        return g;
    // One row of five (1 x 5) or one column of five (5 x 1) passes; a grid of 2 x 3 is refused.
    // Callers may therefore rely on perRow being 1 whenever rows is above 1.
    if (b->rows > 1 && b->perRow > 1)
        return FIELD_ERR_SEVERAL;
    CellsBounds(cells, &b->bounds);
    return 1;
}

} // namespace

// At 200 dpi this gives t13 = 102, t75 = 59, t65 = 51 and t2 = 16 pixels (200 / 254 x 130 = 102.4,
// and so on).
const FieldSizeThresholds &SetFieldSizeThresholds(int dpi) {
    g_thresholds.t13 = TenthsMmToPixels(dpi, 130);
    g_thresholds.t75 = TenthsMmToPixels(dpi, 75);
    g_thresholds.t65 = TenthsMmToPixels(dpi, 65);
    g_thresholds.t2 = TenthsMmToPixels(dpi, 20);
    return g_thresholds;
}

const FieldSizeThresholds &CurrentFieldSizeThresholds() { return g_thresholds; }

int16_t FieldIndexOf(const CTmpl *tmpl, const CField *field) {
    if (!tmpl || !tmpl->pFields)
        return -1;
    int16_t i = 0;
    // pFields is the ring's head and not a field itself: the walk starts behind it and ends on
    // coming back to it, and the first real field has index 0.
    for (const CField *f = tmpl->pFields->pNext; f && f != tmpl->pFields; f = f->pNext, ++i)
        if (f == field)
            return i;
    return -1;
}

CField *AppendNumberedField(CTmpl *tmpl, bool *limit) {
    // Cleared before any return, so a null result with the flag still false never reads as a full
    // template.
    if (limit)
        *limit = false;
    if (!tmpl)
        return nullptr;
    if (tmpl->nFieldCount >= kMaxFieldCount) {
        if (limit)
            *limit = true;
        return nullptr;
    }
    CField *f = create_fld(&tmpl->pFields);
    if (!f)
        return nullptr;
    // Raised only once the field exists, so a failed allocation leaves no gap in the numbers.
    ++tmpl->nFieldCount;
    f->attr.nFieldNo = tmpl->nFieldCount;
    return f;
}

// Meant for the field appended last. The count drops by one and nothing is renumbered: taking 2
// out of 1, 2, 3 would leave the count at 2, and the next field would become a second number 3.
void RemoveNewField(CTmpl *tmpl, CField *field) {
    if (!tmpl || !field)
        return;
    ReleaseFieldString(field->attr.pszText2);
    free_fld(field);
    if (tmpl->nFieldCount > 0)
        --tmpl->nFieldCount;
}

void ShowFieldCreateError(int code) {
    static const struct {
        int code;
        const char *text;
    } kMessages[] = {
        {FIELD_ERR_ROW_DIGITS, "表形式ﾌｨｰﾙﾄﾞの行毎の桁数が違っています"},
        {FIELD_ERR_FAINT, "直線がかすれています。スキャナーの\n読み取り濃度を変えて再スキャンして下さい。"},
        {FIELD_ERR_SEVERAL, "複数フィールドが選択されました\n１フィールドずつ範囲指定して下さい"},
        {FIELD_ERR_MEMORY, "作業領域が確保できません!!"},
        {FIELD_ERR_LIMIT, "作成できるフィールドは999個までです"},
    };
    // Stays in place for a code that the table doesn't hold.
    const char *text = "Message number error !!";
    for (const auto &m : kMessages)
        if (m.code == code)
            text = m.text;
    platform::AfxMessageBox(QString::fromUtf8(text));
}

int FindFieldAtRect(CTmpl *tmpl, const RECT &rect, CField **field, int16_t *index) {
    if (!tmpl || !tmpl->pFields)
        return 0;
    // The overlap test treats right and bottom as exclusive, so a bare point would never hit.
    // Point (50, 50) becomes 50..51 and then hits a field whose left edge is 50, but not one whose
    // right edge is 50.
    const RECT r = WidenToPixel(rect);
    int16_t i = 0;
    for (CField *f = tmpl->pFields->pNext; f && f != tmpl->pFields; f = f->pNext, ++i) {
        bool hit = false;
        // With cells, only the cells count, so a rectangle in a gap between separate digit boxes
        // misses the field; either flag makes the whole field rectangle count instead.
        if (!FieldHasCells(f) || (f->wFlags & (FLD_EXTRA_RECT | FLD_HIT_ON_RECT))) {
            hit = RectsOverlapExclusive(r, f->rcField);
        } else {
            for (OutLine *c : OutlineRange(f->pCells))
                if (RectsOverlapExclusive(r, c->rc)) {
                    hit = true;
                    break;
                }
        }
        if (hit) {
            SetOut(field, index, f, i);
            return 1;
        }
    }
    return 0;
}

int FindCellField(CTmpl *tmpl, const RECT &rect, CField **field, int16_t *index, const CField *except) {
    if (!tmpl || !tmpl->pFields)
        return 0;
    int16_t i = 0;
    for (CField *f = tmpl->pFields->pNext; f && f != tmpl->pFields; f = f->pNext, ++i) {
        // The loop step still advances i, so the indexes of later fields count the skipped one
        // too.
        if (f == except)
            continue;
        bool inside = false;
        // The frame takes precedence over cells and rectangle: a table field is found only when
        // its whole surrounding box lies inside, not just its own cells.
        if (f->rcFrame.right > 0) {
            inside = RectStrictlyInside(f->rcFrame, rect);
        } else if (FieldHasCells(f)) {
            // One cell strictly inside is enough; the others may lie outside.
            for (OutLine *c : OutlineRange(f->pCells))
                inside = inside || RectStrictlyInside(c->rc, rect);
        } else {
            inside = RectStrictlyInside(f->rcField, rect);
        }
        if (inside) {
            SetOut(field, index, f, i);
            return 1;
        }
    }
    return 0;
}

void SetDefaultFieldAttr(CTmpl *tmpl, CField *field, int charWidth, int height, int rows, int cells) {
    if (!field)
        return;
    const FieldSizeThresholds &t = g_thresholds;
    FIELD_ATTR &a = field->attr;
    a.nValue1 = 0;
    int kind = 2;
    if (rows == 1 && cells == 1) {
        // Only a lone cell can be kind 4 or 1. At 200 dpi (t13 = 102) a cell of 150 x 120 gives 4,
        // 150 x 40 gives 1 and 60 x 40 gives 2; with several cells the kind is 2 whatever the
        // size.
        const int big = (charWidth > t.t13 ? 1 : 0) + (height > t.t13 ? 1 : 0);
        kind = big == 2 ? 4 : big == 1 ? 1 : 2;
    }
    a.nKind = kind;
    a.nValue2 = 0;
    a.nValue3 = 1;
    const bool narrow = charWidth < t.t65;
    if (kind == 1) {
        a.bCellFlag = 5;
        a.nValue4 = 423;
        a.nValue5 = 523;
        a.lValue6 = 2;
    } else if (kind == 2) {
        // At 200 dpi (t65 = 51, t75 = 59) a character width of 40 gives 2, 0x200 and 6; 55 gives
        // 10, 0x2400 and 3; 80 gives 10, 0x3F00 and 3. A width equal to a threshold falls into the
        // wider class.
        a.bCellFlag = narrow ? 2 : 10;
        a.lValue6 = narrow ? 0x200 : charWidth < t.t75 ? 0x2400 : 0x3F00;
        a.nValue7 = narrow ? 6 : 3;
    }
    StoreU16(a.abBlock, 0);

    auto *sample = reinterpret_cast<uint8_t *>(a.szSample);
    // The kind has to be tested as well, because kind 4 doesn't set lValue6 and it may hold an
    // earlier value. Head 1 goes with the double-byte mark below, head 2 with the single-byte one.
    const uint32_t head = (kind == 2 && a.lValue6 == 0x3F00) ? 1 : 2;
    StoreU32(sample, head);
    StoreU32(sample + 6, 0);
    sample[10] = 0;
    const std::string mark = head == 2 ? std::string("?") : Sjis("？");
    std::memcpy(sample + 19, mark.c_str(), mark.size() + 1);

    // One "ﾛ" per cell and a closing ",", cut so that text and terminator
    // stay inside the sample block however many cells the field has.
    uint8_t *text = sample + kSampleTextOffset;
    // The zeros also terminate the text, as only the "," is written after the last mark. Kind 4
    // keeps the block empty.
    std::memset(text, 0, kSampleTextBlock);
    if (kind != 4) {
        const std::string ro = Sjis("ﾛ");
        // With a one-byte mark fit is 998: marks at 0 to 997, the "," at 998 and the terminator at
        // 999.
        const int fit = (kSampleTextBlock - 2) / int(ro.size()); // room for "," and the terminator
        // The product is taken in 64 bits so that it can't overflow before the clamp. Five rows of
        // one cell give five marks and the "," at offset 5.
        const int n = int(std::clamp<long long>((long long)std::max(rows, 1) * cells, 0, fit));
        size_t at = 0;
        for (int i = 0; i < n; ++i, at += ro.size())
            std::memcpy(text + at, ro.data(), ro.size());
        text[at] = ',';
        // This word starts right behind the text block (1056 + 1000 = 2056), so a longer text
        // would run into it. Bits 13 to 15 are cleared and the others kept.
        const uint32_t flags = LoadU32(sample + 2056) & ~uint32_t(0xE000);
        StoreU32(sample + 2056, flags);
        a.lValue10 = 0;
    }
    a.bValue8 = 0;
    ReleaseFieldString(a.pszText1);
    ReleaseFieldString(a.pszText2);
    ReleaseFieldString(a.pszText3);
}

int MakeDigitBoxField(CTmpl *tmpl, OutLine *cells, int count, int meanWidth, int meanHeight, CField **field,
                      int16_t *index) {
    bool limit = false;
    CField *f = AppendNumberedField(tmpl, &limit);
    if (!f)
        return NoFieldError(limit);
    f->attr.nCells = int16_t(count);
    f->wFlags = FLD_DIGIT_BOXES;
    // Sorting a list of pointers leaves the caller's ring in its own order; boxes with equal left
    // edges keep their ring order.
    std::vector<OutLine *> sorted = RingNodes(cells);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const OutLine *a, const OutLine *b) { return a->rc.left < b->rc.left; });
    bool first = true;
    for (const OutLine *c : sorted) {
        if (!AppendRect(&f->pCells, c->rc)) {
            // Every failure after the append has to take the field out again, or the template
            // would keep a half-built field and a raised count.
            RemoveNewField(tmpl, f);
            return FIELD_ERR_MEMORY;
        }
        // The first box replaces the rectangle outright; a union with its previous content could
        // stretch it beyond the boxes.
        f->rcField = first ? c->rc : UnionRect(f->rcField, c->rc);
        first = false;
    }
    if (!SortCellsReadingOrder(f->pCells)) {
        RemoveNewField(tmpl, f);
        return FIELD_ERR_MEMORY;
    }
    SetDefaultFieldAttr(tmpl, f, meanWidth, meanHeight, 1, count);
    return Created(tmpl, f, field, index);
}

int MakeSingleField(CTmpl *tmpl, const RECT &box, int digits, const RECT &cell, const FieldCreateContext &ctx,
                    CField **field, int16_t *index) {
    uint16_t flags = 0;
    // Printed separators are looked for only when the box holds a single cell. Ticks are tried
    // only when the dotted scan finds no more than one digit, so at most one of the two flags is
    // set.
    if (digits == 1) {
        digits = ScanDottedSeparators(box, ctx.hBits, ctx.bytesPerRow, ctx.height, ctx.dpi, nullptr, 0);
        if (digits > 1) {
            flags |= FLD_DOTTED_SEPS;
        } else {
            digits = ScanTickSeparators(box, cell, ctx.hBits, ctx.bytesPerRow, ctx.height, ctx.dpi, nullptr);
            if (digits > 1)
                flags |= FLD_TICK_SEPS;
        }
    }
    // A scan may report less than one digit; the width division below needs at least 1.
    digits = std::max(digits, 1);
    bool limit = false;
    CField *f = AppendNumberedField(tmpl, &limit);
    if (!f)
        return NoFieldError(limit);
    f->wFlags = flags;
    f->rcField = box;
    f->attr.nCells = int16_t(digits);
    // The box width is shared out and rounded: a box from 200 to 499 is 300 wide, and 5 digits
    // give 60 each.
    const int charWidth = int(double(RectWidth(box)) / digits + 0.5);
    SetDefaultFieldAttr(tmpl, f, charWidth, int(RectHeight(box)), 1, digits);
    return Created(tmpl, f, field, index);
}

int MakeTableField(CTmpl *tmpl, const RECT &frame, const RECT &fieldRect, int rows, int cellsPerRow, int meanWidth,
                   int meanHeight, const RECT &cell, const FieldCreateContext &ctx, CField **field, int16_t *index) {
    uint16_t flags = 0;
    int charWidth = meanWidth;
    // As in MakeSingleField, ruled cells take priority over printed separators. SCAN_BEYOND_BOX is
    // passed only here.
    if (cellsPerRow == 1) {
        cellsPerRow = ScanDottedSeparators(fieldRect, ctx.hBits, ctx.bytesPerRow, ctx.height, ctx.dpi, nullptr,
                                           SCAN_BEYOND_BOX);
        if (cellsPerRow > 1) {
            flags |= FLD_DOTTED_SEPS;
        } else {
            cellsPerRow =
                ScanTickSeparators(fieldRect, cell, ctx.hBits, ctx.bytesPerRow, ctx.height, ctx.dpi, nullptr);
            if (cellsPerRow > 1)
                flags |= FLD_TICK_SEPS;
        }
        // The mean width covered the whole cell, so it is divided among the digits found: 300 with
        // 4 digits gives 75.
        charWidth = meanWidth / std::max(cellsPerRow, 1);
    }
    // Separators found in a column of several rows turn it into a grid, which is refused. Testing
    // before the append leaves nothing to undo.
    if (cellsPerRow > 1 && rows > 1)
        return FIELD_ERR_SEVERAL;
    bool limit = false;
    CField *f = AppendNumberedField(tmpl, &limit);
    if (!f)
        return NoFieldError(limit);
    // The template is marked only once the table field exists, so a refused table leaves its
    // version text alone.
    std::memset(tmpl->szVersion, 0, sizeof tmpl->szVersion);
    std::memcpy(tmpl->szVersion, "4.03", 4);
    f->wFlags = uint16_t(flags | FLD_TABLE | (rows > 1 ? FLD_TABLE_ROWS : 0));
    // Setting the frame makes FindCellField judge this field by the surrounding box from now on.
    f->rcFrame = frame;
    f->rcField = fieldRect;
    f->attr.nCells = int16_t(rows * cellsPerRow);
    SetDefaultFieldAttr(tmpl, f, charWidth, meanHeight, rows, cellsPerRow);
    return Created(tmpl, f, field, index);
}

int ClassifyCells(CTmpl *tmpl, const RECT &rect, const FieldCreateContext &ctx, CField **field, int16_t *index) {
    const FieldSizeThresholds &t = g_thresholds;
    TempRing borders;
    // Touching edges are accepted here, so a rectangle drawn exactly along a border still selects
    // it.
    const int n = CopyCellsInside(rect, ctx.outerCells, false, &borders.head);
    if (n < 0)
        return FIELD_ERR_MEMORY;
    if (n == 0)
        return FIELD_CREATE_NONE;
    OutLine *inner = ctx.innerCells ? *ctx.innerCells : nullptr;
    int meanW = 0, meanH = 0, devW = 0, devH = 0, count = 0;
    CellStats(borders.head, &meanW, &meanH, &devW, &devH, &count);

    if (n > 1) {
        // Several borders form a digit-box field only when they are alike and none exceeds the
        // character size on average; anything else counts as several fields.
        bool ok = devW <= 10 && devH <= 10 && meanW <= t.t13 && meanH <= t.t13;
        for (OutLine *b : OutlineRange(borders.head)) {
            if (!ok)
                break;
            int cellsInside = 0;
            for (OutLine *c : OutlineRange(inner))
                cellsInside += RectStrictlyInside(c->rc, b->rc) ? 1 : 0;
            // A border with two or more cells is a multi-digit box of its own, not a one-character
            // box. A border without cells is still accepted.
            ok = cellsInside <= 1;
        }
        if (!ok)
            return FIELD_ERR_SEVERAL;
        const int r = MakeDigitBoxField(tmpl, borders.head, n, meanW, meanH, field, index);
        return r == 1 ? FIELD_CREATE_NEW : r;
    }

    // The ring's head carries no cell, so the only border is the node behind it.
    const RECT box = borders.head->pNext->rc;
    TempRing cells;
    const int k = CopyCellsInside(box, inner, true, &cells.head);
    if (k < 0)
        return FIELD_ERR_MEMORY;
    if (k == 0)
        return FIELD_ERR_FAINT;
    CellBlock b;
    const int g = ReadCellBlock(cells.head, k, t.t13, &b);
    if (g < 0)
        return g;
    // One row makes the whole box a field with perRow digits. Otherwise ReadCellBlock has ensured
    // a single column, hence the fixed 1 cell per row.
    const int r = b.rows == 1
                      ? MakeSingleField(tmpl, box, b.perRow, b.bounds, ctx, field, index)
                      : MakeTableField(tmpl, box, b.bounds, b.rows, 1, b.meanW, b.meanH, b.bounds, ctx, field, index);
    return r == 1 ? FIELD_CREATE_NEW : r;
}

int FieldFromContainingBorder(CTmpl *tmpl, const RECT &rect, const FieldCreateContext &ctx, CField **field,
                              int16_t *index) {
    const FieldSizeThresholds &t = g_thresholds;
    const OutLine *container = nullptr;
    // Nested borders can all contain the rectangle; the smallest area wins, and the first one
    // found is kept on a tie.
    for (OutLine *o : OutlineRange(ctx.outerCells))
        if (RectStrictlyInside(rect, o->rc) && (!container || RectArea(o->rc) < RectArea(container->rc)))
            container = o;
    if (!container)
        return FIELD_CREATE_NONE;
    const RECT box = container->rc;

    // A smaller box inside this one under the rectangle owns it.
    const RECT widened = WidenToPixel(rect);
    // A smaller box that strictly contained the rectangle would have been chosen as container
    // already, so this catches those it only partly covers.
    for (OutLine *o : OutlineRange(ctx.outerCells))
        if (o != container && RectStrictlyInside(o->rc, box) && RectsOverlapExclusive(o->rc, widened))
            return FIELD_CREATE_NONE;

    // A box that already holds a field can't become one whole field; the table branch below may
    // still add another beside it.
    bool fieldInside = false;
    if (tmpl->pFields)
        for (CField *f = tmpl->pFields->pNext; f && f != tmpl->pFields; f = f->pNext)
            fieldInside = fieldInside || RectStrictlyInside(f->rcField, box);

    OutLine *inner = ctx.innerCells ? *ctx.innerCells : nullptr;
    TempRing cells;
    const int n = CopyCellsInside(box, inner, true, &cells.head);
    if (n < 0)
        return FIELD_ERR_MEMORY;
    if (n == 0)
        return FIELD_ERR_FAINT;

    bool wholeBox = false;
    int digits = 1;
    RECT cell{};
    CellsBounds(cells.head, &cell);
    if (n == 1) {
        wholeBox = true;
    } else {
        int meanW = 0, meanH = 0, devW = 0, devH = 0, count = 0;
        CellStats(cells.head, &meanW, &meanH, &devW, &devH, &count);
        int rows = 0, perRow = 0;
        const int g = GroupCellsIntoRows(cells.head, &rows, &perRow);
        // Rows of unequal length only rule out the whole-box case here. The cells picked further
        // down are grouped again and may well be regular.
        if (g == FIELD_ERR_MEMORY)
            return g;
        if (devW < 10 && devH < 10 && g == 1 && rows == 1) {
            // A rectangle under 2 mm both ways counts as a click on the whole row: at 200 dpi,
            // edge differences of up to 15 pixels. A larger one has to reach all n cells.
            bool covers = rect.right - rect.left < t.t2 && rect.bottom - rect.top < t.t2;
            if (!covers) {
                TempRing around;
                const int a = CollectCellsAround(rect, cells.head, &around.head);
                if (a < 0)
                    return FIELD_ERR_MEMORY;
                covers = a == n;
            }
            if (covers) {
                wholeBox = true;
                digits = perRow;
            }
        }
    }
    if (wholeBox && !fieldInside) {
        const int r = MakeSingleField(tmpl, box, digits, cell, ctx, field, index);
        return r == 1 ? FIELD_CREATE_NEW : r;
    }

    // A table field on the cells under the rectangle.
    TempRing picked;
    const int p = CollectCellsAround(rect, cells.head, &picked.head);
    if (p < 0)
        return FIELD_ERR_MEMORY;
    if (p == 0)
        return FIELD_CREATE_NONE;
    CellBlock b;
    // The 0 lifts the size limit, as table cells may be wider or higher than one character.
    const int g = ReadCellBlock(picked.head, p, 0, &b);
    if (g < 0)
        return g;
    const int r = MakeTableField(tmpl, box, b.bounds, b.rows, b.perRow, b.meanW, b.meanH, b.bounds, ctx, field, index);
    return r == 1 ? FIELD_CREATE_NEW : r;
}

int CreateFieldFromRect(CTmpl *tmpl, CField **field, int16_t *index, const RECT &rect, HGLOBAL hBits,
                        int bytesPerRow, int height, int dpi, OutLine *outerCells, OutLine **innerCells) {
    // Done first, so every return without a field leaves null and -1 behind.
    SetOut(field, index, nullptr, -1);
    if (!tmpl || dpi <= 0 || !RectOnImage(rect, bytesPerRow, height))
        return FIELD_CREATE_NONE;
    CField *made = nullptr;
    int16_t madeIndex = -1;
    // Results collect in made and madeIndex and reach the caller only for a hit or a new field.
    auto answer = [&](int code) {
        if (code == FIELD_CREATE_HIT || code == FIELD_CREATE_NEW)
            SetOut(field, index, made, madeIndex);
        else if (code < 0 && code != FIELD_ERR_LIMIT)
            ShowFieldCreateError(code);
        return code;
    };
    if (FindFieldAtRect(tmpl, rect, &made, &madeIndex))
        return answer(FIELD_CREATE_HIT);
    if (!outerCells)
        return FIELD_CREATE_NONE;
    // With no fields left, numbering starts again at 1 and the old overall rectangle is dropped.
    if (count_fields(tmpl->pFields) == 0) {
        tmpl->nFieldCount = 0;
        tmpl->rcFields = RECT{};
    }
    SetFieldSizeThresholds(dpi);
    const FieldCreateContext ctx{hBits, bytesPerRow, height, dpi, outerCells, innerCells};

    int r = ClassifyCells(tmpl, rect, ctx, &made, &madeIndex);
    // Only FIELD_CREATE_NONE lets the containing border be tried; an error from the first rule is
    // final.
    if (r != FIELD_CREATE_NONE)
        return answer(r);
    r = FieldFromContainingBorder(tmpl, rect, ctx, &made, &madeIndex);
    if (r != FIELD_CREATE_NEW)
        return answer(r < 0 ? r : FIELD_CREATE_NONE);
    // Checked only after the containing-border rule, and after creation because it needs the
    // finished rectangle. The field is still the newest one, as RemoveNewField requires, and the
    // out parameters were not yet set to it.
    if (FindCellField(tmpl, made->rcField, nullptr, nullptr, made)) {
        // An older field inside the new one already covers these boxes.
        RemoveNewField(tmpl, made);
        return FIELD_CREATE_NONE;
    }
    return answer(FIELD_CREATE_NEW);
}
