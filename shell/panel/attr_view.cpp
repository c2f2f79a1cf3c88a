/*
 * Lays out the attribute panel and stands between the form view and the attribute pages.
 * Selection, name and list messages come in through OnMessage and are handed to the tab control or
 * the name box; change notices and requests from the pages go out through relay to the parent
 * target. The panel keeps the number and address of the last single selection, which OnRename
 * checks against the current list before a record is edited. The pages exist only after
 * OnInitialUpdate has run.
 */
#include "shell/panel/attr_view.h"

#include "model/attr/field_attr_list.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "platform/window_layer/modal_dialog.h"
#include "shell/app/vorlan_app.h"
#include "shell/panel/field_name_dlg.h"
#include "widgets/controls/control_owner.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>

#include <cstring>

CvlAttrView::CvlAttrView(QWidget *parent) : QWidget(parent) {
    setObjectName(controls::ControlName(155));
    m_lblName = new QLabel(Tr8("フィールド名："), this);
    controls::SetControlId(m_lblName, 1005);
    m_edName = new QLineEdit(this);
    controls::SetControlId(m_edName, 1002);
    m_edName->setReadOnly(true);
    // The name can be clicked, for instance to copy it, but stays out of the Tab ring that
    // focusNextPrevChild builds.
    m_edName->setFocusPolicy(Qt::ClickFocus);
    m_btnRename = new QPushButton(Tr8("名称変更"), this);
    controls::SetControlId(m_btnRename, 1004);
    m_btnRename->setAutoDefault(false);
    m_tab = new CAttrTabCtrl(1001, this);
    connect(m_btnRename, &QAbstractButton::clicked, this, [this] { OnRename(); });
    // No minimum stands in the way of a width of 0, the state that resizeEvent records as a hidden
    // panel.
    setMinimumSize(0, 0);
    layoutChildren();
}

CvlAttrView::~CvlAttrView() = default;

void CvlAttrView::OnInitialUpdate() {
    if (m_bInitialised)
        return;
    // Set before the work starts, so that a second call, even one made from inside CreatePages,
    // returns at once.
    m_bInitialised = true;
    m_tab->CreatePages(TRUE);
    layoutChildren();
    if (m_readyNotifier)
        m_readyNotifier(kAttrPanelReadyBit);
}

platform::MessageTarget *CvlAttrView::parentTarget() const {
    return m_pParentTarget ? m_pParentTarget : controls::FindOwnerTarget(this);
}

LRESULT CvlAttrView::relay(UINT msg, WPARAM wParam, LPARAM lParam) {
    return platform::SendMessage(parentTarget(), msg, wParam, lParam);
}

// Fixed positions, with lower limits for a narrow pane. At width 375 the button starts at 275 and
// the name box is 275 - 6 - 92 = 177 wide; at width 0 the button stays at 8 and the box at 40. The
// tab control never gets less than its size hint and is clipped instead.
void CvlAttrView::layoutChildren() {
    const int w = width();
    m_lblName->setGeometry(8, 10, 84, 22);
    m_btnRename->setGeometry(std::max(8, w - 8 - 92), 8, 92, 26);
    m_edName->setGeometry(92, 9, std::max(40, m_btnRename->x() - 6 - 92), 24);
    const QSize tabSize = m_tab->sizeHint();
    m_tab->setGeometry(5, 40, std::max(tabSize.width(), w - 10), std::max(tabSize.height(), height() - 45));
}

void CvlAttrView::resizeEvent(QResizeEvent *event) {
    // The splitter hides the pane by giving it no width: that is the
    // setting's "panel hidden".
    if (CVorlanApp *app = AfxGetApp())
        app->m_env.bAttrPanel = event->size().width() != 0 ? 1 : 0;
    QWidget::resizeEvent(event);
    layoutChildren();
}

// Closes the Tab ring by hand: rename button, tab bar, first to last control of the page, and back
// to the button through UM_TABOUTOFPAGE. Shift+Tab runs from the button to the page's last control
// and from the tab bar to the button.
bool CvlAttrView::focusNextPrevChild(bool next) {
    QWidget *focus = QApplication::focusWidget();
    if (!next && focus == m_btnRename) {
        m_tab->SendFocusLast();
        return true;
    }
    if (next && focus == m_tab->tabBar()) {
        m_tab->SendFocusFirst();
        return true;
    }
    if (next && focus == m_btnRename) {
        m_tab->tabBar()->setFocus(Qt::TabFocusReason);
        return true;
    }
    // A disabled button cannot take the focus, so without a single selection the step back is left
    // to Qt.
    if (!next && focus == m_tab->tabBar() && m_btnRename->isEnabled()) {
        m_btnRename->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void CvlAttrView::showName(std::string name) {
    m_strName = std::move(name);
    m_edName->setText(platform::SjisToQString(m_strName));
}

LRESULT CvlAttrView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_SETATTRSELECTION: {
        static const AttrRecs kNone;
        const auto *sel = platform::FromLParam<AttrRecs>(lParam);
        // A null pointer counts as an empty selection. The static vector outlives the call, so the
        // reference stays valid without a copy.
        const AttrRecs &recs = sel ? *sel : kNone;
        m_btnRename->setEnabled(recs.size() == 1);
        // With no field or several, the old number and address remain; the disabled button is what
        // keeps OnRename from using them.
        if (recs.size() == 1) {
            m_nRenameField = recs.front()->nFieldNo;
            m_pRenameRec = recs.front();
        }
        m_tab->SetSelection(recs);
        return 0;
    }
    case UM_SETFIELDNAME: {
        const char *name = platform::FromLParam<const char>(lParam);
        showName(name ? name : "");
        return 0;
    }
    case UM_SETATTRLIST:
        m_tab->SetAttrList(platform::FromLParam<const CFieldAttrList>(lParam));
        return 0;
    case UM_ATTRCHANGED:
        // The pages have written into the records by now; a change that
        // wrote nothing (no selection, the same value again) changes no
        // document.
        if (m_tab->LastApplyWrote())
            if (CVorlanApp *app = AfxGetApp())
                app->m_bModified = 1;
        return relay(msg, wParam, lParam);
    // The answer has to travel back to the page unchanged: CFormulaPage, for one, takes a 0 for
    // UM_CHECKFORMULAREF as a refusal.
    case UM_RESETATTRGROUP:
    case UM_CHECKFORMULAREF:
    case UM_GETATTRLIST:
    case UM_RESETTOOLS:
        return relay(msg, wParam, lParam);
    case UM_TABOUTOFPAGE:
        m_btnRename->setFocus(Qt::TabFocusReason);
        return 1;
    default:
        return 0;
    }
}

void CvlAttrView::OnRename() {
    auto *list = platform::FromLParam<CFieldAttrList>(relay(UM_GETATTRLIST, 0, 0));
    // The field is looked up again: it may have gone since it was selected.
    FieldAttrRec *rec = list && m_nRenameField >= 0 ? list->FindField(m_nRenameField) : nullptr;
    // The stored address is compared, not read. A different record that now carries the same
    // number fails the test and is left alone.
    if (rec && rec == m_pRenameRec && m_btnRename->isEnabled()) {
        // Copied before the dialog runs, because the dialog writes straight into the record.
        const std::string oldName(rec->szName, strnlen(rec->szName, kFieldNameSize));
        const WORD oldFlags = rec->wNameFlags;
        CFieldNameDlg dlg(this);
        dlg.SetTarget(rec, list);
        if (platform::RunModalDialog(dlg) == QDialog::Accepted) {
            // An unnamed field shows its place in the order, counted from 1: order index 2 gives "
            // f3".
            if (rec->wNameFlags & ATTR_NAME_SET)
                showName(std::string(rec->szName, strnlen(rec->szName, kFieldNameSize)));
            else
                showName(" f" + std::to_string(list->GetOrderIndex(rec->nFieldNo) + 1));
            // The formula page lists fields by name, so it needs the list again after a rename.
            m_tab->SetAttrList(list);
            if (oldName != rec->szName || oldFlags != rec->wNameFlags) {
                // A new name is a change of the form like any attribute.
                if (CVorlanApp *app = AfxGetApp())
                    app->m_bModified = 1;
                // Sent directly to the parent, not through OnMessage, whose test of LastApplyWrote
                // speaks of page edits and knows nothing of a rename. That is why the modified
                // flag is set here as well.
                relay(UM_ATTRCHANGED, 0, 1004);
            }
        }
    }
    // Reached on every path, also after a cancelled dialog or when the field was not found.
    relay(UM_RESETTOOLS, 0, 0);
}
