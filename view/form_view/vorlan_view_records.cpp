// Records, field alignment and sizes, the attribute clipboard, clearing
// texts, and find and replace.
#include "view/form_view/vorlan_view.h"

void CVorlanView::OnRecordNew() {}
void CVorlanView::OnRecordDuplicate() {}
void CVorlanView::OnRecordDelete() {}
void CVorlanView::OnRecordDeleteAll() {}
void CVorlanView::OnRecordFirst() {}
void CVorlanView::OnRecordPrev() {}
void CVorlanView::OnRecordNext() {}
void CVorlanView::OnRecordLast() {}
void CVorlanView::OnFieldAlign(UINT) {}
void CVorlanView::OnFieldSameSize(UINT) {}
void CVorlanView::OnCopyAttr() {}
void CVorlanView::OnPasteAttr() {}
void CVorlanView::OnClearText() {}
LRESULT CVorlanView::OnFindNext(WPARAM, LPARAM) { return 0; }
LRESULT CVorlanView::OnReplace(LPARAM) { return 0; }
LRESULT CVorlanView::OnReplaceAll(LPARAM) { return 0; }
