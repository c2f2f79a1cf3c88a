// The field attribute file ".vlf": the records, the input order and the
// formulas of a CFieldAttrList.
#include "model/attr/field_attr_list.h"
#include "model/attr/formula.h"
#include "platform/atomic_file.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr char kMagic[4] = {'M', 'F', 'L', 'V'};
// Written to new files. On reading, only 256 selects the shorter record; any other version is read
// with the current record size.
constexpr int32_t kVersion = 257;
constexpr int32_t kVersionWithoutDecimals = 256;
constexpr size_t kFormulaBlockHead = 8; // owner and node count

// A count read from the file: negative reads as none, and the items it
// announces must fit in the bytes that remain.
bool readCount(platform::ByteReader &r, size_t itemSize, size_t &count) {
    int32_t value = r.i32();
    if (!r.ok())
        return false;
    count = value < 0 ? 0 : size_t(value);
    // Checked before callers reserve memory, so a damaged count cannot ask for more items than the
    // file could hold: 1000 order numbers need 4000 bytes left.
    if (!r.has(count * itemSize)) {
        r.fail();
        return false;
    }
    return true;
}

} // namespace

std::vector<uint8_t> CFieldAttrList::Serialize() const {
    platform::ByteWriter w;
    // 20 bytes are the magic, the version and the three counts; the 4 per field allow for its
    // order number. Formulas come on top and let the buffer grow.
    w.reserve(20 + m_arrFields.size() * (kFieldAttrRecSize + 4));
    w.bytes(kMagic, sizeof kMagic);
    w.i32(kVersion);
    w.i32(int32_t(m_arrFields.size()));
    for (const FieldAttrRec *rec : m_arrFields)
        WriteFieldAttrRec(w, *rec);
    w.i32(int32_t(m_arrOrder.size()));
    for (int32_t number : m_arrOrder)
        w.i32(number);
    int32_t formulas = 0;
    for (const FieldAttrRec *rec : m_arrFields)
        formulas += rec->pFormula ? 1 : 0;
    w.i32(formulas);
    for (const FieldAttrRec *rec : m_arrFields) {
        if (!rec->pFormula)
            continue;
        // The reader attaches a block by its owner, so the owner written is
        // the record's own number even if the formula's copy of it is stale.
        const size_t ownerPos = w.size();
        // Write puts the owner first, so the position taken before it is where the number is
        // patched.
        rec->pFormula->Write(w);
        w.patchU32(ownerPos, uint32_t(rec->nFieldNo));
    }
    return w.take();
}

int CFieldAttrList::WriteFile(const std::string &path) const {
    std::vector<uint8_t> bytes = Serialize();
    platform::AtomicFile file;
    if (!file.open(path) || !file.write(bytes) || !file.commit())
        return 0;
    return 1;
}

bool CFieldAttrList::Deserialize(const uint8_t *data, size_t size) {
    // The old contents go first: after any failure the list is empty, never half old and half new.
    RemoveAll();
    platform::ByteReader r(data, size);
    char magic[4] = {};
    r.bytes(magic, sizeof magic);
    int32_t version = r.i32();
    if (!r.ok() || std::memcmp(magic, kMagic, sizeof magic) != 0)
        return false;
    const size_t recordSize = version == kVersionWithoutDecimals ? kFieldAttrRecSizeV256 : kFieldAttrRecSize;

    auto fail = [this] {
        RemoveAll();
        return false;
    };

    size_t count = 0;
    if (!readCount(r, recordSize, count))
        return fail();
    std::unordered_map<int32_t, FieldAttrRec *> byNumber;
    byNumber.reserve(count);
    m_arrFields.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto *rec = new FieldAttrRec;
        // Added to the list before it is read, so that fail() clears a damaged record along with
        // the others.
        m_arrFields.push_back(rec);
        if (!ReadFieldAttrRec(r, *rec, recordSize))
            return fail();
        // A record with neither layout flag is given the line count flag, so later code finds at
        // least one of the two.
        if (!(rec->wLayout & (ATTR_LAYOUT_MULTILINE | ATTR_LAYOUT_LINECOUNT)))
            rec->wLayout |= ATTR_LAYOUT_LINECOUNT;
        // Field numbers are the key of every look-up: two records with one
        // number are damage.
        if (!byNumber.emplace(rec->nFieldNo, rec).second)
            return fail();
    }

    if (!readCount(r, 4, count))
        return fail();
    m_arrOrder.reserve(count);
    for (size_t i = 0; i < count; ++i)
        m_arrOrder.push_back(r.i32());

    // Formula blocks vary in length, so only their fixed head can be checked against the bytes
    // left.
    if (!readCount(r, kFormulaBlockHead, count))
        return fail();
    for (size_t i = 0; i < count; ++i) {
        auto formula = std::make_unique<CFormula>();
        if (!formula->Read(r))
            return fail();
        auto owner = byNumber.find(formula->m_nOwner);
        // A formula for an unknown field, or a second one for the same field, is taken as damage.
        if (owner == byNumber.end() || owner->second->pFormula)
            return fail();
        // The record owns the formula from here on.
        owner->second->pFormula = formula.release();
    }
    if (!r.ok())
        return fail();
    // Unlike the damage above, a faulty input order is mended and does not reject the file.
    repairOrder();
    return true;
}

int CFieldAttrList::ReadFile(const std::string &path) {
    RemoveAll();
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes))
        return 0;
    return Deserialize(bytes.data(), bytes.size()) ? 1 : 0;
}

// Makes the order name each record once. Known numbers keep their first place, unknown and
// repeated ones drop out, and missing ones follow in record order: records 1, 2, 3 with order 3,
// 9, 3, 1 give 3, 1, 2.
void CFieldAttrList::repairOrder() {
    std::unordered_set<int32_t> known;
    known.reserve(m_arrFields.size());
    for (const FieldAttrRec *rec : m_arrFields)
        known.insert(rec->nFieldNo);
    std::unordered_set<int32_t> placed;
    placed.reserve(m_arrFields.size());
    std::vector<int32_t> order;
    order.reserve(m_arrFields.size());
    for (int32_t number : m_arrOrder)
        if (known.count(number) && placed.insert(number).second)
            order.push_back(number);
    for (const FieldAttrRec *rec : m_arrFields)
        if (placed.insert(rec->nFieldNo).second)
            order.push_back(rec->nFieldNo);
    m_arrOrder = std::move(order);
}
