/*
 * Runs the attribute pages in a modal dialog on a single record that belongs to no list.
 * EditDefaults is the entry: it lets the pages write into a local copy and hands the values back
 * only after OK. The dialog also answers the pages' tab-out message and steers Tab between tab
 * bar, page and buttons.
 */
#include "shell/panel/field_defaults_dlg.h"

#include "platform/messages.h"
#include "platform/window_layer/modal_dialog.h"
#include "shell/panel/attr_tab_ctrl.h"
#include "widgets/controls/control_owner.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

CFieldDefaultsDlg::CFieldDefaultsDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("初期値の設定"));
    m_tab = new CAttrTabCtrl(1168, this);
    m_tab->CreatePages(FALSE);
    // Only after CreatePages, since the size is taken from the size hint at this moment and then
    // stays fixed.
    m_tab->setFixedSize(m_tab->sizeHint());
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QString::fromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    controls::SetControlId(ok, 1);
    controls::SetControlId(cancel, 2);
    // Enter inside a page enters a value; it does not close the dialog.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    m_btnOk = ok;
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tab);
    layout->addWidget(buttons);
}

// The tab control gets the record itself first, as no list could find it by number, and then a
// selection of that one record. Null gives an empty selection.
void CFieldDefaultsDlg::SetRecord(FieldAttrRec *rec) {
    m_pRecord = rec;
    m_tab->SetFixedRecord(rec);
    m_tab->SetSelection(rec ? AttrRecs{rec} : AttrRecs{});
}

// Only leaving the page by Tab needs an answer here. Other messages get 0, and nothing is passed
// on to a form or marks a document as modified.
LRESULT CFieldDefaultsDlg::OnMessage(UINT msg, WPARAM, LPARAM) {
    if (msg == UM_TABOUTOFPAGE) {
        m_btnOk->setFocus(Qt::TabFocusReason);
        return 1;
    }
    return 0;
}

bool CFieldDefaultsDlg::focusNextPrevChild(bool next) {
    QWidget *focus = QApplication::focusWidget();
    if (next && focus == m_tab->tabBar()) {
        m_tab->SendFocusFirst();
        return true;
    }
    if (!next && focus == m_btnOk) {
        m_tab->SendFocusLast();
        return true;
    }
    return QDialog::focusNextPrevChild(next);
}

// The caller's record stays untouched until OK. The copy's pointers are cleared because a page may
// delete what it finds there, as CFormulaPage does with pFormula, and that memory belongs to rec.
bool CFieldDefaultsDlg::EditDefaults(QWidget *parent, FieldAttrRec &rec) {
    // The copy owns nothing: the default record carries no buffers.
    FieldAttrRec copy = rec;
    copy.pszText = nullptr;
    copy.pReserved = nullptr;
    copy.pFormula = nullptr;
    CFieldDefaultsDlg dlg(parent);
    dlg.SetRecord(&copy);
    if (platform::RunModalDialog(dlg) != QDialog::Accepted)
        return false;
    // The assignment below replaces the whole struct, so the caller's own pointers go into the
    // copy first; otherwise rec would lose its buffers.
    copy.pszText = rec.pszText;
    copy.pReserved = rec.pReserved;
    copy.pFormula = rec.pFormula;
    rec = copy;
    return true;
}
