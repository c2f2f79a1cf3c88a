// The template library: field and item rings, freeing, attribute copies and
// the candidate filter.
#include "platform/formdef/formdef.h"

#include "outline_rects.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The head is a sentinel that stands for no field, so both walks start beside it and stop on
// reaching it again. A null head gives an empty list. Calling this also checks the ring itself,
// since one wrong back link fails the comparison.
std::vector<int> fieldNumbers(CField *head) {
    std::vector<int> out;
    if (!head)
        return out;
    for (CField *f = head->pNext; f != head; f = f->pNext)
        out.push_back(f->attr.nFieldNo);
    // The back links must walk the same ring in reverse.
    std::vector<int> back;
    for (CField *f = head->pPrev; f != head; f = f->pPrev)
        back.insert(back.begin(), f->attr.nFieldNo);
    EXPECT_EQ(out, back);
    return out;
}

// Appends at the end of the ring, so the order of the calls is the order fieldNumbers returns.
CField *addField(CField **head, int number) {
    CField *f = create_fld(head);
    if (f)
        f->attr.nFieldNo = int16_t(number);
    return f;
}

// Field texts have to be heap copies, because freeing a field or calling ReleaseFieldString
// releases them; a literal could not be handed over.
char *mallocText(const char *text) { return DupFieldString(text); }

} // namespace

TEST(FormdefRings, CreateFldMakesHeadThenAppendsZeroedNodes) {
    CField *head = nullptr;
    // The first call on a null head makes two nodes, the sentinel and the first field. That is why
    // first differs from head, and why three fields count as 3 although the ring holds four nodes.
    CField *first = create_fld(&head);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, head);
    EXPECT_EQ(head->attr.nFieldNo, 0);
    EXPECT_EQ(first->attr.nFieldNo, 0);
    EXPECT_EQ(first->pCells, nullptr);
    EXPECT_EQ(first->pCtrls, nullptr);
    EXPECT_EQ(first->attr.pszText1, nullptr);
    EXPECT_EQ(first->wFlags, 0);
    first->attr.nFieldNo = 1;
    addField(&head, 2);
    addField(&head, 3);
    EXPECT_EQ(fieldNumbers(head), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(count_fields(head), 3);
    free_all_fld(&head);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(count_fields(head), 0);
}

TEST(FormdefRings, ItemListsAppendAtTheEnd) {
    H_LINE *h = nullptr;
    V_LINE *v = nullptr;
    TMG_RECT *t = nullptr;
    FIELD_CTRL *c = nullptr;
    for (int i = 1; i <= 3; ++i) {
        create_h_line(&h)->anValue[0] = int16_t(i);
        create_v_line(&v)->anValue[4] = int16_t(i);
        create_tmg_rect(&t)->rc.left = i;
        FIELD_CTRL *item = create_field_ctrl(&c);
        EXPECT_EQ(item->nValue, 0);
        item->nValue = i;
    }
    EXPECT_EQ(count_h_lines(h), 3);
    EXPECT_EQ(count_v_lines(v), 3);
    EXPECT_EQ(count_tmg_rects(t), 3);
    EXPECT_EQ(count_field_ctrls(c), 3);
    // From the head, pNext is the oldest node and pPrev the newest: three appends leave 1 in front
    // and 3 at the back, and two steps forward reach 2.
    EXPECT_EQ(h->pNext->anValue[0], 1);
    EXPECT_EQ(h->pPrev->anValue[0], 3);
    EXPECT_EQ(c->pNext->pNext->nValue, 2);
    EXPECT_EQ(t->pPrev->rc.left, 3);
    free_h_lines(&h);
    free_v_lines(&v);
    free_tmg_rects(&t);
    free_field_ctrls(&c);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(c, nullptr);
}

// The three ways a caller hands a field to free_fld: still in the ring,
// with the previous node already linked past it (the delete command), and
// fully unlinked.
TEST(FormdefFreeFld, LeavesTheRingIntactWhateverTheCallerAlreadyUnlinked) {
    enum Prelinked { none, previousOnly, both };
    for (Prelinked pre : {none, previousOnly, both}) {
        SCOPED_TRACE(int(pre));
        CField *head = nullptr;
        for (int i = 1; i <= 4; ++i)
            addField(&head, i);
        CField *victim = head->pNext->pNext; // field 2
        // The texts and item rings give free_fld something to release besides the node, so that a
        // forgotten member can show up as a leak.
        victim->attr.pszText1 = mallocText("one");
        victim->attr.pszText3 = mallocText("three");
        create_outline(&victim->pCells)->rc = RECT{1, 2, 3, 4};
        create_field_ctrl(&victim->pCtrls);
        create_field_ctrl(&victim->pCtrlRects);
        if (pre == previousOnly || pre == both)
            victim->pPrev->pNext = victim->pNext;
        if (pre == both)
            victim->pNext->pPrev = victim->pPrev;
        // In all three passes the victim's own links still point at fields 1 and 3. Joining those
        // two neighbours again therefore gives the same ring, however much of it the caller had
        // already done.
        free_fld(victim);
        EXPECT_EQ(fieldNumbers(head), (std::vector<int>{1, 3, 4}));
        free_all_fld(&head);
    }
}

TEST(FormdefFreeFld, LastFieldLeavesAnEmptyRing) {
    CField *head = nullptr;
    CField *only = addField(&head, 1);
    free_fld(only);
    // The head outlives its last field and is linked to itself both ways, so that a walk ends at
    // once and later appends still work.
    EXPECT_EQ(head->pNext, head);
    EXPECT_EQ(head->pPrev, head);
    EXPECT_EQ(count_fields(head), 0);
    free_all_fld(&head);
}

// The delete command releases pszText2 with free() and then calls free_fld:
// the string must be released exactly once (the sanitizer build checks).
TEST(FormdefFreeFld, TextTwoReleasedByTheCallerIsNotReleasedAgain) {
    CField *head = nullptr;
    CField *f = addField(&head, 1);
    f->attr.pszText1 = reinterpret_cast<char *>(CallocDataCheck(6, 1));
    f->attr.pszText2 = reinterpret_cast<char *>(CallocDataCheck(6, 1));
    // Five letters go into six zeroed bytes, so the last byte remains as the terminator.
    std::memcpy(f->attr.pszText2, "hello", 5);
    // The same state as previousOnly above: the previous node already skips f while the next node
    // still points back at it.
    f->pPrev->pNext = f->pNext;
    std::free(f->attr.pszText2); // the caller's own release, pointer left as it was
    free_fld(f);
    EXPECT_EQ(count_fields(head), 0);
    free_all_fld(&head);
}

// Covers both kinds of nothing: a null argument, and a valid pointer to a head that is null.
TEST(FormdefFreeFld, NullIsIgnored) {
    free_fld(nullptr);
    free_all_fld(nullptr);
    free_template(nullptr);
    CField *head = nullptr;
    free_all_fld(&head);
}

TEST(FormdefTemplate, FreeTemplateEmptiesEveryList) {
    CTmpl t;
    t.nDpi = 300;
    for (int i = 1; i <= 2; ++i) {
        CField *f = addField(&t.pFields, i);
        f->attr.pszText2 = mallocText("two");
        create_outline(&f->pCells);
    }
    // The create functions are given only a list head and cannot update the template's counters,
    // so the test sets them by hand to have something for free_template to reset.
    t.nFieldCount = 2;
    create_outline(&t.pRefRects);
    t.nRefRects = 1;
    create_h_line(&t.pHLines);
    create_v_line(&t.pVLines);
    create_tmg_rect(&t.pTmgRects);
    create_field_ctrl(&t.pCtrls);
    t.nHLines = t.nVLines = t.nTmgRects = 1;
    free_template(&t);
    EXPECT_EQ(t.pFields, nullptr);
    EXPECT_EQ(t.pRefRects, nullptr);
    EXPECT_EQ(t.pHLines, nullptr);
    EXPECT_EQ(t.pVLines, nullptr);
    EXPECT_EQ(t.pTmgRects, nullptr);
    EXPECT_EQ(t.pCtrls, nullptr);
    EXPECT_EQ(t.nFieldCount, 0);
    EXPECT_EQ(t.nRefRects, 0);
    EXPECT_EQ(t.nHLines + t.nVLines + t.nTmgRects, 0);
    // Only the lists and their counters are reset; the resolution survives, so the template can be
    // filled again.
    EXPECT_EQ(t.nDpi, 300);
}

TEST(FormdefCopyFieldAttr, CopiesEveryMemberAndOwnsItsStrings) {
    FIELD_ATTR source;
    source.nFieldNo = 7;
    source.nKind = 3;
    source.nCells = 5;
    source.lValue10 = -9;
    // Index 85 is the last byte of the block, so a copy that stops short would be noticed.
    source.abBlock[85] = 0xAB;
    std::memcpy(source.szSample, "sample", 6);
    source.pszText1 = mallocText("first");
    source.pszText3 = mallocText("third");
    FIELD_ATTR target;
    // The source has no second text, so the copy must release this string and leave null behind,
    // not the old text.
    target.pszText2 = mallocText("old text the target owned");
    CopyFieldAttr(target, source);
    EXPECT_EQ(target.nFieldNo, 7);
    EXPECT_EQ(target.nKind, 3);
    EXPECT_EQ(target.nCells, 5);
    EXPECT_EQ(target.lValue10, -9);
    EXPECT_EQ(target.abBlock[85], 0xAB);
    EXPECT_STREQ(target.szSample, "sample");
    ASSERT_NE(target.pszText1, nullptr);
    EXPECT_NE(target.pszText1, source.pszText1);
    EXPECT_STREQ(target.pszText1, "first");
    EXPECT_EQ(target.pszText2, nullptr);
    EXPECT_STREQ(target.pszText3, "third");
    // Each owns its copy: releasing one leaves the other readable.
    ReleaseFieldString(source.pszText1);
    EXPECT_STREQ(target.pszText1, "first");
    ReleaseFieldString(source.pszText3);
    ReleaseFieldString(target.pszText1);
    ReleaseFieldString(target.pszText3);
}

TEST(FormdefCopyFieldAttr, SharedPointersAreNotReleasedAndSelfCopyIsHarmless) {
    FIELD_ATTR source;
    source.pszText2 = mallocText("shared");
    FIELD_ATTR target = source; // a plain struct copy shares the pointer
    // Both structs hold the same pointer here. Releasing the target's old text without checking
    // for that would free the source's text before it could be copied.
    CopyFieldAttr(target, source);
    EXPECT_STREQ(source.pszText2, "shared");
    EXPECT_STREQ(target.pszText2, "shared");
    EXPECT_NE(target.pszText2, source.pszText2);
    // With one object on both sides, the old text is also the text to copy and must survive.
    CopyFieldAttr(source, source);
    EXPECT_STREQ(source.pszText2, "shared");
    ReleaseFieldString(source.pszText2);
    ReleaseFieldString(target.pszText2);
}

TEST(FormdefCalloc, ZeroedBlocksAndRefusedSizes) {
    // 17 times 3 gives 51 bytes, and the loop below checks that every one of them is zero.
    unsigned char *p = CallocDataCheck(17, 3);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 51; ++i)
        EXPECT_EQ(p[i], 0);
    std::free(p);
    EXPECT_EQ(CallocDataCheck(0, 4), nullptr);
    EXPECT_EQ(CallocDataCheck(-1, 4), nullptr);
    EXPECT_EQ(CallocDataCheck(4, -1), nullptr);
    // The product does not fit an int. Wrapped to 32 bits it would be 1, so a check made after
    // multiplying would accept the request and return a tiny block.
    EXPECT_EQ(CallocDataCheck(INT_MAX, INT_MAX), nullptr);
}

namespace {

// Pixels of a length in tenths of a millimetre.
int px(int dpi, int tenths) { return int(dpi / 254.0 * tenths + 0.5); }

} // namespace

TEST(FormdefSelFieldCan, OrdinaryCellsSurviveAtEveryResolution) {
    for (short dpi : {200, 300, 400, 600}) {
        SCOPED_TRACE(dpi);
        std::vector<RECT> cells;
        // A row of 4 mm digit boxes, a 4 x 20 mm box, a narrow 2 mm box and
        // a large frame well inside the page.
        int side = px(dpi, 40);
        for (int i = 0; i < 8; ++i) {
            // Neighbouring boxes leave two pixels free. At 300 dpi a side is 47 pixels and the
            // first box covers 236 to 282, so the second starts at 285.
            int left = px(dpi, 200) + i * (side + 2);
            cells.push_back(RECT{left, px(dpi, 300), left + side - 1, px(dpi, 300) + side - 1});
        }
        cells.push_back(RECT{px(dpi, 200), px(dpi, 500), px(dpi, 400) - 1, px(dpi, 540) - 1});
        cells.push_back(RECT{px(dpi, 200), px(dpi, 600), px(dpi, 220) - 1, px(dpi, 640) - 1});
        // This frame encloses all the other cells, but it starts 10 mm in from the edges and so
        // must not be taken for the page outline.
        cells.push_back(RECT{px(dpi, 100), px(dpi, 100), px(dpi, 2000), px(dpi, 2800)});
        for (short n : {short(27), short(22)}) {
            // SelFieldCan removes entries from the ring it is given, so each pass needs a new one.
            OutLine *ring = testsupport::RingOf(cells);
            EXPECT_EQ(SelFieldCan(ring, dpi, n), short(cells.size()));
            EXPECT_EQ(testsupport::RectsOf(ring), cells);
            free_outline(&ring);
        }
    }
}

TEST(FormdefSelFieldCan, DropsDegenerateRectanglesAndThePageOutline) {
    const short dpi = 300;
    RECT cell{500, 500, 547, 547};                               // 4 mm
    RECT inverted{600, 600, 590, 650};                           // right < left
    RECT sliver{700, 700, 701, 800};                             // 2 px wide
    // At 300 dpi, 210 by 297 mm is 2480 by 3508 pixels, so the last pixels are 2479 and 3507. The
    // top of 3 shows that the outline need not start exactly at 0.
    RECT page{0, 3, px(dpi, 2100) - 1, px(dpi, 2970) - 1};       // the sheet itself
    // The frame ends at pixel 1772 and the rectangle paired with it below starts at 1890, so the
    // frame leaves one cell outside and is kept.
    RECT frameAtOrigin{0, 0, px(dpi, 1500), px(dpi, 1500)};      // does not enclose all
    struct Case {
        const char *name;
        std::vector<RECT> in;
        std::vector<RECT> out;
    } cases[] = {
        {"inverted", {cell, inverted}, {cell}},
        {"sliver", {sliver, cell}, {cell}},
        {"page outline", {page, cell}, {cell}},
        {"page outline alone", {page}, {}},
        {"frame at origin not enclosing", {frameAtOrigin, RECT{px(dpi, 1600), 10, px(dpi, 1700), 100}},
         {frameAtOrigin, RECT{px(dpi, 1600), 10, px(dpi, 1700), 100}}},
        {"small box at origin", {RECT{0, 0, 47, 47}}, {RECT{0, 0, 47, 47}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutLine *ring = testsupport::RingOf(c.in);
        // The page outline goes even when it is the only entry, while a 4 mm box at the origin
        // stays: touching the corner is not enough to be dropped.
        EXPECT_EQ(SelFieldCan(ring, dpi, 27), short(c.out.size()));
        EXPECT_EQ(testsupport::RectsOf(ring), c.out);
        free_outline(&ring);
    }
}

TEST(FormdefSelFieldCan, WithoutAResolutionOnlyInvertedRectanglesGo) {
    // Without a resolution no size in millimetres can be worked out. The page-sized rectangle and
    // the single point therefore stay, and only the one with right 4 below left 5 goes.
    OutLine *ring = testsupport::RingOf({RECT{0, 0, 5000, 7000}, RECT{10, 10, 10, 10}, RECT{5, 5, 4, 9}});
    EXPECT_EQ(SelFieldCan(ring, 0, 22), 2);
    EXPECT_EQ(testsupport::RectsOf(ring), (std::vector<RECT>{RECT{0, 0, 5000, 7000}, RECT{10, 10, 10, 10}}));
    free_outline(&ring);
    EXPECT_EQ(SelFieldCan(nullptr, 300, 27), 0);
}
