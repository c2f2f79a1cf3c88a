/*
 * Resets templates to the empty state and looks up fields in the template's circular list.
 * ClearTmpl frees before it resets, because InitTmpl overwrites the list pointers without freeing
 * anything.
 */
#include "model/template/template_access.h"

#include <cstring>

void InitTmpl(CTmpl &tmpl) {
    std::memset(tmpl.szVersion, 0, sizeof tmpl.szVersion);
    std::memcpy(tmpl.szVersion, kTmplVersion, sizeof kTmplVersion);
    tmpl.nFieldCount = 0;
    tmpl.pFields = nullptr;
    tmpl.rcFields = RECT{};
    tmpl.nRefRects = 0;
    tmpl.pRefRects = nullptr;
    tmpl.nHLines = 0;
    tmpl.pHLines = nullptr;
    tmpl.nVLines = 0;
    tmpl.pVLines = nullptr;
    tmpl.nTmgRects = 0;
    tmpl.pTmgRects = nullptr;
    tmpl.pCtrls = nullptr;
}

void ClearTmpl(CTmpl &tmpl) {
    free_template(&tmpl);
    InitTmpl(tmpl);
}

CField *FindFieldByNumber(int nFieldNo, const CTmpl &tmpl) {
    if (nFieldNo == -1 || !tmpl.pFields)
        return nullptr;
    // The head itself is no field and is skipped; a ring with only the head gives null.
    CField *head = tmpl.pFields;
    for (CField *f = head->pNext; f && f != head; f = f->pNext)
        if (f->attr.nFieldNo == nFieldNo)
            return f;
    return nullptr;
}

CField *FindFieldByNumber(int nFieldNo, const CTmpl *tmpl) {
    return tmpl ? FindFieldByNumber(nFieldNo, *tmpl) : nullptr;
}
