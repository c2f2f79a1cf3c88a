/*
 * Keeps the attribute records of a form's fields in creation order, next to a second list that
 * holds their numbers in input order. appendRecord enters a new record into both lists, and
 * RemoveField takes one out of both and closes the gap in the numbering, also inside the formulas,
 * so a field's number can change with a removal. During an order edit m_nOrderPos parts the input
 * order into the places already assigned, in front, and those still waiting for AssignOrder.
 */
#include "model/attr/field_attr_list.h"

#include "model/attr/default_field_attr.h"
#include "model/attr/formula.h"
#include "platform/formdef/formdef.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CFieldAttrList::~CFieldAttrList() { RemoveAll(); }

// Starts a record with the next default name, one line, centred vertically, and a line width of 1
// point (100 hundredths). A null field gives it the number 0.
FieldAttrRec *CFieldAttrList::appendRecord(CField *field) {
    auto *rec = new FieldAttrRec;
    rec->nFieldNo = field ? field->attr.nFieldNo : 0;
    rec->pField = field;
    rec->wNameFlags = ATTR_NAME_SET;
    std::string name;
    GetNextDefaultName(name);
    CopyFixedName(rec->szName, kFieldNameSize, name);
    rec->nAlignH = 0;
    rec->nAlignV = 1;
    rec->wLayout = ATTR_LAYOUT_LINECOUNT;
    rec->nDigits = 1;
    rec->nLines = 1;
    rec->nLineWidth = 100;
    m_arrFields.push_back(rec);
    m_arrOrder.push_back(rec->nFieldNo);
    return rec;
}

int CFieldAttrList::AddField(CField *field, std::string_view faceName, COLORREF color, int32_t weight,
                             uint8_t italic, int32_t size, int32_t splitKind, int32_t splitGroup,
                             int32_t splitCol, int32_t splitRow) {
    FieldAttrRec *rec = appendRecord(field);
    // Fills the whole LOGFONT from the size in tenths of a point, 12 becoming 120, so face, weight
    // and italic must be set after it.
    rec->lfFont = MakePointLogFont(nullptr, size * 10);
    CopyFixedName(rec->lfFont.lfFaceName, LF_FACESIZE, faceName);
    rec->lfFont.lfWeight = weight;
    rec->lfFont.lfItalic = italic;
    rec->nFontSize = size;
    rec->crText = color;
    rec->nSplitKind = splitKind;
    rec->nSplitGroup = splitGroup;
    rec->nSplitCol = splitCol;
    rec->nSplitRow = splitRow;
    return 0;
}

int CFieldAttrList::AddNewField(CField *field, int32_t size) {
    const FieldAttrRec &def = GetDefaultFieldAttr();
    AddField(field, def.lfFont.lfFaceName, def.crText, def.lfFont.lfWeight, def.lfFont.lfItalic, size, 0, 0, 0, 0);
    FieldAttrRec *rec = m_arrFields.back();
    rec->nAlignH = def.nAlignH;
    rec->nAlignV = def.nAlignV;
    rec->wLayout = def.wLayout;
    rec->nDigits = def.nDigits;
    rec->nLines = def.nLines;
    rec->wTrim = def.wTrim;
    rec->nYenMode = def.nYenMode;
    rec->nCommaMode = def.nCommaMode;
    rec->nKanaMode = def.nKanaMode;
    rec->nNumeralMode = def.nNumeralMode;
    rec->nWidthMode = def.nWidthMode;
    return 0;
}

void CFieldAttrList::RemoveAll() {
    for (FieldAttrRec *rec : m_arrFields) {
        ReleaseFieldAttrBuffers(*rec);
        delete rec;
    }
    m_arrFields.clear();
    m_arrOrder.clear();
}

FieldAttrRec *CFieldAttrList::FindField(int32_t number) const {
    for (FieldAttrRec *rec : m_arrFields)
        if (rec->nFieldNo == number)
            return rec;
    return nullptr;
}

// Example: deleting 2 turns the input order 3, 2, 4, 1 into 2, 3, 1, and the records 3 and 4
// become 2 and 3.
void CFieldAttrList::RemoveField(int32_t number) {
    auto it = std::find_if(m_arrFields.begin(), m_arrFields.end(),
                           [number](const FieldAttrRec *rec) { return rec->nFieldNo == number; });
    if (it == m_arrFields.end())
        return;
    ReleaseFieldAttrBuffers(**it);
    delete *it;
    m_arrFields.erase(it);

    // Erase before counting down: the other way round, number + 1 would already have become number
    // and would be erased with it.
    std::erase(m_arrOrder, number);
    for (int32_t &entry : m_arrOrder)
        if (entry > number)
            --entry;
    for (FieldAttrRec *rec : m_arrFields) {
        if (rec->nFieldNo > number)
            --rec->nFieldNo;
        // Formulas of lower fields need this too, since they may refer to any field. The owner is
        // set after the renumbering above.
        if (rec->pFormula) {
            rec->pFormula->m_nOwner = rec->nFieldNo;
            rec->pFormula->OnFieldDeleted(number);
        }
    }
}

int32_t CFieldAttrList::GetOrderIndex(int32_t number) const {
    auto it = std::find(m_arrOrder.begin(), m_arrOrder.end(), number);
    return it == m_arrOrder.end() ? -1 : int32_t(it - m_arrOrder.begin());
}

int32_t CFieldAttrList::GetOrderField(int32_t position) const {
    if (position < 0 || size_t(position) >= m_arrOrder.size())
        return -1;
    return m_arrOrder[size_t(position)];
}

int32_t CFieldAttrList::GetLastOrderField() const { return m_arrOrder.empty() ? -1 : m_arrOrder.back(); }

// Moves a field to the next place of the order edit and returns that place, or -2 when no place is
// left. With the order 1, 2, 3, 4 and m_nOrderPos 0, assigning 3 gives 3, 1, 2, 4 and returns 0;
// assigning 4 next gives 3, 4, 1, 2 and returns 1.
int32_t CFieldAttrList::AssignOrder(int32_t number) {
    if (m_nOrderPos < 0 || size_t(m_nOrderPos) >= m_arrOrder.size())
        return -2;
    int32_t index = GetOrderIndex(number);
    if (index < 0)
        return -1; // not a field of this list: the order stays as it is
    m_arrOrder.erase(m_arrOrder.begin() + index);
    m_arrOrder.insert(m_arrOrder.begin() + m_nOrderPos, number);
    return m_nOrderPos++;
}

bool CFieldAttrList::IsOrderAssigned(int32_t number) const {
    int32_t index = GetOrderIndex(number);
    return index >= 0 && index < m_nOrderPos;
}

int32_t CFieldAttrList::FindByName(std::string_view name) const {
    for (const FieldAttrRec *rec : m_arrFields) {
        std::string_view own(rec->szName, strnlen(rec->szName, kFieldNameSize));
        if (own == name)
            return rec->nFieldNo;
    }
    return -1;
}

// One above the highest name made of f and digits: f1, f7, fax and f2b give f8, as a single
// non-digit makes a name count as 0. Without such names the result is f1.
void CFieldAttrList::GetNextDefaultName(std::string &name) const {
    // Names past this many digits count as this value, so the next name
    // stays a plain number.
    constexpr int64_t kLimit = 999999999999999;
    int64_t highest = 0;
    for (const FieldAttrRec *rec : m_arrFields) {
        if (rec->szName[0] != 'f')
            continue;
        int64_t value = 0;
        for (size_t i = 1; i < kFieldNameSize && rec->szName[i]; ++i) {
            char c = rec->szName[i];
            if (c < '0' || c > '9') {
                value = 0;
                break;
            }
            value = std::min(kLimit, value * 10 + (c - '0'));
        }
        highest = std::max(highest, value);
    }
    name = "f" + std::to_string(highest + 1);
}

// rects[i] must belong to the order entry start + i. Entries before start or past the n worked out
// below keep their place.
void CFieldAttrList::SortOrderByPosition(int32_t start, const std::vector<RECT> &rects, bool rename) {
    if (m_arrFields.empty() || start < 0)
        return;
    int64_t n = int64_t(GetCount()) - start;
    n = std::min<int64_t>({n, int64_t(rects.size()), int64_t(m_arrOrder.size()) - start});
    if (n <= 0)
        return;
    // Tangent of one degree, so a row may slope a little: fields 600 apart horizontally count as
    // level while their tops differ by less than 10.
    const double tolerance = std::tan(0.0174532925);
    std::vector<bool> taken(size_t(n), false);
    std::vector<int32_t> sorted;
    sorted.reserve(size_t(n));
    // Picks the foremost remaining field each round. The tolerance grows with the distance of the
    // pair, so the comparison is not the consistent ordering that std::sort requires.
    for (int64_t round = 0; round < n; ++round) {
        int64_t best = -1;
        for (int64_t i = 0; i < n; ++i) {
            if (taken[size_t(i)])
                continue;
            if (best < 0) {
                best = i;
                continue;
            }
            const RECT &b = rects[size_t(best)];
            const RECT &c = rects[size_t(i)];
            const int64_t t = std::llabs(int64_t(std::trunc(double(int64_t(c.left) - b.left) * tolerance)));
            // Example: b at left 700, top 105 and c at left 100, top 110 give t = 10; the tops
            // count as level, and c wins by being further left.
            bool takeC;
            if (c.top >= b.top + t)
                takeC = false;
            else if (c.top < b.top - t)
                takeC = true;
            else if (c.left >= b.left + t)
                takeC = false;
            else if (c.left < b.left - t)
                takeC = true;
            else
                takeC = c.top < b.top || c.left < b.left;
            if (takeC)
                best = i;
        }
        taken[size_t(best)] = true;
        sorted.push_back(m_arrOrder[size_t(start + best)]);
    }
    std::copy(sorted.begin(), sorted.end(), m_arrOrder.begin() + start);
    if (!rename)
        return;
    for (int64_t p = start; p < start + n; ++p) {
        // Names follow the place in the whole order: with start 3 the first one is f4.
        if (FieldAttrRec *rec = FindField(m_arrOrder[size_t(p)]))
            CopyFixedName(rec->szName, kFieldNameSize, "f" + std::to_string(p + 1));
    }
}

int32_t CFieldAttrList::GetFirstInputField() const {
    for (int32_t number : m_arrOrder) {
        const FieldAttrRec *rec = FindField(number);
        if (rec && IsInputField(*rec))
            return number;
    }
    return -1;
}

// The input order decides which field comes first; numbers serves only as a set.
int32_t CFieldAttrList::GetFirstInputFieldOf(const std::vector<int32_t> &numbers) const {
    if (numbers.empty())
        return -1;
    for (int32_t number : m_arrOrder) {
        if (std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            continue;
        const FieldAttrRec *rec = FindField(number);
        if (rec && IsInputField(*rec))
            return number;
    }
    return -1;
}

int32_t CFieldAttrList::GetInputFieldCount() const {
    return int32_t(std::count_if(m_arrFields.begin(), m_arrFields.end(),
                                 [](const FieldAttrRec *rec) { return IsInputField(*rec); }));
}
