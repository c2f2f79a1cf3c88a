/*
 * Answers the canvas's getters from public members: the descriptor and bitmap header come back as
 * the result, the other values are written through the pointer in lParam. A null pointer is
 * skipped.
 */
#include "support/test_view_stub.h"

#include "platform/messages.h"

#include <cstring>

TestViewStub::~TestViewStub() {
    if (dib)
        GlobalFree(dib);
}

void TestViewStub::SetImage(CPictInfo *pi) {
    pict = pi;
    // Passing null clears only the descriptor; the bitmap header stays as it was.
    if (pi)
        ConvertCPictToDIB(pi, &dib);
}

LRESULT TestViewStub::OnMessage(UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
    case UM_GETPICTINFO:
        return platform::ToLParam(pict);
    case UM_GETDIB:
        return platform::ToLParam(dib);
    case UM_GETTEMPLATE:
        if (auto **out = platform::FromLParam<CTmpl *>(lParam))
            *out = tmpl;
        return 0;
    case UM_GETPAPEROFFSET:
        // Two ints are copied, so the caller's pointer must lead to room for both.
        if (auto *out = platform::FromLParam<int>(lParam))
            std::memcpy(out, paperOffset, sizeof paperOffset);
        return 0;
    case UM_GETPAPERSIZE:
        if (auto *out = platform::FromLParam<int>(lParam))
            std::memcpy(out, paperSize, sizeof paperSize);
        return 0;
    case UM_GETPRINTMARGINS:
        if (auto *out = platform::FromLParam<RECT>(lParam))
            *out = margins;
        return 0;
    default:
        return 0;
    }
}
