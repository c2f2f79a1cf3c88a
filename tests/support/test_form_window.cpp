/*
 * Plays the window that owns a form, answering requests for the template, field list, record store
 * and values from members a test fills in. Formulas are evaluated with this window as their
 * target, so a formula's requests for other fields can come back through OnMessage; m_evalRecord
 * tells them which record is meant. TestFormImage supplies a blank 1-bit picture stored bottom row
 * first.
 */
#include "support/test_form_window.h"

#include "model/attr/formula.h"
#include "model/format/number_text.h"
#include "model/template/template_access.h"
#include "model/format/width_convert.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "view/print/record_value_request.h"

#include <algorithm>
#include <cstdlib>

TestFormWindow::TestFormWindow() {
    InitTmpl(tmpl);
    tmpl.nDpi = 300;
    store.Open();
}

TestFormWindow::~TestFormWindow() { ClearTmpl(tmpl); }

int TestFormWindow::AddField(const RECT &rc, const std::function<void(FieldAttrRec &)> &configure,
                             const char *faceUtf8, int size) {
    CField *field = create_fld(&tmpl.pFields);
    field->rcField = rc;
    field->attr.nFieldNo = static_cast<int16_t>(++tmpl.nFieldCount);
    field->attr.nKind = 2;
    list.AddField(field, platform::Sjis(faceUtf8), 0, 400, 0, size, 0, 0, 0, 0);
    // The new entry is read back from the end of the list to give it plain defaults; configure
    // runs after them and so has the last word.
    FieldAttrRec &rec = *list.GetAt(list.GetCount() - 1);
    rec.nAlignH = 0;
    rec.nAlignV = 0;
    rec.wLayout = 0;
    rec.nDigits = 1;
    rec.nLines = 1;
    if (configure)
        configure(rec);
    return field->attr.nFieldNo;
}

int TestFormWindow::AddOrphanRecord(int number) {
    CField stray{};
    stray.attr.nFieldNo = static_cast<int16_t>(number);
    list.AddField(&stray, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
    // stray dies when this function returns, so the list must not keep a pointer to it.
    list.GetAt(list.GetCount() - 1)->pField = nullptr;
    return number;
}

void TestFormWindow::SetValue(int record, int field, const std::string &utf8) {
    SetRawValue(record, field, platform::Sjis(utf8));
}

void TestFormWindow::SetRawValue(int record, int field, const std::string &sjis) {
    // Missing records are appended up to the index: record 2 in an empty store adds three.
    while (store.GetRecordCount() <= record)
        store.AppendRecord();
    store.SetCell(record, field, sjis);
}

void TestFormWindow::AnswerFieldValue(int field, double &value) {
    const FieldAttrRec *rec = list.FindField(field);
    // A formula takes precedence over a value stored in the cell.
    if (rec && rec->pFormula) {
        value = rec->pFormula->Evaluate(this);
        return;
    }
    std::optional<std::string> cell = store.GetCell(m_evalRecord, field);
    // value is left untouched here, so an empty cell yields whatever the caller had put in it.
    if (!cell || cell->empty())
        return;
    std::string text = *cell;
    // atof reads only plain ASCII digits, so the text is narrowed and stripped of marks first.
    ToHalfWidth(text);
    StripNumberMarks(text, 2, 2);
    value = std::atof(text.c_str());
}

LRESULT TestFormWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_GETTEMPLATE:
        *platform::FromLParam<CTmpl *>(lParam) = &tmpl;
        return 0;
    case UM_GETATTRLIST:
        return platform::ToLParam(&list);
    case UM_GETRECORDSTORE:
        return platform::ToLParam(&store);
    case UM_GETRECORDVALUE: {
        auto *request = platform::FromLParam<RecordValueRequest>(lParam);
        auto it = values.find(request->field);
        // A value preset in values wins over evaluation and works with evaluateFormulas off.
        if (it != values.end()) {
            request->value = it->second;
        } else if (evaluateFormulas) {
            // The previous record is put back afterwards, so a request made during another
            // evaluation does not change the outer one's record.
            const int saved = m_evalRecord;
            m_evalRecord = request->record;
            AnswerFieldValue(request->field, request->value);
            m_evalRecord = saved;
        }
        return 0;
    }
    case UM_GETFIELDVALUE:
        if (evaluateFormulas && m_evalRecord >= 0)
            AnswerFieldValue(static_cast<int>(intptr_t(wParam)), *platform::FromLParam<double>(lParam));
        return 0;
    default:
        return 0;
    }
}

TestFormImage::TestFormImage(int width, int height, int dpi) {
    // Rows are padded to 32 bits: width 33 takes 8 bytes.
    const int bpr = (width + 31) / 32 * 4;
    bits.assign(size_t(bpr) * height, 0);
    pict.pBits = bits.data();
    pict.nWidth = width;
    pict.nHeight = height;
    pict.nBytesPerRow = bpr;
    pict.nBitCount = 1;
    pict.nDpi = static_cast<int16_t>(dpi);
}

void TestFormImage::Blacken(int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(y1, pict.nHeight); ++y) {
        // y counts from the top but rows are stored bottom up, so y = 0 is the last row in memory.
        // x1 and y1 are exclusive.
        uint8_t *row = bits.data() + size_t(pict.nHeight - 1 - y) * pict.nBytesPerRow;
        for (int x = std::max(0, x0); x < std::min(x1, pict.nWidth); ++x)
            row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
}

void TestFormImage::BlackenAll() { std::fill(bits.begin(), bits.end(), uint8_t(0xFF)); }
