#include "model/clipboard/field_clipboard.h"

#include "model/analysis/auto_field.h"
#include "model/attr/formula.h"
#include "model/analysis/table_edit.h"
#include "model/template/template_access.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace {

// 5 mm in pixels at the image's resolution.
constexpr double kPasteStepPerDpi = 0.19685039370078738;

int g_nAllocsBeforeFailure = -1;

QString Text(const char *utf8) { return QString::fromUtf8(utf8); }

// target takes every attribute value of source except its number and its
// field link, and except its name too unless withName; the owned buffers
// and the formula are copied, never shared.
void TakeAttrValues(FieldAttrRec &target, const FieldAttrRec &source, bool withName) {
    const int32_t number = target.nFieldNo;
    CField *field = target.pField;
    const WORD nameFlags = target.wNameFlags;
    char name[kFieldNameSize];
    std::memcpy(name, target.szName, sizeof name);

    ReleaseFieldAttrBuffers(target);
    target = source;
    target.pszText = nullptr;
    target.pReserved = nullptr; // never set by the program: there is nothing to copy
    target.pFormula = nullptr;
    target.nFieldNo = number;
    target.pField = field;
    if (!withName) {
        target.wNameFlags = nameFlags;
        std::memcpy(target.szName, name, sizeof name);
    }
    if (source.pszText)
        SetFieldAttrText(target, source.pszText);
    if (source.pFormula) {
        target.pFormula = new CFormula;
        target.pFormula->CopyFrom(number, *source.pFormula);
    }
}

// A record in list for field, with the source record's font and colour, that
// then takes the source's attribute values.
FieldAttrRec *AddCopiedRecord(CFieldAttrList &list, CField *field, const FieldAttrRec &source, bool withName) {
    list.AddField(field, source.lfFont.lfFaceName, source.crText, source.lfFont.lfWeight, source.lfFont.lfItalic,
                  source.nFontSize, 0, 0, 0, 0);
    FieldAttrRec *rec = list.GetAt(list.GetCount() - 1);
    TakeAttrValues(*rec, source, withName);
    return rec;
}

void OffsetRect(RECT &rc, long long dx, long long dy) {
    rc.left = LONG(rc.left + dx);
    rc.right = LONG(rc.right + dx);
    rc.top = LONG(rc.top + dy);
    rc.bottom = LONG(rc.bottom + dy);
}

bool PointIn(const RECT &v, long long x, long long y) {
    return x >= v.left && x < v.right && y >= v.top && y < v.bottom;
}

// How far to move a span [low, high] so that it starts at start, pulled back
// so that it ends at limit - 1 when it would reach limit, but never so far
// that it starts before 0.
long long HomeOffset(long long low, long long high, long long start, long long limit) {
    long long delta = start - low;
    if (high + delta >= limit)
        delta = limit - 1 - high;
    if (low + delta < 0)
        delta = -low;
    return delta;
}

// A new field at the end of tmpl's ring holding a copy of source; null
// (nothing appended) when memory is short.
CField *AppendCopy(CTmpl &tmpl, const CField *source) {
    if (g_nAllocsBeforeFailure == 0)
        return nullptr;
    if (g_nAllocsBeforeFailure > 0)
        --g_nAllocsBeforeFailure;
    CField *node = create_fld(&tmpl.pFields);
    if (node && !CopyField(node, source)) {
        // free_fld leaves pszText2 to its caller; a half-made copy owns it.
        ReleaseFieldString(node->attr.pszText2);
        free_fld(node);
        node = nullptr;
    }
    return node;
}

} // namespace

void SetFieldClipboardAllocFailsAfterForTest(int n) { g_nAllocsBeforeFailure = n; }

CFieldClipboard::CFieldClipboard() {
    InitTmpl(m_tmpl);
    m_store.Open();
}

CFieldClipboard::~CFieldClipboard() { free_template(&m_tmpl); }

int CFieldClipboard::Reset() {
    ClearTmpl(m_tmpl);
    m_fields.RemoveAll();
    return m_store.Open();
}

int CFieldClipboard::CopyFields(const std::vector<int32_t> &selection, const CTmpl &srcTmpl,
                                const CFieldAttrList &srcList, CRecordStore &srcStore, int record) {
    Reset();

    // Input order; a number whose field or record is missing is left out, so
    // that the held numbers stay 1001, 1002, ... without gaps.
    std::vector<int32_t> src;
    for (int32_t number : srcList.m_arrOrder) {
        if (std::find(selection.begin(), selection.end(), number) == selection.end())
            continue;
        if (FindFieldByNumber(number, srcTmpl) && srcList.FindField(number))
            src.push_back(number);
    }
    std::vector<int32_t> held(src.size());
    for (size_t i = 0; i < src.size(); ++i)
        held[i] = kClipFirstNumber + int32_t(i);

    for (size_t i = 0; i < src.size(); ++i) {
        const CField *source = FindFieldByNumber(src[i], srcTmpl);
        CField *node = AppendCopy(m_tmpl, source);
        if (!node) {
            platform::AfxMessageBox(Text("メモリが不足しているためにコピーできません"));
            Reset();
            return 0;
        }
        ++m_tmpl.nFieldCount;
        node->attr.nFieldNo = int16_t(held[i]);
        FieldAttrRec *rec = AddCopiedRecord(m_fields, node, *srcList.FindField(src[i]), true);
        if (rec->pFormula)
            rec->pFormula->RemapFields(src, held);
    }

    bool stored = m_store.AppendRecord() == 0;
    for (size_t j = 0; stored && j < src.size(); ++j) {
        std::optional<std::string> value = srcStore.GetCell(record, src[j]);
        if (value)
            stored = m_store.SetCell(0, held[j], *value) == 0;
        else
            stored = srcStore.m_nError == 0;
    }
    if (!stored) {
        platform::AfxMessageBox(Text("データのコピーでエラーが発生しました"));
        Reset();
        return 0;
    }
    m_bHasContent = 1;
    return 1;
}

void CFieldClipboard::moveHeldFields(long long dx, long long dy) {
    if (!m_tmpl.pFields)
        return;
    for (CField *f = m_tmpl.pFields->pNext; f && f != m_tmpl.pFields; f = f->pNext) {
        OffsetRect(f->rcField, dx, dy);
        // Digit boxes draw and hit-test by their cells: they go with the field.
        for (OutLine *cell : OutlineRange(f->pCells))
            OffsetRect(cell->rc, dx, dy);
        // Automatic creation and table extension locate a table field by its
        // frame; an unset frame (right edge not above 0) must stay unset.
        if (f->rcFrame.right > 0)
            OffsetRect(f->rcFrame, dx, dy);
    }
}

int CFieldClipboard::PasteFields(std::vector<int32_t> &out, CTmpl &target, CFieldAttrList &targetList,
                                 CRecordStore &targetStore, int width, int height, int dpi, const RECT &visible,
                                 int record) {
    out.clear();
    if (m_fields.GetCount() == 0 || !m_tmpl.pFields)
        return 1;

    auto bounds = [this] {
        RECT box{};
        bool first = true;
        for (CField *f = m_tmpl.pFields->pNext; f != m_tmpl.pFields; f = f->pNext) {
            const RECT &r = f->rcField;
            box = first ? r
                        : RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                               std::max(box.bottom, r.bottom)};
            first = false;
        }
        return box;
    };

    const long long d = (long long)(dpi * kPasteStepPerDpi);
    RECT box = bounds();
    if (m_bPasteDown == 1 && box.bottom + d > visible.bottom)
        m_bPasteDown = 0;
    if (m_bPasteDown == 0 && box.top - d < visible.top)
        m_bPasteDown = 1;
    if (m_bPasteRight == 1 && box.right + d > visible.right)
        m_bPasteRight = 0;
    if (m_bPasteRight == 0 && box.left - d < visible.left)
        m_bPasteRight = 1;
    moveHeldFields(m_bPasteRight ? d : -d, m_bPasteDown ? d : -d);

    bool seen = false;
    for (CField *f = m_tmpl.pFields->pNext; f != m_tmpl.pFields && !seen; f = f->pNext) {
        const RECT &r = f->rcField;
        seen = PointIn(visible, r.left, r.top) && PointIn(visible, r.right, r.bottom);
    }
    if (!seen) {
        box = bounds();
        moveHeldFields(HomeOffset(box.left, box.right, visible.left, width),
                       HomeOffset(box.top, box.bottom, visible.top, height));
        m_bPasteDown = 1;
        m_bPasteRight = 1;
    }

    // Held number -> new number, for the fields made.
    std::vector<int32_t> heldPasted;
    std::vector<int32_t> heldAll;
    std::vector<FieldAttrRec *> pastedRecs;
    bool limitReached = false;
    bool outOfMemory = false;
    for (int32_t i = 0; i < m_fields.GetCount(); ++i) {
        const FieldAttrRec &heldRec = *m_fields.GetAt(i);
        heldAll.push_back(heldRec.nFieldNo);
        if (limitReached || outOfMemory)
            continue;
        const CField *heldField = FindFieldByNumber(heldRec.nFieldNo, m_tmpl);
        if (!heldField)
            continue;
        if (target.nFieldCount >= kMaxFieldCount) {
            limitReached = true;
            continue;
        }
        CField *node = AppendCopy(target, heldField);
        if (!node) {
            platform::AfxMessageBox(Text("メモリが不足しているためにペーストできません"));
            outOfMemory = true;
            continue;
        }
        ++target.nFieldCount;
        node->attr.nFieldNo = target.nFieldCount;
        heldPasted.push_back(heldRec.nFieldNo);
        out.push_back(target.nFieldCount);
        pastedRecs.push_back(AddCopiedRecord(targetList, node, heldRec, false));
    }

    // References to held fields follow them to their new numbers; those to
    // held fields that were not pasted become the number 0 rather than
    // pointing at numbers no field has.
    for (FieldAttrRec *rec : pastedRecs) {
        if (!rec->pFormula)
            continue;
        rec->pFormula->RemapFields(heldPasted, out);
        for (int32_t number : heldAll)
            if (std::find(heldPasted.begin(), heldPasted.end(), number) == heldPasted.end())
                rec->pFormula->OnFieldDeleted(number);
    }

    for (size_t j = 0; j < heldPasted.size(); ++j) {
        std::optional<std::string> value = m_store.GetCell(0, heldPasted[j]);
        if (value)
            targetStore.SetCell(record, out[j], *value);
    }

    // Only now, with the pasted fields complete, may the held copies go.
    if (outOfMemory)
        Reset();
    if (limitReached)
        platform::AfxMessageBox(Text("作成できるフィールドは999個までです"));
    return limitReached || outOfMemory ? 0 : 1;
}

void CFieldClipboard::RenumberFormulas(int32_t deleted) {
    for (FieldAttrRec *rec : m_fields.m_arrFields)
        if (rec->pFormula)
            rec->pFormula->OnFieldDeleted(deleted);
}
