#pragma once
// The dialog 初期値の設定: the record new fields start from, edited with the
// first three attribute pages. Every change is in the record at once; the
// caller keeps it or not by the dialog's answer.
#include "platform/message_target.h"
#include "model/attr/field_attr_rec.h"

#include <QDialog>

class CAttrTabCtrl;

class CFieldDefaultsDlg : public QDialog, public platform::MessageTarget {
  public:
    explicit CFieldDefaultsDlg(QWidget *parent = nullptr);

    // Before the dialog runs; the record is edited in place.
    void SetRecord(FieldAttrRec *rec);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Edits a copy of rec and copies it back after OK; true then.
    static bool EditDefaults(QWidget *parent, FieldAttrRec &rec);

    CAttrTabCtrl *m_tab = nullptr;

  protected:
    bool focusNextPrevChild(bool next) override;

  private:
    FieldAttrRec *m_pRecord = nullptr;
    QWidget *m_btnOk = nullptr;
};
