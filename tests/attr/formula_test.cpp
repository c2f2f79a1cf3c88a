/*
 * Tests CFormula from the user's text to the file and back. Parse turns text into the node array
 * m_arrNodes with the root at node 0; Evaluate, Format and CheckRefs follow the nodes from there,
 * and Write and Read carry the whole array. Values, answers and formulas of other fields come from
 * a FieldValueWindow, which also notes in asked which fields were requested. Depth limits and the
 * checks in Read keep long, cyclic or damaged formulas from recursing without end.
 */
#include "attr_test_support.h"
#include "model/format/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

using attrtest::FieldValueWindow;
using attrtest::FormulaText;

namespace {

// The result of Parse is not looked at: a formula that fails to parse is empty and evaluates to 0.
// Without a window, field references count as 0 too.
double Eval(const std::string &text, FieldValueWindow *window = nullptr) {
    CFormula f;
    f.Parse(1, text);
    return f.Evaluate(window);
}

TEST(FormulaTest, ValuesAndPrecedence) {
    // Operators of equal rank group from the left, so 1-2-3 is (1-2)-3 = -4. Faulty input still
    // gives a value: division by zero gives 0, an unknown letter is skipped, a missing operand
    // counts as 0, and a second decimal point ends the number.
    struct { const char *text; double value; } cases[] = {
        {"1+2*3", 7}, {"1*2+3", 5}, {"1-2-3", -4}, {"1-2*3+4", -1}, {"8/2/2", 2}, {"(1+2)*3", 9},
        {"-3", -3}, {"5/0", 0}, {"()", 0}, {"1.5.7", 1.5}, {"1 + 2", 3}, {"1+x2", 3},
        {"1+2*3*4", 25}, {"2*3+4*5", 26}, {"10-(2-3)", 11}, {"2*(3+4)*2", 28}, {"", 0},
        {"(-2)*3", -6}, {"7", 7}, {"1+", 1}, {"12/4*3", 9}, {"((2))", 2}, {"0.25*4", 1},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Eval(c.text), c.value) << c.text;
}

// Number literals take the value the program's own decimal reader gives
// (digit by digit, then one division), so a formula and a field holding the
// same text agree to the last bit.
TEST(FormulaTest, NumbersReadAsParseDoubleReadsThem) {
    for (const char *text : {"2812705196.3031796", "883548494.8089600891", "1.5.7", "3.", "0.25"}) {
        // The start value of -1 would show up if ParseDouble left the variable untouched.
        double expected = -1;
        ParseDouble(text, expected);
        // EXPECT_EQ is used instead of EXPECT_DOUBLE_EQ because the latter would accept values a
        // few last bits apart.
        EXPECT_EQ(Eval(text), expected) << text;
    }
}

TEST(FormulaTest, NumbersBeyondADouble) {
    // 400 nines lie above the largest double, about 1.8e308, and become infinity. In the next line
    // the tiny number falls below the smallest double and becomes 0, leaving 2.
    EXPECT_TRUE(std::isinf(Eval(std::string(400, '9'))));
    EXPECT_DOUBLE_EQ(Eval("0." + std::string(400, '0') + "1+2"), 2);
    EXPECT_DOUBLE_EQ(Eval("<99999999999999>"), 0); // a reference past int32 stays at the limit
    CFormula f;
    f.Parse(1, "<99999999999999>");
    EXPECT_EQ(f.m_arrNodes[0].nLeftRef, INT32_MAX);
}

TEST(FormulaTest, FieldValuesComeFromTheWindow) {
    FieldValueWindow w;
    w.values = {{1, 1.5}, {2, 2}, {3, 4}};
    EXPECT_DOUBLE_EQ(Eval("<1>+<2>*<3>", &w), 9.5);
    // asked collects over several calls, so it has to be compared before the next formula is
    // evaluated.
    EXPECT_EQ(w.asked, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(Eval("<3", &w), 4); // closing ">" missing at the end
    EXPECT_DOUBLE_EQ(Eval("<>", &w), 0); // field 0 answers nothing
    EXPECT_DOUBLE_EQ(Eval("<1>", nullptr), 0);
}

TEST(FormulaTest, TreeShapeOfMixedOperators) {
    CFormula f;
    EXPECT_EQ(f.Parse(7, "1-2*3+4"), 0);
    EXPECT_EQ(f.m_nOwner, 7);
    // ((1 - (2 * 3)) + 4), the root stays node 0
    const FormulaNode &root = f.m_arrNodes[0];
    EXPECT_EQ(root.nOp, FOP_ADD);
    EXPECT_EQ(root.nLeftKind, FOPND_NODE);
    EXPECT_EQ(root.nRightKind, FOPND_NUMBER);
    EXPECT_DOUBLE_EQ(root.dRight, 4);
    // The root stays at node 0 while later operators are added, so the tree built earlier sits at
    // another index and must be found through nLeftRef.
    const FormulaNode &sub = f.m_arrNodes[size_t(root.nLeftRef)];
    EXPECT_EQ(sub.nOp, FOP_SUB);
    EXPECT_EQ(sub.nRightKind, FOPND_NODE);
    EXPECT_EQ(f.m_arrNodes[size_t(sub.nRightRef)].nOp, FOP_MUL);
}

TEST(FormulaTest, FormatGivesTheTextBack) {
    // Numbers are written with at most four decimals and no trailing zeros, so 0.123456 comes back
    // as 0.1235. Spaces are lost, brackets are kept, and a leading minus is not written as 0-3.
    struct { const char *text; const char *formatted; } cases[] = {
        {"<1>+(<2>*0.25)", "<1>+(<2>*0.25)"}, {"2.5000", "2.5"}, {"3", "3"}, {"1-2*3+4", "1-2*3+4"},
        {"-3", "-3"}, {"()", "()"}, {"1 + 2", "1+2"}, {"0.123456", "0.1235"}, {"1.5.7", "1.5"},
    };
    for (const auto &c : cases) {
        CFormula f;
        f.Parse(1, c.text);
        EXPECT_EQ(FormulaText(f), c.formatted) << c.text;
    }
}

TEST(FormulaTest, DeletingAFieldRenumbersReferences) {
    CFormula f;
    f.Parse(9, "<1>+<2>*<3>");
    // The reference to the deleted field 2 becomes the number 0, and <3> moves down to <2>.
    f.OnFieldDeleted(2);
    EXPECT_EQ(FormulaText(f), "<1>+0*<2>");

    // Numbers from 1000 on are not shifted, while 999 is still an ordinary field number and
    // becomes 998.
    f.Parse(9, "<1000>+<5>-<999>");
    f.OnFieldDeleted(2);
    EXPECT_EQ(FormulaText(f), "<1000>+<4>-<998>"); // clipboard numbers stay
}

TEST(FormulaTest, CheckRefsFindsTheTargetBeforeAsking) {
    FieldValueWindow w;
    CFormula f;
    f.Parse(9, "<4>+<1>");
    // The result 0 means that the formula uses field 4, and 1 means that it does not. The
    // formula's own references are compared first, so the window is not asked when one of them
    // already matches.
    EXPECT_EQ(f.CheckRefs(&w, 4), 0);
    EXPECT_TRUE(w.asked.empty());

    f.Parse(9, "<1>+<5>");
    EXPECT_EQ(f.CheckRefs(&w, 4), 1);
    EXPECT_EQ(w.asked, (std::vector<int32_t>{1, 5}));

    // An answer of 0 from the window for one referenced field makes the whole check fail, even
    // though field 4 is not used.
    w.checkAnswers[5] = 0;
    EXPECT_EQ(f.CheckRefs(&w, 4), 0);
}

TEST(FormulaTest, CheckRefsFollowsOtherFormulas) {
    FieldValueWindow w;
    CFormula f1, f2, f3;
    f1.Parse(1, "<2>*2");
    f2.Parse(2, "(<3>)");
    f3.Parse(3, "<4>");
    w.formulas = {{1, &f1}, {2, &f2}, {3, &f3}};
    EXPECT_EQ(f1.CheckRefs(&w, 4), 0); // 1 -> 2 -> 3 -> 4
    EXPECT_EQ(f1.CheckRefs(&w, 5), 1);
}

// A damaged file can hold formulas that use each other; neither the value
// nor the check may recurse without end.
TEST(FormulaTest, ReferenceCyclesEndWithZero) {
    FieldValueWindow w;
    CFormula f1, f2;
    f1.Parse(1, "<2>+1");
    f2.Parse(2, "<1>+1");
    w.formulas = {{1, &f1}, {2, &f2}};
    // Field 1 asks for field 2, which asks for field 1 again: 0 + 1 = 1 for field 2, then 1 + 1 =
    // 2.
    EXPECT_DOUBLE_EQ(f1.Evaluate(&w), 2); // the second visit of field 1 counts as 0
    EXPECT_EQ(f1.CheckRefs(&w, 7), 1);
    EXPECT_EQ(f1.CheckRefs(&w, 2), 0);

    CFormula self;
    self.Parse(3, "<3>*5+4");
    w.formulas[3] = &self;
    // The inner reference to field 3 counts as 0, so 0 * 5 + 4 = 4.
    EXPECT_DOUBLE_EQ(self.Evaluate(&w), 4);
}

TEST(FormulaTest, DepthIsLimited) {
    std::string deep(size_t(kMaxFormulaDepth) + 10, '(');
    deep += "1";
    CFormula f;
    // Too many open brackets make the parser give up with -1 and leave no nodes behind, so the
    // value is 0.
    EXPECT_EQ(f.Parse(1, deep), -1);
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_DOUBLE_EQ(f.Evaluate(nullptr), 0);

    std::string nested = std::string(100, '(') + "2" + std::string(100, ')') + "*3";
    EXPECT_DOUBLE_EQ(Eval(nested), 6);

    // A long sum nests one node per operator: beyond the limit the value is
    // cut short, but it stays finite and nothing overflows.
    std::string sum = "1";
    for (int i = 0; i < 3 * kMaxFormulaDepth; ++i)
        sum += "+1";
    CFormula big;
    big.Parse(1, sum);
    double v = big.Evaluate(nullptr);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_LE(v, double(kMaxFormulaDepth));
    std::string text;
    big.Format(text);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(big.CheckRefs(nullptr, 5), 0); // too deep to prove: refused

    std::string small = "1";
    // 500 operators must still be summed in full, so kMaxFormulaDepth cannot be lowered to this
    // range without breaking ordinary long sums.
    for (int i = 0; i < 500; ++i)
        small += "+1";
    EXPECT_DOUBLE_EQ(Eval(small), 501);
}

TEST(FormulaTest, CopyAndRemap) {
    CFormula f;
    f.Parse(3, "<1>+<2>*<1>");
    CFormula g;
    g.CopyFrom(8, f);
    EXPECT_EQ(g.m_nOwner, 8);
    // Both lists are read in pairs: 1 becomes 2 and 2 becomes 7. The new 2 is not mapped on to 7,
    // and the second entry for 1 is ignored.
    g.RemapFields({1, 2, 1}, {2, 7, 9});
    EXPECT_EQ(FormulaText(g), "<2>+<7>*<2>"); // the first match, once
    EXPECT_EQ(FormulaText(f), "<1>+<2>*<1>");
    g.Clear();
    EXPECT_EQ(g.m_nOwner, -1);
    EXPECT_TRUE(g.IsEmpty());
}

std::vector<uint8_t> Written(const CFormula &f) {
    platform::ByteWriter w;
    // An ASSERT cannot be used in a function that returns a value, so a failed write is reported
    // here and the test goes on.
    EXPECT_EQ(f.Write(w), 1);
    return w.take();
}

TEST(FormulaTest, NodesInFileForm) {
    CFormula f;
    f.Parse(5, "<2>*1.5");
    std::vector<uint8_t> b = Written(f);
    // Owner and node count take the first eight bytes. Within a node the operator is at 0, the
    // left kind at 2, the left reference at 16, the right kind at 20 and the right number at 24.
    ASSERT_EQ(b.size(), 8 + kFormulaNodeSize);
    EXPECT_EQ(platform::LoadU32(&b[0]), 5u);
    EXPECT_EQ(platform::LoadU32(&b[4]), 1u);
    EXPECT_EQ(platform::LoadU16(&b[8]), FOP_MUL);
    EXPECT_EQ(platform::LoadU16(&b[10]), FOPND_FIELD);
    EXPECT_EQ(platform::LoadU32(&b[8 + 16]), 2u);
    EXPECT_EQ(platform::LoadU16(&b[8 + 20]), FOPND_NUMBER);
    double right;
    std::memcpy(&right, &b[8 + 24], 8);
    EXPECT_DOUBLE_EQ(right, 1.5);

    CFormula back;
    platform::ByteReader r(b);
    ASSERT_EQ(back.Read(r), 1);
    EXPECT_EQ(back.m_nOwner, 5);
    EXPECT_EQ(Written(back), b);
}

// Two operands in a row replace the first: a group replaced that way stays in
// the node list, unreached from the root. Such a formula is what the parser
// makes from the user's text, so it must be read back from the file.
TEST(FormulaTest, NodesLeftBehindByTheParserReadBack) {
    for (const char *text : {"(1)(2)(3)", "2*(3)(4)+1", "<1>(<2>)"}) {
        CFormula f;
        f.Parse(4, text);
        const std::vector<uint8_t> b = Written(f);
        CFormula back;
        platform::ByteReader r(b);
        ASSERT_EQ(back.Read(r), 1) << text;
        // Equal bytes mean that the unreached nodes were kept as well, not just those that affect
        // the value.
        EXPECT_EQ(Written(back), b) << text;
        EXPECT_EQ(back.Evaluate(nullptr), f.Evaluate(nullptr)) << text;
        EXPECT_EQ(FormulaText(back), FormulaText(f)) << text;
    }
}

// Node tables a damaged or hostile file may hold. Each must be refused.
TEST(FormulaTest, UnsoundNodeTablesAreRefused) {
    auto node = [](int16_t op, int16_t lk, int32_t lr, int16_t rk, int32_t rr) {
        FormulaNode n;
        n.nOp = op;
        n.nLeftKind = lk;
        n.nLeftRef = lr;
        n.nRightKind = rk;
        n.nRightRef = rr;
        return n;
    };
    const FormulaNode leaf = node(FOP_LEFT, FOPND_NUMBER, 0, FOPND_NONE, 0);
    // A shared child or a loop would break the tree that the recursive methods rely on. In the
    // detached loop the root is a sound leaf while nodes 1 and 2 point at each other, so a check
    // that starts at the root would miss them.
    struct { const char *what; std::vector<FormulaNode> nodes; } cases[] = {
        {"operator", {node(5, FOPND_NUMBER, 0, FOPND_NONE, 0)}},
        {"operator below -1", {node(-2, FOPND_NUMBER, 0, FOPND_NONE, 0)}},
        {"left kind", {node(FOP_ADD, 4, 0, FOPND_NONE, 0)}},
        {"right kind", {node(FOP_ADD, FOPND_NUMBER, 0, -2, 0)}},
        {"index past the end", {node(FOP_LEFT, FOPND_NODE, 1, FOPND_NONE, 0)}},
        {"negative index", {node(FOP_ADD, FOPND_GROUP, -1, FOPND_NONE, 0), leaf}},
        {"root as child", {node(FOP_LEFT, FOPND_NODE, 0, FOPND_NONE, 0)}},
        {"used twice", {node(FOP_ADD, FOPND_NODE, 1, FOPND_GROUP, 1), leaf}},
        {"detached loop",
         {leaf, node(FOP_LEFT, FOPND_NODE, 2, FOPND_NONE, 0), node(FOP_LEFT, FOPND_NODE, 1, FOPND_NONE, 0)}},
        {"node its own child", {leaf, node(FOP_LEFT, FOPND_NODE, 1, FOPND_NONE, 0)}},
    };
    for (const auto &c : cases) {
        platform::ByteWriter w;
        w.i32(1);
        w.i32(int32_t(c.nodes.size()));
        for (const FormulaNode &n : c.nodes)
            WriteFormulaNode(w, n);
        CFormula f;
        // The formula holds nodes beforehand, so the check below proves that a refused read also
        // clears the old contents.
        f.Parse(3, "1+2");
        platform::ByteReader r(w.data());
        EXPECT_EQ(f.Read(r), 0) << c.what;
        EXPECT_TRUE(f.IsEmpty()) << c.what;
    }
}

TEST(FormulaTest, CountsBeyondTheBytesFail) {
    platform::ByteWriter w;
    w.i32(1);
    // The count claims over two billion nodes while the bytes of one follow, so it has to be held
    // against what is left in the reader.
    w.i32(0x7FFFFFFF);
    WriteFormulaNode(w, FormulaNode{});
    CFormula f;
    platform::ByteReader r(w.data());
    EXPECT_EQ(f.Read(r), 0);

    platform::ByteWriter none;
    none.i32(4);
    none.i32(-5); // negative: no nodes
    platform::ByteReader r2(none.data());
    EXPECT_EQ(f.Read(r2), 1);
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_DOUBLE_EQ(f.Evaluate(nullptr), 0);
}

} // namespace
