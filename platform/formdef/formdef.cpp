/*
 * Builds, counts and frees the rings that hold a form's fields, lines, rectangles and controls,
 * copies field attributes with their strings, and thins out the outlines that may become fields.
 * The first append to a ring creates its head node; freeing the ring releases the head as well and
 * nulls the caller's pointer. Nodes come from new and strings from malloc, so each kind has to go
 * back through its own release function.
 */
#include "platform/formdef/formdef.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The rings of this library all share one shape: pNext/pPrev with a head
// node that is not an item.
template <typename Node> Node *appendNode(Node **head) {
    if (!head)
        return nullptr;
    if (!*head) {
        Node *h = new (std::nothrow) Node{};
        if (!h)
            return nullptr;
        h->pNext = h->pPrev = h;
        *head = h;
    }
    // If this allocation fails, a head made above stays behind as a valid empty ring.
    Node *node = new (std::nothrow) Node{};
    if (!node)
        return nullptr;
    Node *h = *head;
    // Linking in front of the head puts the node last, so a walk from head->pNext follows creation
    // order. In an empty ring h->pPrev is h itself, and the same four assignments hold.
    node->pPrev = h->pPrev;
    node->pNext = h;
    h->pPrev->pNext = node;
    h->pPrev = node;
    return node;
}

template <typename Node> void freeRing(Node **head, void (*releaseNode)(Node *)) {
    if (!head || !*head)
        return;
    Node *h = *head;
    Node *p = h->pNext;
    while (p && p != h) {
        // Read before the release, after which p may not be touched.
        Node *next = p->pNext;
        releaseNode(p);
        p = next;
    }
    releaseNode(h);
    *head = nullptr;
}

template <typename Node> void deleteNode(Node *n) { delete n; }

template <typename Node> int countRing(const Node *head) {
    // No head and a head without items both count as 0.
    if (!head)
        return 0;
    int n = 0;
    for (const Node *p = head->pNext; p && p != head; p = p->pNext)
        ++n;
    return n;
}

// Everything a field owns except pszText2 (see free_fld).
void releaseFieldContents(CField *f) {
    free_outline(&f->pCells);
    free_field_ctrls(&f->pCtrlRects);
    free_field_ctrls(&f->pCtrls);
    ReleaseFieldString(f->attr.pszText1);
    ReleaseFieldString(f->attr.pszText3);
}

// Also releases pszText2, which free_fld does not, so freeing the whole ring frees all three
// strings.
void releaseWholeField(CField *f) {
    ReleaseFieldString(f->attr.pszText2);
    releaseFieldContents(f);
    delete f;
}

} // namespace

CField *create_fld(CField **head) { return appendNode(head); }

void free_fld(CField *field) {
    if (!field)
        return;
    CField *prev = field->pPrev;
    CField *next = field->pNext;
    // Relink only what still points at this node: the delete command may
    // already have linked the previous node past it.
    if (prev && prev != field && prev->pNext == field)
        prev->pNext = next != field ? next : prev;
    if (next && next != field && next->pPrev == field)
        next->pPrev = prev != field ? prev : next;
    releaseFieldContents(field);
    delete field;
}

void free_all_fld(CField **head) { freeRing(head, releaseWholeField); }

// Empties the template but does not free tmpl itself. The counts are zeroed together with the
// rings they describe.
void free_template(CTmpl *tmpl) {
    if (!tmpl)
        return;
    free_all_fld(&tmpl->pFields);
    free_outline(&tmpl->pRefRects);
    free_h_lines(&tmpl->pHLines);
    free_v_lines(&tmpl->pVLines);
    free_tmg_rects(&tmpl->pTmgRects);
    free_field_ctrls(&tmpl->pCtrls);
    tmpl->nFieldCount = 0;
    tmpl->nRefRects = 0;
    tmpl->nHLines = 0;
    tmpl->nVLines = 0;
    tmpl->nTmgRects = 0;
}

void CopyFieldAttr(FIELD_ATTR &target, FIELD_ATTR &source) {
    if (&target == &source)
        return;
    // Strings of the target that are not shared with the source belong to
    // the target alone and would be lost by the copy.
    char **owned[] = {&target.pszText1, &target.pszText2, &target.pszText3};
    // A string the source also points to is not freed here, since it is still to be duplicated
    // below.
    for (char **old : owned) {
        if (*old && *old != source.pszText1 && *old != source.pszText2 && *old != source.pszText3)
            std::free(*old);
        *old = nullptr;
    }
    char *text1 = source.pszText1, *text2 = source.pszText2, *text3 = source.pszText3;
    // This also copies the source's pointers; the three lines below replace them at once, so the
    // two records end up sharing no string.
    target = source;
    target.pszText1 = DupFieldString(text1);
    target.pszText2 = DupFieldString(text2);
    target.pszText3 = DupFieldString(text3);
}

namespace {

// Pixels of a length in tenths of a millimetre: round(dpi / 254 * tenths).
long tenthsToPixels(int dpi, int tenths) { return long(double(dpi) / 254.0 * tenths + 0.5); }

bool isDegenerate(const RECT &rc, int dpi) {
    if (rc.right < rc.left || rc.bottom < rc.top)
        return true;
    if (dpi <= 0)
        return false;
    // At 200 dpi this is 4 pixels. The edges are inclusive, so left 10 and right 12 make 3 pixels,
    // which is degenerate.
    long minSide = tenthsToPixels(dpi, 5);
    return (long(rc.right) - rc.left + 1) < minSide || (long(rc.bottom) - rc.top + 1) < minSide;
}

bool encloses(const RECT &outer, const RECT &inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// An outline is the page's when it starts within 1 mm of the origin, measures at least 100 mm each
// way and encloses every other outline. At 200 dpi these limits are 8 and 787 pixels. A lone
// outline that meets them counts too.
bool isPageOutline(OutLine *head, OutLine *node, int dpi) {
    if (dpi <= 0)
        return false;
    const RECT &rc = node->rc;
    long corner = tenthsToPixels(dpi, 10);
    long minSide = tenthsToPixels(dpi, 1000);
    if (rc.left > corner || rc.top > corner)
        return false;
    if ((long(rc.right) - rc.left + 1) < minSide || (long(rc.bottom) - rc.top + 1) < minSide)
        return false;
    for (OutLine *p = head->pNext; p && p != head; p = p->pNext)
        if (p != node && !encloses(rc, p->rc))
            return false;
    return true;
}

} // namespace

short SelFieldCan(OutLine *head, short dpi, short n) {
    (void)n;
    if (!head)
        return 0;
    // Degenerate outlines go first: one lying outside the page outline would make the enclosing
    // test of the second pass fail.
    OutLine *p = head->pNext;
    while (p && p != head) {
        OutLine *next = p->pNext;
        if (isDegenerate(p->rc, dpi))
            free_outline_single(p);
        p = next;
    }
    p = head->pNext;
    while (p && p != head) {
        OutLine *next = p->pNext;
        if (isPageOutline(head, p, dpi))
            free_outline_single(p);
        p = next;
    }
    int left = count_outline(head);
    // Capped because a larger count would not fit the short result.
    return short(left > 32767 ? 32767 : left);
}

H_LINE *create_h_line(H_LINE **head) { return appendNode(head); }
V_LINE *create_v_line(V_LINE **head) { return appendNode(head); }
TMG_RECT *create_tmg_rect(TMG_RECT **head) { return appendNode(head); }
FIELD_CTRL *create_field_ctrl(FIELD_CTRL **head) { return appendNode(head); }

void free_h_lines(H_LINE **head) { freeRing(head, deleteNode<H_LINE>); }
void free_v_lines(V_LINE **head) { freeRing(head, deleteNode<V_LINE>); }
void free_tmg_rects(TMG_RECT **head) { freeRing(head, deleteNode<TMG_RECT>); }
void free_field_ctrls(FIELD_CTRL **head) { freeRing(head, deleteNode<FIELD_CTRL>); }

unsigned char *CallocDataCheck(int count, int size) {
    // A request beyond what an int can count is a size computed from damaged
    // input, never a real need.
    if (count <= 0 || size <= 0 || int64_t(count) * size > INT32_MAX)
        return nullptr;
    // The product above is taken in 64 bits, so 70000 items of 40000 bytes are refused instead of
    // wrapping. The memory is zeroed and is released with free.
    return static_cast<unsigned char *>(std::calloc(size_t(count), size_t(size)));
}

// A null result means either a null text or a failed allocation. An empty text gives a real
// one-byte copy.
char *DupFieldString(const char *text) {
    if (!text)
        return nullptr;
    size_t len = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(len + 1));
    if (copy)
        std::memcpy(copy, text, len + 1);
    return copy;
}

// Takes the pointer by reference to null it, so a second call on the same member does nothing.
void ReleaseFieldString(char *&text) {
    std::free(text);
    text = nullptr;
}

int count_fields(const CField *head) { return countRing(head); }
int count_h_lines(const H_LINE *head) { return countRing(head); }
int count_v_lines(const V_LINE *head) { return countRing(head); }
int count_tmg_rects(const TMG_RECT *head) { return countRing(head); }
int count_field_ctrls(const FIELD_CTRL *head) { return countRing(head); }
