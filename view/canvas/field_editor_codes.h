#pragma once
// The UM_FIELDEDITOR codes beside the ones the view names in view_modes.h
// (FE_COMMIT 0, FE_OPEN_FIELD 4, FE_OPEN_READONLY 5, FE_OPEN 6).
constexpr int FE_CANCEL = 1;         // close without committing
constexpr int FE_NEXT = 2;           // commit, then open the next input field
constexpr int FE_PREV = 3;           // commit, then open the previous input field
constexpr int FE_OPEN_IF_CLOSED = 6; // open unless an editor is open (FE_OPEN)
constexpr int FE_REOPEN = 7;         // as 6, without telling the view of a selection

// The editor's child id and object name.
constexpr int IDC_FIELD_EDITOR = 9996;
