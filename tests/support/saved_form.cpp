/*
 * Builds a stored form from a spec in one pass: it draws a bottom-up bitmap and saves it, then
 * makes the template with its field attributes, then fills a record store. The same field numbers,
 * counted from 1, pick the rectangles drawn, the template's fields and the cells filled. The first
 * failure ends the work with false, and files written before it stay on disk.
 */
#include "support/saved_form.h"

#include "model/attr/field_attr_list.h"
#include "model/records/record_store.h"
#include "model/template/template_file.h"
#include "platform/formdef/formdef.h"
#include "platform/imaging/rastio.h"
#include "platform/sjis.h"

#include <vector>

namespace testsupport {

bool WriteSavedForm(const std::string &base, const SavedFormSpec &spec) {
    CPictInfo pi;
    InitCPictInfo(&pi);
    const size_t bytesPerRow = size_t(PictBytesPerRow(spec.width, 1));
    std::vector<uint8_t> bits(bytesPerRow * size_t(spec.height), 0);
    // Without spec.rect, field 1 spans y 350 to 450 and field 2 spans 500 to 600, leaving 50
    // pixels between them.
    auto rectOf = [&spec](int f) { return spec.rect ? spec.rect(f) : RECT{200, 200 + f * 150, 1200, 300 + f * 150}; };
    if (spec.ruled) {
        // Rows are kept bottom-up; rules 3 pixels wide, inside the image.
        auto ink = [&](long x, long y) {
            // Pixels outside the image are dropped, so a rectangle may overhang it. The leftmost
            // pixel is the high bit: x = 10 sets 0x20 in byte 1.
            if (x >= 0 && y >= 0 && x < spec.width && y < spec.height)
                bits[size_t(spec.height - 1 - y) * bytesPerRow + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        };
        for (int f = 1; f <= spec.fields; ++f) {
            const RECT rc = rectOf(f);
            for (long t = 0; t < 3; ++t) {
                for (long x = rc.left; x <= rc.right; ++x)
                    ink(x, rc.top + t), ink(x, rc.bottom - t);
                for (long y = rc.top; y <= rc.bottom; ++y)
                    ink(rc.left + t, y), ink(rc.right - t, y);
            }
        }
    }
    // Runs after the rules, so it can draw over them; it must keep the buffer's size, which the
    // descriptor below relies on.
    if (spec.paint)
        spec.paint(bits);
    std::string image = base + ".vlp";
    pi.pszFileName = image.data();
    pi.pBits = bits.data();
    pi.nWidth = spec.width;
    pi.nHeight = spec.height;
    pi.nBitCount = 1;
    pi.nBytesPerRow = PictBytesPerRow(spec.width, 1);
    pi.nDpi = int16_t(spec.dpi);
    pi.nFormat = PICT_FMT_TIFF;
    pi.nCompression = PICT_COMP_G4;
    if (SaveImageFileProc(&pi) != 1)
        return false;

    CTmpl tmpl;
    InitTmpl(tmpl);
    CFieldAttrList list;
    for (int f = 1; f <= spec.fields; ++f) {
        CField *field = create_fld(&tmpl.pFields);
        field->rcField = rectOf(f);
        field->attr.nFieldNo = int16_t(++tmpl.nFieldCount);
        field->attr.nKind = 2;
        list.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, spec.fontSize, 0, 0, 0, 0);
    }
    // The result is kept so that the template is freed on failure too.
    bool ok = WriteTmplFile(tmpl, base + ".vlt") == 1 && list.WriteFile(base + ".vlf") == 1;
    free_template(&tmpl);
    if (!ok)
        return false;

    CRecordStore store;
    if (store.Open() != 0)
        return false;
    for (int r = 0; r < spec.records; ++r) {
        if (store.AppendRecord() != 0)
            return false;
        for (int f = 1; f <= spec.fields; ++f) {
            // Record 0, field 2 reads "R1F2" by default.
            const std::string text =
                spec.value ? spec.value(r, f) : "R" + std::to_string(r + 1) + "F" + std::to_string(f);
            if (store.SetCell(r, f, platform::Sjis(text)) != 0)
                return false;
        }
    }
    return store.SaveAs(base + ".vld") == TRUE;
}

} // namespace testsupport
