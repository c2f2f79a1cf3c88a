/*
 * Tests how a field attribute list becomes bytes and comes back, both in memory and through files.
 * A file is a head with mark, version and record count, then the records, the counted field order
 * and the counted formula blocks. Small builders put these parts together by hand in that order,
 * so a test can spoil one part and leave the rest sound, while MakeForm() fills a list for
 * Serialize() to write. A read either gives a consistent list or fails and leaves the list empty,
 * whatever it held before.
 */
#include "attr_test_support.h"
#include "platform/atomic_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using attrtest::AddFields;
using attrtest::FieldPool;
using attrtest::FormulaText;
using attrtest::SetFormula;

namespace {

// A form with varied records, a shuffled input order and formulas.
void MakeForm(CFieldAttrList &list, FieldPool &pool, int count) {
    AddFields(list, pool, count);
    for (int32_t i = 0; i < count; ++i) {
        FieldAttrRec &r = *list.GetAt(i);
        // The remainders run in cycles of different length (4, 2, 3 and 5), so neighbouring
        // records differ and a value read from the wrong place shows up.
        r.nAlignH = int16_t(i % 4);
        // The | binds tighter than the ?:, so odd records get the multi-line bit alone and even
        // ones get the line-count and digits bits together.
        r.wLayout = WORD(i % 2 ? ATTR_LAYOUT_MULTILINE : ATTR_LAYOUT_LINECOUNT | ATTR_LAYOUT_DIGITS);
        r.nDigits = i + 1;
        r.nKanaMode = int16_t(i % 3);
        r.nDecimals = i % 5;
        r.crShape = COLORREF(i * 0x010203);
        CopyFixedName(r.szImagePath, kImagePathSize, "/forms/image" + std::to_string(i) + ".bmp");
    }
    // Makes the stored order differ from the record order: three records give 3, 2, 1.
    std::reverse(list.m_arrOrder.begin(), list.m_arrOrder.end());
    // The formulas name fields 1 to 3, so a smaller form goes without. With exactly three records
    // the two formulas refer to each other, which does no harm while they are merely stored.
    if (count >= 3) {
        SetFormula(*list.GetAt(count - 1), "<1>+(<2>*0.25)");
        SetFormula(*list.GetAt(0), "-<3>/4");
    }
}

// Twelve bytes: the four letters, the version and the record count. The count is written as given,
// so tests can pass negative or huge ones.
std::vector<uint8_t> Head(int32_t version, int32_t records) {
    platform::ByteWriter w;
    w.bytes("MFLV", 4);
    w.i32(version);
    w.i32(records);
    return w.take();
}

void Append(std::vector<uint8_t> &to, const std::vector<uint8_t> &more) { to.insert(to.end(), more.begin(), more.end()); }

std::vector<uint8_t> I32s(std::initializer_list<int32_t> values) {
    platform::ByteWriter w;
    for (int32_t v : values)
        w.i32(v);
    return w.take();
}

// A size below the written length cuts the end off, as the version 256 tests need; a larger one
// would fill up with zeros. Also used to compare two records by their stored bytes.
std::vector<uint8_t> Record(const FieldAttrRec &rec, size_t size = kFieldAttrRecSize) {
    platform::ByteWriter w;
    WriteFieldAttrRec(w, rec);
    std::vector<uint8_t> b = w.take();
    b.resize(size);
    return b;
}

// The decimals are set to 3 so that a test can tell a value that was read from one that was left
// at 0.
FieldAttrRec PlainRecord(int32_t number, WORD layout = ATTR_LAYOUT_LINECOUNT) {
    FieldAttrRec r;
    r.nFieldNo = number;
    r.wLayout = layout;
    r.nDecimals = 3;
    CopyFixedName(r.szName, kFieldNameSize, "f" + std::to_string(number));
    return r;
}

bool Reads(CFieldAttrList &list, const std::vector<uint8_t> &bytes) {
    return list.Deserialize(bytes.data(), bytes.size());
}

TEST(FieldAttrFileTest, RoundTripIsByteIdentical) {
    testsupport::TempDir dir;
    CFieldAttrList list;
    FieldPool pool;
    MakeForm(list, pool, 12);
    const std::string path = dir.file("form.vlf");
    ASSERT_EQ(list.WriteFile(path), 1);
    std::vector<uint8_t> first = testsupport::ReadBytes(path);
    // The file holds exactly what Serialize() gives, so the tests that work in memory speak for
    // files as well.
    EXPECT_EQ(first, list.Serialize());

    CFieldAttrList back;
    ASSERT_EQ(back.ReadFile(path), 1);
    ASSERT_EQ(back.GetCount(), 12);
    EXPECT_EQ(back.m_arrOrder, list.m_arrOrder);
    for (int32_t i = 0; i < 12; ++i) {
        // The pointer to the template field is not part of the file, so it is null after reading.
        EXPECT_EQ(back.GetAt(i)->pField, nullptr);
        EXPECT_EQ(Record(*back.GetAt(i)), Record(*list.GetAt(i)));
    }
    ASSERT_NE(back.GetAt(11)->pFormula, nullptr);
    EXPECT_EQ(FormulaText(*back.GetAt(11)->pFormula), "<1>+(<2>*0.25)");
    // Record index 11 is field number 12, and the formula read back must carry that number as its
    // owner.
    EXPECT_EQ(back.GetAt(11)->pFormula->m_nOwner, 12);
    EXPECT_EQ(FormulaText(*back.GetAt(0)->pFormula), "-<3>/4");

    const std::string again = dir.file("again.vlf");
    ASSERT_EQ(back.WriteFile(again), 1);
    // Writing the list just read must give the same bytes again, which also covers values not
    // compared one by one above.
    EXPECT_EQ(testsupport::ReadBytes(again), first);
}

TEST(FieldAttrFileTest, AStaleFormulaOwnerStillReadsBack) {
    CFieldAttrList list;
    FieldPool pool;
    AddFields(list, pool, 3);
    SetFormula(*list.FindField(3), "<1>+<2>");
    // The writer has to store the number of the record that holds the formula, not this member. A
    // stored 7 would match no record, and the read would be refused.
    list.FindField(3)->pFormula->m_nOwner = 7; // no record has 7
    CFieldAttrList back;
    ASSERT_TRUE(Reads(back, list.Serialize()));
    ASSERT_NE(back.FindField(3)->pFormula, nullptr);
    EXPECT_EQ(back.FindField(3)->pFormula->m_nOwner, 3);
}

TEST(FieldAttrFileTest, EmptyListIsTwentyBytes) {
    testsupport::TempDir dir;
    CFieldAttrList list;
    const std::string path = dir.file("empty.vlf");
    ASSERT_EQ(list.WriteFile(path), 1);
    std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
    // Twelve bytes of head and two zero counts of four bytes each, for the order and the formulas,
    // make twenty.
    std::vector<uint8_t> expected = Head(257, 0);
    Append(expected, I32s({0, 0}));
    EXPECT_EQ(bytes, expected);
    CFieldAttrList back;
    FieldPool pool;
    // The target starts with two fields, so the empty result shows that reading clears what was
    // there.
    AddFields(back, pool, 2);
    EXPECT_EQ(back.ReadFile(path), 1);
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_TRUE(back.m_arrOrder.empty());
}

TEST(FieldAttrFileTest, Version256RecordsReadWithoutDecimals) {
    std::vector<uint8_t> bytes = Head(256, 3);
    Append(bytes, Record(PlainRecord(1, 0), kFieldAttrRecSizeV256));
    Append(bytes, Record(PlainRecord(2, ATTR_LAYOUT_MULTILINE), kFieldAttrRecSizeV256));
    Append(bytes, Record(PlainRecord(3, ATTR_LAYOUT_VERTICAL), kFieldAttrRecSizeV256));
    // Three order entries 3, 1, 2 after their count, then a formula count of 1.
    Append(bytes, I32s({3, 3, 1, 2, 1}));
    FormulaNode leaf;
    // A single node that passes on its left operand, here field 1, so the formula reads "<1>".
    leaf.nOp = FOP_LEFT;
    leaf.nLeftKind = FOPND_FIELD;
    leaf.nLeftRef = 1;
    platform::ByteWriter formula;
    // A formula block is laid out by hand: the owner's field number, the number of nodes, then the
    // nodes.
    formula.i32(2);
    formula.i32(1);
    WriteFormulaNode(formula, leaf);
    Append(bytes, formula.data());

    CFieldAttrList list;
    ASSERT_TRUE(Reads(list, bytes));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0)->wLayout, ATTR_LAYOUT_LINECOUNT);  // 0 reads as 8
    EXPECT_EQ(list.GetAt(1)->wLayout, ATTR_LAYOUT_MULTILINE);  // 4 stays 4
    // The line-count bit is added to the vertical bit and does not replace it.
    EXPECT_EQ(list.GetAt(2)->wLayout, ATTR_LAYOUT_VERTICAL | ATTR_LAYOUT_LINECOUNT);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetAt(i)->nDecimals, 0);
    EXPECT_STREQ(list.GetAt(2)->szName, "f3");
    ASSERT_NE(list.FindField(2)->pFormula, nullptr);
    EXPECT_EQ(FormulaText(*list.FindField(2)->pFormula), "<1>");
}

TEST(FieldAttrFileTest, BadHeadsFail) {
    CFieldAttrList list;
    FieldPool pool;
    AddFields(list, pool, 2);
    std::vector<uint8_t> headOnly = Head(257, 0);
    // Eight bytes keep the mark and the version but cut off the record count.
    headOnly.resize(8);
    EXPECT_FALSE(Reads(list, headOnly));
    EXPECT_EQ(list.GetCount(), 0);

    std::vector<uint8_t> magic = Head(257, 0);
    Append(magic, I32s({0, 0}));
    // The rest of this file is sound, so the wrong first letter alone must cause the failure.
    magic[0] = 'X';
    // The failed read before has emptied the list, so it gets a field again to show that this
    // failure empties it too.
    AddFields(list, pool, 1);
    EXPECT_FALSE(Reads(list, magic));
    EXPECT_EQ(list.GetCount(), 0);

    testsupport::TempDir dir;
    EXPECT_EQ(list.ReadFile(dir.file("missing.vlf")), 0);
}

TEST(FieldAttrFileTest, NegativeCountsReadAsNone) {
    // Each of the three counts is negative and no items follow. INT32_MIN is among them because
    // negating it would overflow.
    std::vector<uint8_t> bytes = Head(257, -4);
    Append(bytes, I32s({-1, INT32_MIN}));
    CFieldAttrList list;
    EXPECT_TRUE(Reads(list, bytes));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(FieldAttrFileTest, EveryShortenedFileFailsCleanly) {
    CFieldAttrList list;
    FieldPool pool;
    MakeForm(list, pool, 4);
    std::vector<uint8_t> bytes = list.Serialize();
    // Tries each length from nothing to one byte short of the whole. Cuts on the border between
    // two parts must fail too, since the next count is then missing.
    for (size_t n = 0; n < bytes.size(); ++n) {
        CFieldAttrList back;
        ASSERT_FALSE(back.Deserialize(bytes.data(), n)) << n;
        ASSERT_EQ(back.GetCount(), 0) << n;
        ASSERT_TRUE(back.m_arrOrder.empty()) << n;
    }
}

TEST(FieldAttrFileTest, HostileCountsFailWithoutAllocating) {
    // Part 0 spoils the record count, part 1 the order count and part 2 the formula count; the
    // parts before it are sound, so the read gets as far as the huge number.
    for (int part = 0; part < 3; ++part) {
        std::vector<uint8_t> bytes = Head(257, part == 0 ? INT32_MAX : 1);
        if (part > 0) {
            Append(bytes, Record(PlainRecord(1)));
            Append(bytes, I32s({part == 1 ? INT32_MAX : 1, 1}));
            if (part == 2)
                Append(bytes, I32s({INT32_MAX}));
        }
        CFieldAttrList list;
        EXPECT_FALSE(Reads(list, bytes)) << part;
        EXPECT_EQ(list.GetCount(), 0);
    }
}

// Stops after the order, so the caller must add the formula count and the blocks. Passing 1 as
// second gives two records with the same number.
std::vector<uint8_t> TwoRecords(int32_t second) {
    std::vector<uint8_t> bytes = Head(257, 2);
    Append(bytes, Record(PlainRecord(1)));
    Append(bytes, Record(PlainRecord(second)));
    Append(bytes, I32s({2, 1, second}));
    return bytes;
}

// Built by the parser and the writer themselves, so the block is sound and a failure comes from
// the owner or from what a test changes in it.
std::vector<uint8_t> FormulaBlock(int32_t owner) {
    CFormula f;
    f.Parse(owner, "<1>*2");
    platform::ByteWriter w;
    f.Write(w);
    return w.take();
}

TEST(FieldAttrFileTest, FormulaOwnersMustMatchOneRecord) {
    struct { const char *what; int32_t second; std::vector<int32_t> owners; bool ok; } cases[] = {
        {"matching owner", 2, {2}, true},
        {"owner without record", 2, {5}, false},
        {"two formulas for one field", 2, {2, 2}, false},
        {"two records with one number", 1, {}, false},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> bytes = TwoRecords(c.second);
        // The last case writes a count of 0, so its failure comes from the doubled record number
        // and not from a formula.
        Append(bytes, I32s({int32_t(c.owners.size())}));
        for (int32_t owner : c.owners)
            Append(bytes, FormulaBlock(owner));
        CFieldAttrList list;
        EXPECT_EQ(Reads(list, bytes), c.ok) << c.what;
        EXPECT_EQ(list.GetCount(), c.ok ? 2 : 0) << c.what;
    }
}

TEST(FieldAttrFileTest, UnsoundFormulaNodesFailTheRead) {
    std::vector<uint8_t> bytes = TwoRecords(2);
    Append(bytes, I32s({1}));
    std::vector<uint8_t> block = FormulaBlock(2);
    // Offset 8 lies past the owner and the node count, four bytes each, and is where the first
    // node starts.
    platform::StoreU16(&block[8], 9); // operator 9
    Append(bytes, block);
    CFieldAttrList list;
    EXPECT_FALSE(Reads(list, bytes));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(FieldAttrFileTest, OrderIsMadeToAgreeWithTheRecords) {
    std::vector<uint8_t> bytes = Head(257, 4);
    for (int32_t n : {1, 2, 3, 4})
        Append(bytes, Record(PlainRecord(n)));
    Append(bytes, I32s({6, 3, 9, 1, 3, -1, 4})); // unknown 9 and -1, 3 twice, 2 missing
    Append(bytes, I32s({0}));
    CFieldAttrList list;
    ASSERT_TRUE(Reads(list, bytes));
    // Entries 3, 1 and 4 stay in the order of their first appearance, and field 2, which the file
    // left out, goes to the end.
    EXPECT_EQ(list.m_arrOrder, (std::vector<int32_t>{3, 1, 4, 2}));
}

TEST(FieldAttrFileTest, DamagedBytesNeverBreakTheList) {
    CFieldAttrList list;
    FieldPool pool;
    MakeForm(list, pool, 6);
    const std::vector<uint8_t> good = list.Serialize();
    // The fixed seed gives the same damage in each run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        int flips = 1 + int(rng() % 8);
        // A place may be hit twice or get the value it already had, and damage to a plain value
        // may go unnoticed by the reader; both outcomes of the read are therefore allowed.
        for (int i = 0; i < flips; ++i)
            bytes[rng() % bytes.size()] = uint8_t(rng());
        CFieldAttrList back;
        if (!back.Deserialize(bytes.data(), bytes.size())) {
            ASSERT_EQ(back.GetCount(), 0);
            continue;
        }
        // An accepted list must still hang together: as many order entries as records, and a
        // record behind each entry.
        ASSERT_EQ(back.m_arrOrder.size(), size_t(back.GetCount()));
        for (int32_t number : back.m_arrOrder)
            ASSERT_NE(back.FindField(number), nullptr);
        for (int32_t i = 0; i < back.GetCount(); ++i) {
            if (CFormula *f = back.GetAt(i)->pFormula) {
                // The window's tables are empty, so references to other fields do not lead into
                // their formulas. Evaluating and formatting make use of the nodes read from
                // damaged bytes.
                attrtest::FieldValueWindow w;
                (void)f->Evaluate(&w);
                std::string text;
                f->Format(text);
            }
        }
    }
}

TEST(FieldAttrFileTest, FailedWriteKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("form.vlf");
    CFieldAttrList old;
    FieldPool pool;
    MakeForm(old, pool, 3);
    ASSERT_EQ(old.WriteFile(path), 1);
    const std::vector<uint8_t> before = testsupport::ReadBytes(path);

    CFieldAttrList bigger;
    MakeForm(bigger, pool, 40);
    {
        // The block limits the simulated failure to this one write; later writes run normally.
        testsupport::FailWritesAfter fail(100);
        EXPECT_EQ(bigger.WriteFile(path), 0);
    }
    // The larger form broke off while being written, yet the old file must still be there byte for
    // byte.
    EXPECT_EQ(testsupport::ReadBytes(path), before);
    EXPECT_EQ(bigger.WriteFile(dir.file("no/such/folder/form.vlf")), 0);
    // The same list then goes to the same path, so the failed attempt must leave nothing behind
    // that blocks a later one.
    ASSERT_EQ(bigger.WriteFile(path), 1);
    EXPECT_EQ(testsupport::ReadBytes(path), bigger.Serialize());
}

} // namespace
