#include "model/clipboard/undo_record.h"

#include "platform/messages.h"

void CUndoRecord::beginRecording(int32_t type) {
    m_nType = type;
    m_pRects.clear();
}

// Recording has to come before the edit sets the flags: FALSE saved here is what lets Replay turn
// a later TRUE back into FALSE.
void CUndoRecord::saveModifiedFlags() {
    m_bSavedModified = m_flags.pModified ? *m_flags.pModified : FALSE;
    m_bSavedImageModified = m_flags.pImageModified ? *m_flags.pImageModified : FALSE;
}

void CUndoRecord::SetAction(int32_t type) {
    beginRecording(type);
    if (type == UNDO_SNAPSHOT && platform::SendMessage(m_pView, UM_SAVESNAPSHOT, 0, 0) == 0)
        m_nType = UNDO_NONE;
    saveModifiedFlags();
}

void CUndoRecord::SetFieldsAction(int32_t type, const std::vector<int32_t> &fields) {
    // Stored before SetAction, which for type 5 messages the view at once; a view reading the
    // fields while it answers would otherwise get the previous step's.
    m_arrFields = fields;
    SetAction(type);
}

void CUndoRecord::SetTextAction(int32_t type, int32_t record, int32_t field, const std::optional<std::string> &oldText,
                                const std::vector<int32_t> &fields) {
    beginRecording(type);
    m_nRecord = record;
    m_nField = field;
    // From here on, a cell without text and a cell with empty text look the same.
    m_strText = oldText.value_or(std::string());
    m_arrFields = fields;
    saveModifiedFlags();
}

void CUndoRecord::SetRectsAction(int32_t type, const std::vector<int32_t> &fields, std::vector<RECT> rects) {
    m_nType = type;
    m_arrFields = fields;
    // The view restores rectangle i onto field i: a shorter array would be
    // read past its end, so only a matching one is kept.
    if (rects.size() == fields.size())
        m_pRects = std::move(rects);
    else
        m_pRects.clear();
    saveModifiedFlags();
}

void CUndoRecord::GetTextAction(int32_t &record, int32_t &field, std::string &text,
                                std::vector<int32_t> &fields) const {
    GetCell(record, field);
    text = m_strText;
    fields = m_arrFields;
}

void CUndoRecord::GetCell(int32_t &record, int32_t &field) const {
    record = m_nRecord;
    field = m_nField;
}

void CUndoRecord::GetFields(std::vector<int32_t> &fields) const { fields = m_arrFields; }

// The pointer goes into m_pRects, so it holds only until the next recording, Reset or CopyFrom.
const RECT *CUndoRecord::GetRects(std::vector<int32_t> &fields) const {
    fields = m_arrFields;
    return m_pRects.empty() ? nullptr : m_pRects.data();
}

LRESULT CUndoRecord::Replay() {
    LRESULT answer = 0;
    switch (m_nType) {
    case UNDO_IMAGE_ERASE:
    case UNDO_IMAGE_NOISE:
        answer = platform::SendMessage(m_pView, UM_UNDOIMAGE, 1, 0);
        break;
    case UNDO_TEXT:
        answer = platform::SendMessage(m_pView, UM_UNDOTEXT, 0, 0);
        break;
    case UNDO_RECTS:
        answer = platform::SendMessage(m_pView, UM_UNDORECTS, 0, 0);
        break;
    case UNDO_SNAPSHOT:
        answer = platform::SendMessage(m_pView, UM_UNDOSNAPSHOT, 0, 0);
        break;
    default:
        return 0;
    }
    // A step the view could not restore changed nothing: the flags that
    // belong to the state before it would misreport the form as it is.
    if (answer == 0)
        return 0;
    if (m_flags.pModified)
        *m_flags.pModified = m_bSavedModified;
    if (m_flags.pImageModified)
        *m_flags.pImageModified = m_bSavedImageModified;
    return answer;
}

void CUndoRecord::Reset() {
    m_nType = UNDO_NONE;
    m_pRects.clear();
}

void CUndoRecord::CopyFrom(const CUndoRecord &other) {
    // Without this test, Reset would wipe the type and rectangles before they could be copied.
    if (&other == this)
        return;
    Reset();
    m_nType = other.m_nType;
    m_nRecord = other.m_nRecord;
    m_nField = other.m_nField;
    m_strText = other.m_strText;
    m_arrFields = other.m_arrFields;
    m_bSavedModified = other.m_bSavedModified;
    m_bSavedImageModified = other.m_bSavedImageModified;
    if (m_nType == UNDO_RECTS && !m_arrFields.empty())
        m_pRects = other.m_pRects;
}
