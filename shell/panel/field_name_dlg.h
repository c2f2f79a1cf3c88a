#pragma once
// Renaming one field, and the name edit that keeps names usable as formula
// references: no "<" or ">" and no leading blank (which would read like the
// reference of an unnamed field, "< f3>"), at most 24 bytes of Shift-JIS.
#include "model/attr/field_attr_rec.h"

#include <QDialog>
#include <QLineEdit>
#include <QValidator>

class CFieldAttrList;

constexpr int kFieldNameMaxBytes = 24;

extern const char *const kMsgEnterFieldName;
extern const char *const kMsgFieldNameInUse;

// Judges the text as it would result, so typed, pasted and dropped text are
// filtered alike: "<" and ">" and leading blanks are taken out, and a text
// over the byte limit or with characters Shift-JIS cannot hold is refused.
class CFieldNameValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

class CFieldNameEdit : public QLineEdit {
  public:
    explicit CFieldNameEdit(int id, QWidget *parent = nullptr);
};

class CFieldNameDlg : public QDialog {
  public:
    explicit CFieldNameDlg(QWidget *parent = nullptr);

    // The record to rename and the list it belongs to, read while the
    // dialog runs.
    void SetTarget(FieldAttrRec *rec, const CFieldAttrList *list);
    void OnOK();

    CFieldNameEdit *m_edName = nullptr;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void Refuse(const char *message);

    FieldAttrRec *m_pRecord = nullptr;
    const CFieldAttrList *m_pList = nullptr;
};
