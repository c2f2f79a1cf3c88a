#pragma once
// A stand-in for the form view as the canvas sees it: it answers the display
// getters (descriptor, bitmap header, template, paper offset and size,
// printer margins) from plain members a test sets.
#include "platform/formdef/formdef.h"
#include "platform/global_memory.h"
#include "platform/message_target.h"
#include "platform/imaging/rastio.h"

class TestViewStub : public platform::MessageTarget {
public:
    TestViewStub() = default;
    ~TestViewStub() override;

    // Shows pi (not owned) with a bitmap header made for it.
    void SetImage(CPictInfo *pi);

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CPictInfo *pict = nullptr; // UM_GETPICTINFO
    HGLOBAL dib = nullptr;     // UM_GETDIB, freed with the stub
    CTmpl *tmpl = nullptr;     // UM_GETTEMPLATE
    int paperOffset[2] = {0, 0}; // 0.1 mm
    int paperSize[2] = {0, 0};   // 0.001 inch
    RECT margins{};              // printing offset x, y, unprintable right, bottom (0.001 inch)
};
