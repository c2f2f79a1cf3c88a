#include "widgets/controls/edit_combo_box.h"

#include "widgets/controls/control_owner.h"

CEditComboBox::CEditComboBox(int id, QWidget *parent) : QComboBox(parent) {
    controls::SetControlId(this, id);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    SubclassEdit();
}

void CEditComboBox::SubclassEdit() {
    m_edit = lineEdit();
}
