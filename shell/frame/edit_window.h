#pragma once
// The program's edit windows (line and text edits, the in-place field editor)
// as the frame's clipboard and undo commands see them.
class QWidget;

// The edit behind a widget (itself, or the line edit of an editable combo
// box), or null when it is none.
QWidget *AsEditWindow(QWidget *w);
bool IsEditWritable(QWidget *edit);
bool EditHasSelection(QWidget *edit);
bool EditCanUndo(QWidget *edit);
void EditCopy(QWidget *edit);
void EditCut(QWidget *edit);
void EditPaste(QWidget *edit);
void EditClear(QWidget *edit);
void EditUndo(QWidget *edit);
void EditSelectAll(QWidget *edit);
