#pragma once
// An editable combo box whose inner edit is the combo's own member, so that
// key handling can tell the edit apart as belonging to the combo (the style
// and size boxes of the font page and the format toolbar).
#include <QComboBox>
#include <QLineEdit>

class CEditComboBox : public QComboBox {
  public:
    explicit CEditComboBox(int id, QWidget *parent = nullptr);

    // Takes over the combo's edit into m_edit; safe to call more than once.
    void SubclassEdit();
    // Whether w is this combo's edit.
    bool IsOwnEdit(const QWidget *w) const { return w && w == m_edit; }

    QLineEdit *m_edit = nullptr;
};
