#pragma once
// Setting up, emptying and searching a form's template (CTmpl).
#include "platform/formdef/formdef.h"

// The version every template in memory has.
inline constexpr char kTmplVersion[] = "4.03";

// An empty template: version "4.03", no fields, no reference rectangles, no
// line, timing-mark or control items. nDpi, abOpaque, rcRefRects and
// nTmgValue are left as they are. Frees nothing: use on a fresh CTmpl.
void InitTmpl(CTmpl &tmpl);

// Frees everything the template holds, then resets it as InitTmpl does.
void ClearTmpl(CTmpl &tmpl);

// The field with the given number, walking the ring from the node after the
// head; null for -1, an empty template or a number no field has.
CField *FindFieldByNumber(int nFieldNo, const CTmpl &tmpl);
CField *FindFieldByNumber(int nFieldNo, const CTmpl *tmpl);
