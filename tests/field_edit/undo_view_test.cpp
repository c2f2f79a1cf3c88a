// The view's delete, copy and paste of fields and its undo: the question
// before deleting data, deleting all fields, all-or-nothing removal, the
// snapshot undo and redo, damaged snapshots, stale snapshot files and the
// system clipboard.
#include "field_edit_fixture.h"

#include "platform/snapshot_files/snapshot_files.h"
#include "platform/temp_files.h"
#include "view/commands/command_ids.h"

#include <QClipboard>
#include <QMimeData>

#include <cstdlib>
#include <fstream>

namespace {

// Compared character for character, line break included, so a change to the wording of the
// question has to be made here as well.
const QString kAskDelete =
    QStringLiteral("削除するフィールドにデータが入力してあるレコードがあります\r\n削除を実行しますか？");

TEST_F(FieldEditTest, DeleteAsksOnceOnlyWhenDataExist) {
    struct Case {
        bool data;
        int answer;
        int fieldsLeft;
    } cases[] = {{false, IDCANCEL, 1}, {true, IDCANCEL, 2}, {true, IDOK, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // The passes share one form, and a deletion in an earlier one leaves a single field. This
        // fills it up to two again, each new field 60 pixels below the last.
        while (view->m_tmpl.nFieldCount < 2)
            AddField({100, 100 + 60 * view->m_tmpl.nFieldCount, 150, 140 + 60 * view->m_tmpl.nFieldCount});
        view->m_records.AppendRecord();
        view->m_nRecordCount = view->m_records.GetRecordCount();
        if (c.data) {
            view->m_records.SetCell(1, 2, "x");
            // Two records hold data for the field, and there must still be only one question, not
            // one for each record.
            view->m_records.SetCell(0, 2, "y");
        }
        boxes.clear();
        // An answer is queued only when a question is expected. An unused one could otherwise stay
        // behind and answer the question of a later pass.
        if (c.data)
            boxes.answer(c.answer);
        Select({2});
        view->OnEditClear();
        EXPECT_EQ(boxes.texts(), c.data ? std::vector<QString>{kAskDelete} : std::vector<QString>{});
        EXPECT_EQ(view->m_tmpl.nFieldCount, c.fieldsLeft);
        EXPECT_EQ(view->m_attrList.GetCount(), c.fieldsLeft);
    }
}

TEST_F(FieldEditTest, DeletingAllFieldsLeavesOneRecordAndUndoBringsThemBack) {
    const int a = AddField({100, 100, 150, 150});
    const int b = AddField({200, 100, 250, 150});
    view->m_records.AppendRecord();
    view->m_records.SetCell(0, a, "alpha");
    view->m_records.SetCell(1, b, "beta");
    view->m_nRecordCount = 2;
    boxes.answer(IDOK);
    Select({DWORD(a), DWORD(b)});
    // Cleared so that the last entry read below comes from the deletion and not from the selection
    // made above.
    frame->selections.clear();
    view->OnEditClear();
    EXPECT_EQ(view->m_tmpl.nFieldCount, 0);
    // There were two records. Without fields they hold nothing, but the form is left with one
    // empty record, not none.
    EXPECT_EQ(view->m_nRecordCount, 1);
    EXPECT_EQ(view->m_records.GetRecordCount(), 1);
    // The panel never keeps a pointer into the removed records.
    ASSERT_FALSE(frame->selections.empty());
    EXPECT_TRUE(frame->selections.back().empty());
    ASSERT_EQ(view->m_undo.GetType(), UNDO_SNAPSHOT);

    // One undo has to bring back the fields, both records and the cells in them, although the
    // deletion went through all three.
    view->OnEditUndo();
    EXPECT_EQ(view->m_tmpl.nFieldCount, 2);
    EXPECT_EQ(view->m_attrList.GetCount(), 2);
    EXPECT_EQ(view->m_nRecordCount, 2);
    EXPECT_EQ(view->m_records.GetCell(0, a).value_or(""), "alpha");
    EXPECT_EQ(view->m_records.GetCell(1, b).value_or(""), "beta");
    EXPECT_TRUE(SameRect(RectOf(b), RECT{200, 100, 250, 150}));

    // The second undo takes the step again.
    view->OnEditUndo();
    EXPECT_EQ(view->m_tmpl.nFieldCount, 0);
    // The entry turns round with each use: deleted, restored, deleted, and now restored again.
    view->OnEditUndo();
    EXPECT_EQ(view->m_tmpl.nFieldCount, 2);
}

TEST_F(FieldEditTest, RemovalChecksEverySelectedFieldFirst) {
    AddField({100, 100, 150, 150});
    AddField({200, 100, 250, 150});
    view->m_records.SetCell(0, 2, "kept");
    view->m_dwaSelection = {1, 7}; // 7 does not exist
    // Field 1 exists and could have gone, but 7 makes the whole call return 0. The check runs over
    // the full selection before the first removal, as a stop halfway would leave the fields
    // renumbered and the selection pointing at the wrong ones.
    EXPECT_EQ(view->RemoveSelectedFields(TRUE), 0);
    EXPECT_EQ(view->m_tmpl.nFieldCount, 2);
    EXPECT_EQ(view->m_attrList.GetCount(), 2);
    EXPECT_EQ(view->m_records.GetCell(0, 2).value_or(""), "kept");

    view->m_dwaSelection = {1};
    EXPECT_EQ(view->RemoveSelectedFields(TRUE), 1);
    // The higher field moved down, its value with it.
    EXPECT_EQ(view->m_tmpl.nFieldCount, 1);
    // The old field 2 is now field 1: its rectangle, attributes and cells are all found under the
    // new number.
    EXPECT_TRUE(SameRect(RectOf(1), RECT{200, 100, 250, 150}));
    EXPECT_EQ(view->m_records.GetCell(0, 1).value_or(""), "kept");
}

// A snapshot that cannot be read back, damaged or gone with the temporary
// folder, changes nothing: fields, records, the modified flag (so closing
// still asks) and the editor on its field.
TEST_F(FieldEditTest, ADamagedOrMissingSnapshotLeavesTheFormAsItWas) {
    struct Case {
        const char *what;
        void (*damage)(CVorlanView &);
    } cases[] = {
        {"attribute file damaged",
         [](CVorlanView &v) { std::ofstream(v.m_strUndoAttrFile, std::ios::binary | std::ios::trunc) << "garbage"; }},
        {"data file gone", [](CVorlanView &v) { std::remove(v.m_strUndoDataFile.c_str()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous pass leaves three fields and its records behind, so template, attributes
        // and records are all built anew before the next kind of damage.
        ClearTmpl(view->m_tmpl);
        view->m_attrList.RemoveAll();
        const int a = AddField({100, 100, 150, 150});
        AddField({200, 100, 250, 150});
        view->m_records.Open();
        for (int r = 0; r < 3; ++r) {
            view->m_records.AppendRecord();
            view->m_records.SetCell(r, a, "value " + std::to_string(r));
        }
        view->m_nRecordCount = 3;
        app->m_bModified = 0;
        Select({DWORD(a)});
        // Takes the snapshot by hand, as an editing command would before its change. The two
        // asserts that follow make sure there are files to damage; without them the test could
        // pass with nothing stored.
        view->m_undo.SetFieldsAction(UNDO_SNAPSHOT, {a});
        ASSERT_FALSE(view->m_strUndoDataFile.empty());
        ASSERT_FALSE(view->m_strUndoAttrFile.empty());
        c.damage(*view);
        // Added after the snapshot, which holds two fields. Had the undo restored even a part, the
        // count would fall from 3 back to 2.
        AddField({300, 100, 350, 150});
        app->m_bModified = 1;
        boxes.clear();
        view->OnEditUndo();
        EXPECT_EQ(boxes.texts(), std::vector<QString>{QStringLiteral("Undo用データが壊れています")});
        EXPECT_EQ(view->m_tmpl.nFieldCount, 3);
        EXPECT_EQ(view->m_attrList.GetCount(), 3);
        EXPECT_TRUE(SameRect(RectOf(3), RECT{300, 100, 350, 150}));
        EXPECT_EQ(view->m_nRecordCount, 3);
        EXPECT_EQ(view->m_records.GetRecordCount(), 3);
        EXPECT_EQ(view->m_records.GetCell(2, a).value_or(""), "value 2");
        EXPECT_TRUE(app->m_bModified);
        // The unusable entry is dropped, so a further undo does not run into the same files again.
        EXPECT_EQ(view->m_undo.GetType(), UNDO_NONE);
    }
}

TEST_F(FieldEditTest, SnapshotFilesOfEndedRunsAreRemovedAndOurOwnKept) {
    testsupport::TempDir tmp;
    // A process number no process has: above the kernel's limit.
    const std::string dead = tmp.file("vlfu2147483640-abc.tmp");
    const std::string mine = tmp.file(platform::OwnSnapshotPrefix() + "abc.tmp");
    const std::string other = tmp.file("vlfABCDEF.tmp"); // the record store's working copy
    for (const std::string &f : {dead, mine, other})
        std::ofstream(f) << "x";
    // One file goes: the one whose name carries the number of a process that is no longer running.
    // Our own files may still back an undo entry, and the last one lacks the snapshot prefix, so
    // it is not considered.
    EXPECT_EQ(platform::RemoveSnapshotsOfEndedRuns(tmp.path()), 1);
    EXPECT_FALSE(platform::FileExists(dead));
    EXPECT_TRUE(platform::FileExists(mine));
    EXPECT_TRUE(platform::FileExists(other));
}

TEST_F(FieldEditTest, CopyingFieldsKeepsTheUsersTextAndNewerTextWinsThePaste) {
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("user text"));
    const int a = AddField({100, 100, 150, 150});
    Select({DWORD(a)});
    view->OnEditCopy();
    ASSERT_TRUE(view->m_fieldClip.m_bHasContent);
    EXPECT_EQ(clipboard->text(), QStringLiteral("user text"));
    // The copy adds its own format as a mark beside the text that was there. While the mark is on
    // the clipboard, the copied fields are the newest content; any program that sets new content
    // removes it.
    EXPECT_TRUE(clipboard->mimeData()->hasFormat(QString::fromLatin1(CVorlanView::FieldsMimeType())));

    // A menu's state pass reads and changes nothing.
    (void)view->UpdateState(ViewStateRule::EditPaste);
    EXPECT_TRUE(view->m_fieldClip.m_bHasContent);

    // Our own mark is the newest content: the fields are pasted.
    view->OnEditPaste();
    // The pasted field gets the next number, 2, and becomes the selection in place of its
    // original.
    EXPECT_EQ(view->m_tmpl.nFieldCount, 2);
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{2});
    EXPECT_EQ(view->m_undo.GetType(), UNDO_SNAPSHOT);

    // Text copied afterwards beats the copied fields and empties their clipboard.
    clipboard->setText(QStringLiteral("newer"));
    view->OnEditPaste();
    // The second paste adds no field: the new text replaced the mark, so the count stays at 2 and
    // the held fields are given up.
    EXPECT_EQ(view->m_tmpl.nFieldCount, 2);
    EXPECT_FALSE(view->m_fieldClip.m_bHasContent);
}

TEST_F(FieldEditTest, GrowAndShrinkKeepInsideTheImageAndUndoTogether) {
    const int edge = AddField({700, 100, 800, 150});
    Select({DWORD(edge)});
    view->OnFieldResize(ID_FIELD_ENLARGE);
    // Growing adds 2 pixels on each side and 1 at top and bottom. The right edge would reach 802
    // and is held at 800, while the left still moves to 698.
    EXPECT_TRUE(SameRect(RectOf(edge), RECT{698, 99, 800, 151}));
    view->OnFieldResize(ID_FIELD_SHRINK);
    // Shrinking starts from the rectangle held at the image edge and takes 1 pixel off each side,
    // so it does not lead back to 700..800.
    EXPECT_TRUE(SameRect(RectOf(edge), RECT{699, 100, 799, 150}));
    view->OnEditUndo();
    // A single undo takes back the shrink on all four sides and stops there, at the grown
    // rectangle.
    EXPECT_TRUE(SameRect(RectOf(edge), RECT{698, 99, 800, 151}));
}

} // namespace
