#pragma once
// The program's own clipboard for fields: copies of the selected template
// fields, their attribute records (with formulas) and their values in the
// current record, pasted back into a form 5 mm further on each time.
// While held, the copies carry the numbers 1001, 1002, ... so that they can
// never be taken for fields of a form (at most 999).
#include "model/attr/field_attr_list.h"
#include "model/records/record_store.h"
#include "platform/formdef/formdef.h"
#include "platform/win_types.h"

#include <cstdint>
#include <vector>

constexpr int32_t kClipFirstNumber = 1001;

class CFieldClipboard {
public:
    CFieldClipboard();
    virtual ~CFieldClipboard();
    CFieldClipboard(const CFieldClipboard &) = delete;
    CFieldClipboard &operator=(const CFieldClipboard &) = delete;

    // Empties the clipboard; the result of opening its new, empty store.
    int Reset();

    // Holds copies of the selected fields, in the source's input order, with
    // the values they have in the current record. Formula references between
    // the copied fields follow them; references to other fields stay. 1 on
    // success; 0 after a failure (its message shown, the clipboard empty).
    int CopyFields(const std::vector<int32_t> &selection, const CTmpl &srcTmpl, const CFieldAttrList &srcList,
                   CRecordStore &srcStore, int record);

    // Pastes the held fields into the target 5 mm (at dpi) on from where they
    // were last, turning back at the edges of the visible part of the image
    // (image pixels) and moving the group into view when it would not be
    // seen. The new fields get the next numbers and default names, and their
    // values go into the current record. out receives the numbers of the
    // fields made. 1 when every held field was pasted (or none is held);
    // 0 when the 999-field limit or a lack of memory stopped it (the
    // message shown).
    int PasteFields(std::vector<int32_t> &out, CTmpl &target, CFieldAttrList &targetList, CRecordStore &targetStore,
                    int width, int height, int dpi, const RECT &visible, int record);

    // A field of the form was deleted: references to it in the held formulas
    // become the number 0 and those to higher form fields move down.
    void RenumberFormulas(int32_t deleted);

    CFieldAttrList m_fields; // held records, 1001 upward in copying order
    CRecordStore m_store;    // held values in record 0
    CTmpl m_tmpl;            // held template fields, 1001 upward
    int32_t m_bHasContent = 0;
    int32_t m_bPasteDown = 1;  // next paste moves down (0: up)
    int32_t m_bPasteRight = 1; // next paste moves right (0: left)

private:
    void moveHeldFields(long long dx, long long dy);
};

// Test hook: the next n field nodes the clipboard asks for are made, the one
// after them fails as when memory is short; a negative n never fails.
void SetFieldClipboardAllocFailsAfterForTest(int n);
