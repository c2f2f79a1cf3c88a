#pragma once
// "取り込み開始フィールドの選択": the input fields in input order; the chosen
// line's text after the tab becomes the start field.
#include "model/attr/field_attr_list.h"

#include <QDialog>

#include <string>

class QListWidget;
class QPushButton;

class CStartFieldDlg : public QDialog {
public:
    CStartFieldDlg(const CFieldAttrList &list, QWidget *parent = nullptr);
    // IDOK after 選択, IDCANCEL otherwise.
    int DoModal();

    QListWidget *m_listBox = nullptr;
    QPushButton *m_btnSelect = nullptr;
    std::string m_strSelected; // Shift-JIS

private:
    const CFieldAttrList &m_list;
};
