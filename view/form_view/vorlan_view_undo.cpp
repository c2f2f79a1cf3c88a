// Undo of the one recorded step: recording, the three snapshot files, the
// undo command that keeps the inverse (so a second undo redoes) and the
// restore handlers.
#include "view/form_view/vorlan_view.h"

#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "model/template/template_file.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/snapshot_files/snapshot_files.h"
#include "platform/temp_files.h"
#include "view/form_view/view_host.h"

#include <utility>

namespace {

// Sent with SendEditor before a restore touches the store, so text still being typed is dropped
// instead of being written over the restored value.
constexpr int FE_CANCEL = 1; // close the editor without committing

// An empty name stands for "no file", so calling this twice does no harm. The name is forgotten
// even when the removal fails, and that failure is not reported.
void RemoveAndClear(std::string &file) {
    if (!file.empty())
        platform::RemoveFile(file);
    file.clear();
}

// The three files count as one set: when one cannot be written, the others go too. All names end
// up empty, which OnUndoSnapshot takes as having no snapshot.
void SaveFailed(std::string &a, std::string &b, std::string &c) {
    platform::AfxMessageBox(QStringLiteral("Undo用のデータを保存できません"), MB_OK | MB_ICONEXCLAMATION);
    RemoveAndClear(a);
    RemoveAndClear(b);
    RemoveAndClear(c);
}

// Exchanges the contents and leaves both objects where they are, so pointers to m_attrList held
// elsewhere still point at the live list. A member added to CFieldAttrList that a snapshot must
// restore has to be swapped here as well.
void SwapLists(CFieldAttrList &a, CFieldAttrList &b) {
    std::swap(a.m_arrFields, b.m_arrFields);
    std::swap(a.m_arrOrder, b.m_arrOrder);
    std::swap(a.m_arrSavedOrder, b.m_arrSavedOrder);
    std::swap(a.m_nSplitGroup, b.m_nSplitGroup);
    std::swap(a.m_nOrderPos, b.m_nOrderPos);
}

} // namespace

// Looks in the same folder that WriteSnapshot writes to; the two must stay in step or files left
// by ended runs are not found.
int CVorlanView::RemoveStaleSnapshotFiles() { return platform::RemoveSnapshotsOfEndedRuns(platform::TempFolder()); }

LRESULT CVorlanView::OnUndoMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool &handled) {
    handled = true;
    switch (msg) {
    case UM_RECORDUNDO: return OnRecordUndo(int(wParam), int(lParam));
    case UM_SAVESNAPSHOT: return OnSaveSnapshot();
    case UM_UNDOTEXT: return OnUndoText();
    case UM_UNDORECTS: return OnUndoRects();
    case UM_UNDOSNAPSHOT: return OnUndoSnapshot();
    default: handled = false; return 0;
    }
}

// Has to run before the change it records, because the cell's present text is read here as the old
// value. For a snapshot it notes just the selection: the files come from OnSaveSnapshot, so that
// step needs both messages.
LRESULT CVorlanView::OnRecordUndo(int type, int field) {
    const std::vector<int32_t> selection(m_dwaSelection.begin(), m_dwaSelection.end());
    if (type == UNDO_TEXT)
        m_undo.SetTextAction(UNDO_TEXT, m_nCurRecord, field, m_records.GetCell(m_nCurRecord, field), selection);
    else if (type == UNDO_SNAPSHOT)
        m_undo.SetFieldsAction(UNDO_SNAPSHOT, selection);
    else
        m_undo.SetAction(type);
    return 0;
}

LRESULT CVorlanView::OnSaveSnapshot() {
    RemoveAndClear(m_strUndoDataFile);
    RemoveAndClear(m_strUndoTmplFile);
    RemoveAndClear(m_strUndoAttrFile);
    return WriteSnapshot(m_strUndoDataFile, m_strUndoTmplFile, m_strUndoAttrFile);
}

// Returns 1 with the names of the files written, or 0 with all three names empty. The names are
// the caller's, so an undo can write its inverse while the recorded snapshot still exists.
int CVorlanView::WriteSnapshot(std::string &dataFile, std::string &tmplFile, std::string &attrFile) {
    const std::string folder = platform::TempFolder();
    const std::string prefix = platform::OwnSnapshotPrefix();
    dataFile = platform::CreateTempFile(folder, prefix);
    tmplFile = platform::CreateTempFile(folder, prefix);
    attrFile = platform::CreateTempFile(folder, prefix);
    if (dataFile.empty() || tmplFile.empty() || attrFile.empty()) {
        SaveFailed(dataFile, tmplFile, attrFile);
        return 0;
    }
    if (m_tmpl.nFieldCount > 0) {
        // The steps run left to right and stop at the first failure: the reserved file must be
        // gone before the template is written under its name, and the attributes follow only a
        // good template.
        if (!platform::RemoveFile(tmplFile) || WriteTmplFile(m_tmpl, tmplFile) != TMPL_OK ||
            m_attrList.WriteFile(attrFile) != 1) {
            SaveFailed(dataFile, tmplFile, attrFile);
            return 0;
        }
    } else {
        // A form without fields has just a data file. OnUndoSnapshot reads the two empty names as
        // an empty template and list, not as damage.
        RemoveAndClear(tmplFile);
        RemoveAndClear(attrFile);
    }
    // The store's bytes, not SaveAs: saving would make the snapshot the
    // store's own data file.
    std::vector<uint8_t> image;
    if (m_records.GetFileImage(image) != 0 || !platform::WriteFileAtomic(dataFile, image)) {
        SaveFailed(dataFile, tmplFile, attrFile);
        return 0;
    }
    return 1;
}

void CVorlanView::OnEditUndo() {
    const int type = m_undo.GetType();
    if (type == UNDO_NONE)
        return;
    CViewHost *app = GetViewHost();
    CUndoRecord inverse;
    if (app)
        inverse.SetModifiedFlags(ModifiedFlags{&app->m_bModified, &app->m_bImageModified});
    std::string newData, newTmpl, newAttr;
    switch (type) {
    case UNDO_TEXT: {
        int32_t record = 0, field = 0;
        m_undo.GetCell(record, field);
        inverse.SetTextAction(UNDO_TEXT, record, field, m_records.GetCell(record, field), m_undo.m_arrFields);
        break;
    }
    case UNDO_RECTS: {
        std::vector<RECT> rects;
        for (int32_t n : m_undo.m_arrFields) {
            const CField *f = FindFieldByNumber(n, m_tmpl);
            rects.push_back(f ? f->rcField : RECT{});
        }
        inverse.SetRectsAction(UNDO_RECTS, m_undo.m_arrFields, std::move(rects));
        break;
    }
    case UNDO_SNAPSHOT:
        SendEditor(FE_CANCEL);
        // No window: the inverse's files are written here, into names the
        // command holds until the replay has succeeded.
        inverse.SetFieldsAction(UNDO_SNAPSHOT, std::vector<int32_t>(m_dwaSelection.begin(), m_dwaSelection.end()));
        inverse.m_nType = WriteSnapshot(newData, newTmpl, newAttr) ? UNDO_SNAPSHOT : UNDO_NONE;
        break;
    default: inverse.SetAction(type); break;
    }

    const int fieldsBefore = m_attrList.GetCount();
    const LRESULT restored = m_undo.Replay();
    if (type == UNDO_SNAPSHOT) {
        SyncFontToolbar();
        if (restored == 0) {
            // A damaged snapshot left the form as it was: nothing to redo
            // either, and the damaged files go.
            RemoveAndClear(newData);
            RemoveAndClear(newTmpl);
            RemoveAndClear(newAttr);
            RemoveAndClear(m_strUndoDataFile);
            RemoveAndClear(m_strUndoTmplFile);
            RemoveAndClear(m_strUndoAttrFile);
            m_undo.Reset();
            // The form is as it was: so is the editor on its field.
            if (m_nMode == MODE_INPUT && !m_dwaSelection.empty())
                SendEditor(FE_OPEN, LPARAM(m_dwaSelection.front()));
            return;
        }
        if (m_nMode == MODE_FIELD_CREATE && fieldsBefore == 0 && m_attrList.GetCount() > 0)
            SetMode(MODE_FIELD_CREATE, 1);
    }
    m_undo.CopyFrom(inverse);
    if (type == UNDO_SNAPSHOT) {
        RemoveAndClear(m_strUndoDataFile);
        RemoveAndClear(m_strUndoTmplFile);
        RemoveAndClear(m_strUndoAttrFile);
        m_strUndoDataFile = std::move(newData);
        m_strUndoTmplFile = std::move(newTmpl);
        m_strUndoAttrFile = std::move(newAttr);
    }
    inverse.Reset();
    if (m_nMode == MODE_INPUT && !m_dwaSelection.empty())
        SendEditor(FE_OPEN, LPARAM(m_dwaSelection.front()));
}

LRESULT CVorlanView::OnUndoText() {
    SetSelection({});
    int32_t record = 0, field = 0;
    std::string text;
    std::vector<int32_t> fields;
    m_undo.GetTextAction(record, field, text, fields);
    SendEditor(FE_CANCEL);
    // An empty recorded text deletes the cell, so a cell that had no value before the edit does
    // not come back as a stored empty one.
    if (!text.empty())
        m_records.SetCell(record, field, text);
    else
        m_records.DeleteCell(record, field);
    SetSelection(std::vector<DWORD>(fields.begin(), fields.end()));
    SyncFontToolbar();
    m_wndPictFrame.Redraw();
    return 1;
}

// rects[i] belongs to fields[i]. If the record holds no rectangles, only the selection is
// restored.
LRESULT CVorlanView::OnUndoRects() {
    SetSelection({});
    std::vector<int32_t> fields;
    if (const RECT *rects = m_undo.GetRects(fields))
        for (size_t i = 0; i < fields.size(); ++i)
            if (CField *f = FindFieldByNumber(fields[i], m_tmpl))
                f->rcField = rects[i];
    SetSelection(std::vector<DWORD>(fields.begin(), fields.end()));
    SyncFontToolbar();
    m_wndPictFrame.Redraw();
    return 1;
}

// Everything is read into temporaries first and takes the place of the form
// only when all of it was read: a damaged snapshot leaves the form as it was.
LRESULT CVorlanView::OnUndoSnapshot() {
    if (m_strUndoDataFile.empty()) {
        m_wndPictFrame.Redraw();
        return 0;
    }
    auto damaged = [this]() {
        platform::AfxMessageBox(QStringLiteral("Undo用データが壊れています"), MB_OK | MB_ICONEXCLAMATION);
        m_wndPictFrame.Redraw();
        return LRESULT(0);
    };
    // A data file that has gone (the temporary folder cleaned) would open
    // as an empty store: refused like a damaged one, the records stay.
    if (!platform::FileExists(m_strUndoDataFile))
        return damaged();
    CTmpl tmpl;
    InitTmpl(tmpl);
    CFieldAttrList list;
    struct TmplGuard {
        CTmpl &t;
        ~TmplGuard() { free_template(&t); }
    } guard{tmpl};
    if (!m_strUndoTmplFile.empty() && !m_strUndoAttrFile.empty()) {
        int16_t dpi = int16_t(g_wImageDpi);
        if (ReadTmplFileWithDpi(tmpl, m_strUndoTmplFile, dpi) != TMPL_OK || !list.ReadFile(m_strUndoAttrFile))
            return damaged();
    }
    {
        // The records are checked on a store of their own before the
        // view's store opens them.
        CRecordStore probe;
        if (probe.Open(m_strUndoDataFile) != 0)
            return damaged();
    }
    {
        // The snapshot's records belong to the open document, not to the
        // snapshot file.
        KeepStoreDocument same(m_records);
        if (m_records.Open(m_strUndoDataFile) != 0)
            return damaged();
    }

    std::swap(m_tmpl, tmpl); // the guard frees the old template
    SwapLists(m_attrList, list);
    SendToPane(UM_SETATTRLIST, platform::ToLParam(&m_attrList));
    m_nRecordCount = m_records.GetRecordCount();
    if (m_nCurRecord >= m_nRecordCount)
        m_nCurRecord = std::max(0, m_nRecordCount - 1);

    std::vector<DWORD> selection;
    for (int32_t n : m_undo.m_arrFields)
        if (FindFieldByNumber(n, m_tmpl))
            selection.push_back(DWORD(n));
    SetSelection({});
    SetSelection(std::move(selection));
    ShowFieldName(m_dwaSelection.size() == 1 ? int(m_dwaSelection.front()) : -1);
    SendAttrSelection();
    m_wndPictFrame.Redraw();
    return 1;
}
