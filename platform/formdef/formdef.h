#pragma once
// formdef: the template structures (a form's field geometry) and the
// functions that allocate, copy and free them.
//
// Every list is a ring with a head node that is not an item: the items are
// the nodes after the head, in ring order. A list is empty when its head
// pointer is null or head->pNext is the head. Cell lists and reference
// rectangles are OutLine rings (platform/outline.h).
//
// Memory: nodes come from operator new and are released only by the
// functions below. Strings (FIELD_ATTR::pszText1..3) are malloc'd
// (CallocDataCheck or DupFieldString) and released with free(); use
// ReleaseFieldString, which also clears the pointer so nothing frees it twice.
#include "platform/outline.h"
#include "platform/win_types.h"

#include <cstdint>

// CField::wFlags
constexpr uint16_t FLD_DIGIT_BOXES = 0x01;    // digit boxes whose cells are in pCells
constexpr uint16_t FLD_TABLE = 0x04;          // table field (rcFrame is the box it was cut from)
constexpr uint16_t FLD_TABLE_ROWS = 0x08;     // table of several rows
constexpr uint16_t FLD_DOTTED_SEPS = 0x10;    // separators found by the dotted-line scan
constexpr uint16_t FLD_TICK_SEPS = 0x20;      // separators found by the tick scan
constexpr uint16_t FLD_INVERT_RANGE = 0x40;   // inverts the number-range test
constexpr uint16_t FLD_EXTRA_RECT = 0x80;     // one extra rectangle after the cells in pCells
constexpr uint16_t FLD_HIT_ON_RECT = 0x100;   // hit test on the field rectangle

constexpr int FIELD_ATTR_BLOCK_SIZE = 86;
constexpr int FIELD_ATTR_SAMPLE_SIZE = 2080;

// A field's attribute block. The members without a name of their own are
// kept as they are read; their meaning belongs to the template library.
// Declared in file order.
struct FIELD_ATTR {
    int16_t nFieldNo = 0;  // field number, the key shared with FieldAttrRec::nFieldNo
    int16_t nValue1 = 0;
    int32_t nKind = 0;     // 1, 2 or 4 by size at automatic creation, 2 drawn by hand or split
    int16_t nValue2 = 0;
    int16_t nValue3 = 0;
    int16_t nCells = 0;    // number of cells (digits)
    uint8_t bCellFlag = 0; // the byte after nCells; reading kinds 3 and 4 clears it
    int16_t nValue4 = 0;
    int16_t nValue5 = 0;
    int32_t lValue6 = 0;
    int16_t nValue7 = 0;
    uint8_t abBlock[FIELD_ATTR_BLOCK_SIZE] = {}; // first int16 written as 0 for kinds 3 and 4
    char szSample[FIELD_ATTR_SAMPLE_SIZE] = {};  // sample text (CP932)
    uint8_t bValue8 = 0;
    char *pszText1 = nullptr; // owned, malloc'd, may be null
    uint8_t abValue9[2] = {};
    int32_t lValue10 = 0;     // reads as 0 from files of version "3.00" and older
    uint8_t bValue11 = 0;     // in files from version "4.03"
    char *pszText2 = nullptr; // owned, malloc'd, may be null; see free_fld
    char *pszText3 = nullptr; // owned, malloc'd, may be null
};

// Item lists: rings with a head node, like the field ring.
struct H_LINE {
    H_LINE *pNext = nullptr;
    H_LINE *pPrev = nullptr;
    int16_t anValue[5] = {};
};

struct V_LINE {
    V_LINE *pNext = nullptr;
    V_LINE *pPrev = nullptr;
    int16_t anValue[5] = {};
};

struct TMG_RECT {
    TMG_RECT *pNext = nullptr;
    TMG_RECT *pPrev = nullptr;
    RECT rc{};
    int16_t anValue[3] = {};
};

struct FIELD_CTRL {
    FIELD_CTRL *pNext = nullptr;
    FIELD_CTRL *pPrev = nullptr;
    RECT rc{};
    int32_t nValue = 0;
};

// One field (or the head node of the field ring, whose number is 0).
struct CField {
    CField *pNext = nullptr;
    CField *pPrev = nullptr;
    RECT rcField{};               // image pixels
    uint16_t wFlags = 0;          // FLD_...
    OutLine *pCells = nullptr;    // cell rectangles (digit boxes), then the extra rectangle
    FIELD_ATTR attr;
    RECT rcFrame{};               // the frame the field was made from
    FIELD_CTRL *pCtrlRects = nullptr; // items whose rectangle alone is kept in the file
    FIELD_CTRL *pCtrls = nullptr;     // items with rectangle and value
};

constexpr int TMPL_VERSION_SIZE = 14;
constexpr int TMPL_OPAQUE_SIZE = 260;

// A form's template. In the field-definition file its members make the
// 354-byte header, in this order (pointers as zero slots).
struct CTmpl {
    char szVersion[TMPL_VERSION_SIZE] = {}; // "4.03" in memory
    int16_t nDpi = 0;                       // resolution of the image the template was made on
    uint8_t abOpaque[TMPL_OPAQUE_SIZE] = {}; // kept as read
    int16_t nFieldCount = 0;                // fields are numbered 1 .. nFieldCount
    CField *pFields = nullptr;              // head of the field ring
    RECT rcFields{};
    int16_t nRefRects = 0;
    OutLine *pRefRects = nullptr;           // reference rectangles
    RECT rcRefRects{};                      // union of the reference rectangles
    int32_t nHLines = 0;
    H_LINE *pHLines = nullptr;
    int32_t nVLines = 0;
    V_LINE *pVLines = nullptr;
    int32_t nTmgRects = 0;
    TMG_RECT *pTmgRects = nullptr;
    int32_t nTmgValue = 0;                  // stored after the timing-mark items
    FIELD_CTRL *pCtrls = nullptr;           // the template's own control items
};

// Appends a new field at the end of the ring (before the head), first making
// the head node when *head is null. The new node is zeroed; the caller sets
// rcField, attr.nFieldNo, attr.nKind and raises CTmpl::nFieldCount.
// Null when memory is short.
CField *create_fld(CField **head);

// Takes the field out of its ring and frees it with its cells, item lists,
// pszText1 and pszText3. Safe when the caller has already linked the
// previous node (or both neighbours) past it: only links that still point
// at the node are changed.
// pszText2 is NOT released here: the field-delete command releases it itself
// beforehand. A caller that removes a field in any other way releases it
// with ReleaseFieldString(field->attr.pszText2) first.
// The caller lowers CTmpl::nFieldCount.
void free_fld(CField *field);

// Frees every node of the ring, head included, with everything they own
// (all three strings), and sets *head to null.
void free_all_fld(CField **head);

// Frees everything the template holds (fields, reference rectangles, line,
// timing-mark and control lists) and nulls its list pointers and counts;
// the CTmpl itself stays.
void free_template(CTmpl *tmpl);

// Copies a field's attribute block so that target owns copies of the
// strings. Strings target owned before are released (unless they are the
// very pointers source holds). Copying a block onto itself does nothing.
void CopyFieldAttr(FIELD_ATTR &target, FIELD_ATTR &source);

// Reduces a ring of detected rectangles to field candidates in place and
// returns how many remain. The rule is deliberately conservative, so that
// every box a field can be made on survives:
//  - a rectangle with inverted edges, or a side shorter than 0.5 mm at dpi,
//    is dropped (slivers between double rules, specks);
//  - the outline of the page itself is dropped: a rectangle whose left and
//    top edges lie within 1 mm of the image origin, that is at least 100 mm
//    in both directions and that encloses every other rectangle of the ring.
// A dpi of 0 or less drops only inverted rectangles. n names the list (27
// outer borders, 22 inner cells) and does not change the rule.
short SelFieldCan(OutLine *head, short dpi, short n);

// Append a new zeroed item to an item ring, making the head when *head is
// null; null when memory is short.
H_LINE *create_h_line(H_LINE **head);
V_LINE *create_v_line(V_LINE **head);
TMG_RECT *create_tmg_rect(TMG_RECT **head);
FIELD_CTRL *create_field_ctrl(FIELD_CTRL **head);

// Free a whole item ring with its head and set *head to null.
void free_h_lines(H_LINE **head);
void free_v_lines(V_LINE **head);
void free_tmg_rects(TMG_RECT **head);
void free_field_ctrls(FIELD_CTRL **head);

// count * size zeroed bytes (calloc), or null: also for a count or size of
// 0 or less and for a total beyond INT32_MAX. Release with free().
unsigned char *CallocDataCheck(int count, int size);

// A malloc'd copy of a terminated string (null for null or out of memory).
char *DupFieldString(const char *text);
// free() and clear the pointer.
void ReleaseFieldString(char *&text);

// Number of items in a ring (0 for a null or empty list).
int count_fields(const CField *head);
int count_h_lines(const H_LINE *head);
int count_v_lines(const V_LINE *head);
int count_tmg_rects(const TMG_RECT *head);
int count_field_ctrls(const FIELD_CTRL *head);
