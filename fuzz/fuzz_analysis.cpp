// The form analysis and automatic field creation on any picture: the page a
// user opens or scans is outside input, and every pattern of ink reaches the
// analysis' planes. The input is a page size, a resolution and drawing
// commands (ruled lines, frames, filled blocks, speckled rows), so that the
// fuzzer reaches boxes and not only noise. Every rectangle found must lie
// on the page.
#include "fuzz_input.h"
#include "model/analysis/auto_field.h"
#include "model/analysis/form_analysis.h"
#include "model/analysis/table_edit.h"
#include "platform/global_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Page {
    int width, height, bytesPerRow;
    std::vector<uint8_t> rows;
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            rows[size_t(y) * size_t(bytesPerRow) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    void fill(int l, int t, int r, int b) {
        for (int y = std::max(t, 0); y <= std::min(b, height - 1); ++y)
            for (int x = std::max(l, 0); x <= std::min(r, width - 1); ++x)
                set(x, y);
    }
};

void Draw(Page &page, const uint8_t *cmd) {
    const int x = cmd[1] * page.width / 256, y = cmd[2] * page.height / 256;
    const int w = cmd[3] * page.width / 256, h = cmd[3] * page.height / 256;
    const int thick = 1 + cmd[4] % 24;
    switch (cmd[0] % 5) {
    case 0: // a horizontal rule
        page.fill(x, y, x + w, y + thick - 1);
        break;
    case 1: // a vertical rule
        page.fill(x, y, x + thick - 1, y + h);
        break;
    case 2: // a frame
        page.fill(x, y, x + w, y + thick - 1);
        page.fill(x, y + h - thick + 1, x + w, y + h);
        page.fill(x, y, x + thick - 1, y + h);
        page.fill(x + w - thick + 1, y, x + w, y + h);
        break;
    case 3: // a solid block
        page.fill(x, y, x + thick * 4, y + thick * 4);
        break;
    default: // a row of speckles, dotted or ticked
        for (int i = 0; i < w; i += 2 + cmd[4] % 9)
            page.fill(x + i, y, x + i, y + cmd[4] % 4);
        break;
    }
}

bool OnPage(const RECT &r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right < width && r.bottom < height;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::SetUpOnce();
    if (size < 5)
        return 0;
    Page page;
    page.width = 1 + (data[0] | data[1] << 8) % 1400;
    page.height = 1 + (data[2] | data[3] << 8) % 1400;
    const int dpi = 100 + data[4] * 4;
    page.bytesPerRow = (page.width + 15) / 16 * 2;
    page.rows.assign(size_t(page.bytesPerRow) * size_t(page.height), 0);
    for (size_t at = 5; at + 5 <= size; at += 5)
        Draw(page, data + at);

    HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, page.rows.size());
    if (!bits)
        return 0;
    std::memcpy(GlobalLock(bits), page.rows.data(), page.rows.size());
    GlobalUnlock(bits);
    CTmpl tmpl{};
    std::memcpy(tmpl.szVersion, "4.03", 5);
    tmpl.nDpi = int16_t(dpi);
    OutLine *outer = nullptr, *inner = nullptr;
    ExtractCells(bits, page.width, page.height, dpi, &tmpl, &outer, &inner);
    const int w16 = page.bytesPerRow * 8;
    for (OutLine **ring : {&outer, &inner, &tmpl.pRefRects})
        for (OutLine *p : OutlineRange(*ring))
            if (!OnPage(p->rc, w16, page.height))
                std::abort();

    // The window's loop over the cells no field covers yet.
    std::vector<RECT> cells;
    for (OutLine *c : OutlineRange(inner))
        cells.push_back(c->rc);
    for (const RECT &c : cells) {
        const LONG cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
        const RECT point{cx, cy, cx, cy};
        CField *field = nullptr;
        int16_t index = -1;
        if (FindFieldAtRect(&tmpl, c, &field, &index))
            continue;
        ExtendTableFields(&tmpl, &field, &index, point, bits, page.bytesPerRow, page.height, dpi, outer, &inner, -1,
                          -1);
        CreateFieldFromRect(&tmpl, &field, &index, point, bits, page.bytesPerRow, page.height, dpi, outer, &inner);
    }
    free_outline(&outer);
    free_outline(&inner);
    free_template(&tmpl);
    GlobalFree(bits);
    ReleaseAnalysisMemory();
    return 0;
}
