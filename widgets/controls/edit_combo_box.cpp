#include "widgets/controls/edit_combo_box.h"

#include "widgets/controls/control_owner.h"

CEditComboBox::CEditComboBox(int id, QWidget *parent) : QComboBox(parent) {
    controls::SetControlId(this, id);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's inline completion would turn a typed "1" into "10" before the
    // owner reads the text; a typed value stays as typed.
    setCompleter(nullptr);
    SubclassEdit();
}

void CEditComboBox::SubclassEdit() {
    m_edit = lineEdit();
}
