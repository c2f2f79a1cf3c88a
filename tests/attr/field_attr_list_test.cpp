/*
 * Exercises the list of field attribute records: how records are filled, named, found, removed,
 * ordered and sorted. The tests put fields from a FieldPool into a CFieldAttrList and read the
 * records back by field number. The list keeps the records apart from m_arrOrder, which holds the
 * same field numbers in input order. Formulas name fields by number too, so removing a field has
 * to change records, order and formulas together.
 */
#include "attr_test_support.h"
#include "model/attr/default_field_attr.h"

#include <gtest/gtest.h>

#include <cstring>

using attrtest::AddFields;
using attrtest::FieldPool;
using attrtest::FormulaText;
using attrtest::SetFormula;

namespace {

// Gives the field numbers in the order the records are stored, which may differ from the order in
// m_arrOrder.
std::vector<int32_t> Numbers(const CFieldAttrList &list) {
    std::vector<int32_t> n;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        n.push_back(list.GetAt(i)->nFieldNo);
    return n;
}

// The result of FindField is used unchecked, so the number must belong to a field already in the
// list.
void SetName(CFieldAttrList &list, int32_t number, const char *name) {
    CopyFixedName(list.FindField(number)->szName, kFieldNameSize, name);
}

TEST(FieldAttrListTest, AddFieldGivesTheStartingValues) {
    CFieldAttrList list;
    FieldPool pool;
    CField *field = pool.make(4);
    // The first field of an empty list is named f1 although its number is 4: the name comes from
    // the names in use, not from the field number.
    EXPECT_EQ(list.AddField(field, "Gothic", 0x0000FF, 700, 1, 12, ATTR_SPLIT_PIECE, 3, 1, 2), 0);
    const FieldAttrRec *r = list.FindField(4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pField, field);
    EXPECT_EQ(r->wNameFlags, ATTR_NAME_SET);
    EXPECT_STREQ(r->szName, "f1");
    EXPECT_EQ(r->nAlignH, 0);
    EXPECT_EQ(r->nAlignV, 1);
    EXPECT_EQ(r->wLayout, ATTR_LAYOUT_LINECOUNT);
    EXPECT_EQ(r->nDigits, 1);
    EXPECT_EQ(r->nLines, 1);
    EXPECT_EQ(r->nFontSize, 12);
    EXPECT_EQ(r->crText, 0x0000FFu);
    // The height is negative, as LOGFONT asks for a character height, and matches 12 points at 96
    // dpi: 12 * 96 / 72 = 16.
    EXPECT_EQ(r->lfFont.lfHeight, -16);
    EXPECT_EQ(r->lfFont.lfWeight, 700);
    EXPECT_EQ(r->lfFont.lfItalic, 1);
    EXPECT_STREQ(r->lfFont.lfFaceName, "Gothic");
    EXPECT_EQ(r->nSplitKind, ATTR_SPLIT_PIECE);
    EXPECT_EQ(r->nSplitGroup, 3);
    EXPECT_EQ(r->nSplitCol, 1);
    EXPECT_EQ(r->nSplitRow, 2);
    EXPECT_EQ(r->nLineWidth, 100);
    EXPECT_EQ(r->nDecimals, 0);
    EXPECT_EQ(r->pFormula, nullptr);
    EXPECT_EQ(list.m_arrOrder, (std::vector<int32_t>{4}));
}

TEST(FieldAttrListTest, AddNewFieldTakesTheDefaultRecord) {
    FieldAttrRec def;
    MakeFactoryDefaultFieldAttr(def);
    def.nAlignH = 2;
    def.nAlignV = 0;
    def.wLayout = ATTR_LAYOUT_MULTILINE;
    def.nDigits = 7;
    def.nLines = 3;
    def.crText = 0x00FF00;
    def.lfFont.lfWeight = 700;
    def.lfFont.lfItalic = 1;
    def.wTrim = 3;
    def.nYenMode = 1;
    def.nCommaMode = 1;
    def.nKanaMode = 2;
    def.nNumeralMode = 1;
    def.nWidthMode = 2;
    def.nShape = 5;       // from here on the table's values, not the default's
    def.nLineWidth = 300;
    def.nDecimals = 3;
    SetDefaultFieldAttrSource(&def);
    CFieldAttrList list;
    FieldPool pool;
    list.AddNewField(pool.make(1), 20);
    // The source is a program-wide setting that outlives the list, and def is a local record, so
    // it is put back to null before the test ends.
    SetDefaultFieldAttrSource(nullptr);

    const FieldAttrRec *r = list.FindField(1);
    EXPECT_EQ(r->nAlignH, 2);
    EXPECT_EQ(r->nAlignV, 0);
    EXPECT_EQ(r->wLayout, ATTR_LAYOUT_MULTILINE);
    EXPECT_EQ(r->nDigits, 7);
    EXPECT_EQ(r->nLines, 3);
    EXPECT_EQ(r->crText, 0x00FF00u);
    EXPECT_EQ(r->nFontSize, 20);
    // The size of 20 passed to AddNewField wins over the default's own size: 20 * 96 / 72 = 26.67,
    // rounded to 27.
    EXPECT_EQ(r->lfFont.lfHeight, -27);
    EXPECT_EQ(r->lfFont.lfWeight, 700);
    EXPECT_EQ(r->lfFont.lfItalic, 1);
    EXPECT_STREQ(r->lfFont.lfFaceName, def.lfFont.lfFaceName);
    EXPECT_EQ(r->wTrim, 3);
    EXPECT_EQ(r->nYenMode, 1);
    EXPECT_EQ(r->nCommaMode, 1);
    EXPECT_EQ(r->nKanaMode, 2);
    EXPECT_EQ(r->nNumeralMode, 1);
    EXPECT_EQ(r->nWidthMode, 2);
    EXPECT_EQ(r->nShape, 0);
    EXPECT_EQ(r->nLineWidth, 100);
    EXPECT_EQ(r->nDecimals, 0);
    EXPECT_EQ(r->nSplitKind, 0);
}

TEST(FieldAttrListTest, NextDefaultName) {
    CFieldAttrList list;
    std::string name;
    list.GetNextDefaultName(name);
    EXPECT_EQ(name, "f1");
    FieldPool pool;
    AddFields(list, pool, 6);
    // Just "f" followed by nothing but digits counts. The highest such number here is 12, so the
    // next name is f13; f3x, F20, f and x99 are passed over.
    const char *names[] = {"f1", "f12", "f3x", "F20", "f", "x99"};
    for (int i = 0; i < 6; ++i)
        SetName(list, i + 1, names[i]);
    list.GetNextDefaultName(name);
    EXPECT_EQ(name, "f13");
    // These digits exceed what a 64-bit integer holds. The number read from them is held at a
    // bound, so adding one cannot overflow.
    SetName(list, 6, "f99999999999999999999999999");
    list.GetNextDefaultName(name);
    EXPECT_EQ(name, "f1000000000000000"); // a runaway number stays a plain name
}

TEST(FieldAttrListTest, LookUps) {
    CFieldAttrList list;
    FieldPool pool;
    AddFields(list, pool, 3);
    SetName(list, 2, "Amount");
    // The answer is the field number, not the index: field 2 is stored at index 1. Case and full
    // length must both match.
    EXPECT_EQ(list.FindByName("Amount"), 2);
    EXPECT_EQ(list.FindByName("amount"), -1);
    EXPECT_EQ(list.FindByName("Amoun"), -1);
    EXPECT_EQ(list.FindField(4), nullptr);
    EXPECT_EQ(list.GetOrderIndex(3), 2);
    EXPECT_EQ(list.GetOrderIndex(9), -1);
    EXPECT_EQ(list.GetOrderField(0), 1);
    EXPECT_EQ(list.GetOrderField(3), -1);
    EXPECT_EQ(list.GetOrderField(-1), -1);
    EXPECT_EQ(list.GetLastOrderField(), 3);
    // Asking for a group number also uses it up, so two calls in a row give different answers.
    EXPECT_EQ(list.NextSplitGroup(), 0);
    EXPECT_EQ(list.NextSplitGroup(), 1);
    list.RemoveAll();
    EXPECT_EQ(list.GetLastOrderField(), -1);
    EXPECT_EQ(list.NextSplitGroup(), 2); // not reset with the records
}

TEST(FieldAttrListTest, RemoveFieldRenumbersRecordsOrderAndFormulas) {
    CFieldAttrList list;
    FieldPool pool;
    AddFields(list, pool, 5);
    // Field 3 is dropped and the numbers above it move down by one, so 5 becomes 4, 4 becomes 3,
    // and 5,3,1,4,2 turns into 4,1,3,2. The same shift applies inside the formulas, where the
    // reference to the removed field becomes the number 0.
    list.m_arrOrder = {5, 3, 1, 4, 2};
    SetFormula(*list.FindField(5), "<3>+<4>*<1>");
    SetFormula(*list.FindField(1), "<2>+<5>");
    list.RemoveField(3);
    EXPECT_EQ(Numbers(list), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(list.m_arrOrder, (std::vector<int32_t>{4, 1, 3, 2}));
    const FieldAttrRec *moved = list.FindField(4);
    ASSERT_NE(moved->pFormula, nullptr);
    EXPECT_EQ(moved->pFormula->m_nOwner, 4);
    EXPECT_EQ(FormulaText(*moved->pFormula), "0+<3>*<1>");
    EXPECT_EQ(FormulaText(*list.FindField(1)->pFormula), "<2>+<4>");
}

TEST(FieldAttrListTest, RemovingAnAbsentNumberChangesNothing) {
    CFieldAttrList list;
    FieldPool pool;
    AddFields(list, pool, 3);
    SetFormula(*list.FindField(3), "<1>+<2>");
    std::vector<uint8_t> before = list.Serialize();
    // The numbers lie just outside both ends and far away. An absent low number such as 0 must not
    // shift the fields above it down, and comparing the serialized bytes would show such a shift
    // in records, order or formula.
    for (int32_t absent : {0, 4, -1, 1000})
        list.RemoveField(absent);
    EXPECT_EQ(list.Serialize(), before);
}

TEST(FieldAttrListTest, OrderEdit) {
    CFieldAttrList list;
    FieldPool pool;
    AddFields(list, pool, 3);
    list.SaveOrder();
    // The edit fills the order from this position on. AssignOrder puts a field at the current
    // position, returns that position and moves on, so the numbers before it count as assigned.
    list.m_nOrderPos = 0;
    EXPECT_EQ(list.AssignOrder(3), 0);
    EXPECT_EQ(list.AssignOrder(2), 1);
    EXPECT_TRUE(list.IsOrderAssigned(3));
    EXPECT_TRUE(list.IsOrderAssigned(2));
    EXPECT_FALSE(list.IsOrderAssigned(1));
    EXPECT_FALSE(list.IsOrderAssigned(8));
    EXPECT_EQ(list.AssignOrder(8), -1); // not in the list: nothing moves
    EXPECT_EQ(list.m_arrOrder, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(list.AssignOrder(1), 2);
    // By now the three positions are filled and field 3 already has its place. The answer -2 keeps
    // this apart from -1, which stands for a number not in the list.
    EXPECT_EQ(list.AssignOrder(3), -2);
    EXPECT_EQ(list.m_arrOrder, (std::vector<int32_t>{3, 2, 1}));
    list.RestoreOrder();
    EXPECT_EQ(list.m_arrOrder, (std::vector<int32_t>{1, 2, 3}));
}

TEST(FieldAttrListTest, SortOrderByPositionKeepsRowsWithinOneDegree) {
    // The height difference allowed within a row grows with the distance between the left edges.
    // At 500 pixels apart one degree gives 500 * tan(1°) = 8.7, cut to 8, so a top at 192 still
    // shares the row with 200 and one at 191 does not.
    struct { RECT b; RECT c; std::vector<int32_t> order; } cases[] = {
        {{100, 200, 150, 220}, {600, 205, 650, 225}, {1, 2}}, // t = 8: one row, B left of C
        {{100, 200, 150, 220}, {600, 191, 650, 211}, {2, 1}}, // above 200 - 8: C's row first
        {{100, 200, 150, 220}, {600, 192, 650, 212}, {1, 2}}, // at 192 still one row
        {{100, 200, 150, 220}, {100, 150, 150, 170}, {2, 1}}, // same left: t = 0, higher first
        {{600, 205, 650, 225}, {100, 200, 150, 220}, {2, 1}}, // one row, C further left
        {{100, 200, 150, 220}, {100, 200, 150, 220}, {1, 2}}, // equal: earlier position stays
    };
    for (const auto &c : cases) {
        CFieldAttrList list;
        FieldPool pool;
        AddFields(list, pool, 2);
        list.SortOrderByPosition(0, {c.b, c.c}, false);
        EXPECT_EQ(list.m_arrOrder, c.order) << c.c.left << "," << c.c.top;
    }
}

TEST(FieldAttrListTest, SortFromAStartPositionAndRename) {
    CFieldAttrList list;
    FieldPool pool;
    AddFields(list, pool, 4);
    list.m_arrOrder = {4, 1, 2, 3};
    // positions 1..3 (fields 1, 2, 3) sorted into reading order 3, 1, 2
    std::vector<RECT> rects = {{300, 100, 350, 120}, {10, 400, 50, 420}, {10, 10, 50, 30}};
    // The first rectangle belongs to the start position, not to position 0. Sorted fields are
    // renamed after their place counted from one, so position 1 gives f2. Field 4 keeps its f4
    // although field 2 receives the same name.
    list.SortOrderByPosition(1, rects, true);
    EXPECT_EQ(list.m_arrOrder, (std::vector<int32_t>{4, 3, 1, 2}));
    EXPECT_STREQ(list.FindField(3)->szName, "f2");
    EXPECT_STREQ(list.FindField(1)->szName, "f3");
    EXPECT_STREQ(list.FindField(2)->szName, "f4");
    EXPECT_STREQ(list.FindField(4)->szName, "f4"); // before the start: untouched

    list.SortOrderByPosition(4, {}, false); // nothing left to sort
    // With one rectangle for four fields there is no position for the rest, so the call leaves the
    // order alone.
    list.SortOrderByPosition(0, {{0, 0, 1, 1}}, false); // fewer rectangles than fields
    EXPECT_EQ(list.m_arrOrder, (std::vector<int32_t>{4, 3, 1, 2}));
}

TEST(FieldAttrListTest, InputFields) {
    CFieldAttrList list;
    FieldPool pool;
    AddFields(list, pool, 4);
    list.m_arrOrder = {3, 1, 4, 2};
    list.FindField(3)->wImageFlags = ATTR_IMAGE_BITMAP;
    SetFormula(*list.FindField(1), "<2>");
    list.FindField(4)->wImageFlags = ATTR_IMAGE_FIGURE; // a figure still takes data
    // The search follows m_arrOrder: field 3 is passed over as a bitmap, field 1 because a formula
    // fills it, and field 4 is the first that takes input.
    EXPECT_EQ(list.GetFirstInputField(), 4);
    // Field 3 comes earlier in the input order than field 2 but takes no input, so the answer is
    // 2.
    EXPECT_EQ(list.GetFirstInputFieldOf({2, 3}), 2);
    EXPECT_EQ(list.GetFirstInputFieldOf({1, 3}), -1);
    EXPECT_EQ(list.GetFirstInputFieldOf({}), -1);
    EXPECT_EQ(list.GetInputFieldCount(), 2);
}

} // namespace
