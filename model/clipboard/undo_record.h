#pragma once
// The one step the form can undo. The record only remembers what the step
// was and what is needed to put it back; on Replay it asks its window (the
// form view) to do the restoring through the restore messages, and puts the
// application's modified flags back as they were when the step was recorded.
#include "platform/message_target.h"
#include "platform/win_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// CUndoRecord::m_nType
constexpr int32_t UNDO_NONE = -1;
constexpr int32_t UNDO_IMAGE_ERASE = 1;  // the view keeps the previous image file
constexpr int32_t UNDO_IMAGE_NOISE = 2;  // likewise
constexpr int32_t UNDO_TEXT = 3;         // one cell's old text
constexpr int32_t UNDO_RECTS = 4;        // the fields' old rectangles
constexpr int32_t UNDO_SNAPSHOT = 5;     // snapshot files written by the view

// Where the application keeps its two modified flags. The model cannot see
// the application object, so its owner points the record at the flags
// (CVorlanApp::m_bModified and m_bImageModified). Unset pointers read as
// FALSE and are not written.
struct ModifiedFlags {
    BOOL *pModified = nullptr;      // fields, attributes or records changed
    BOOL *pImageModified = nullptr; // the form image changed
};

class CUndoRecord {
public:
    CUndoRecord() = default;
    virtual ~CUndoRecord() = default;
    CUndoRecord(const CUndoRecord &) = delete;
    CUndoRecord &operator=(const CUndoRecord &) = delete;

    void SetModifiedFlags(const ModifiedFlags &flags) { m_flags = flags; }

    // Recording. Each one replaces the step held before and keeps the
    // application's modified flags as they are now. Type 5 first has the
    // view write its snapshot (UM_SAVESNAPSHOT); when it cannot, the record
    // holds nothing (type -1).
    void SetAction(int32_t type);                                           // the field array stays
    void SetFieldsAction(int32_t type, const std::vector<int32_t> &fields);
    // oldText: the cell's text before the edit, nullopt when it had none.
    void SetTextAction(int32_t type, int32_t record, int32_t field, const std::optional<std::string> &oldText,
                       const std::vector<int32_t> &fields);
    // One rectangle per field, the fields' rectangles before the change. An
    // array of another length is not kept (the step then has no rectangles).
    void SetRectsAction(int32_t type, const std::vector<int32_t> &fields, std::vector<RECT> rects);

    // The out arrays are replaced by a copy of the record's.
    void GetTextAction(int32_t &record, int32_t &field, std::string &text, std::vector<int32_t> &fields) const;
    void GetCell(int32_t &record, int32_t &field) const;
    void GetFields(std::vector<int32_t> &fields) const;
    // The saved rectangles, one per field of the out array, or null when the
    // step has none; the record keeps them.
    const RECT *GetRects(std::vector<int32_t> &fields) const;
    int32_t GetType() const { return m_nType; }

    // Sends the view the restore message of the step's type, then, when the
    // view restored it (a non-zero answer), puts the saved modified flags
    // back; returns the view's answer. An empty record
    // (type -1) does neither: flags saved for a step that no longer exists
    // would be stale, and writing them could hide later changes from saving.
    LRESULT Replay();
    // Nothing to undo any more; the field array, text and flags stay.
    void Reset();
    // Becomes a copy of other's step (not of its window or flag binding).
    void CopyFrom(const CUndoRecord &other);

    platform::MessageTarget *m_pView = nullptr; // receives the restore and snapshot messages
    int32_t m_nType = UNDO_NONE;
    int32_t m_nRecord = 0;
    int32_t m_nField = 0;
    std::string m_strText;           // old text of a text step (empty when the cell had none)
    std::vector<int32_t> m_arrFields; // the selection when the step was recorded
    std::vector<RECT> m_pRects;       // type 4: one per entry of m_arrFields; else empty
    BOOL m_bSavedModified = FALSE;
    BOOL m_bSavedImageModified = FALSE;

private:
    void beginRecording(int32_t type);
    void saveModifiedFlags();

    ModifiedFlags m_flags;
};
