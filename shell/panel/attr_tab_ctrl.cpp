/*
 * Holds the attribute pages under a tab bar and stands between them and its owner: a selection
 * goes down to every page, while a change comes up from one page, is applied through all of them
 * and is then reported on. Records are not owned here, so the selection is kept as pairs of number
 * and address, which CurrentRecords() checks again before OnAttrChanged() writes. CreatePages()
 * has to run before SetSelection(), which loads only the pages that exist and does not repeat the
 * load for later ones.
 */
#include "shell/panel/attr_tab_ctrl.h"

#include "model/attr/field_attr_list.h"
#include "model/attr/formula.h"
#include "platform/byte_io.h"
#include "platform/messages.h"
#include "shell/panel/field_control_page.h"
#include "shell/panel/font_page.h"
#include "shell/panel/formula_page.h"
#include "shell/panel/image_figure_page.h"
#include "shell/panel/layout_page.h"
#include "widgets/controls/control_owner.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include <algorithm>

namespace {

// A record's stored members and its formula as text, to tell whether an
// apply changed it.
std::vector<uint8_t> Snapshot(const FieldAttrRec &r) {
    platform::ByteWriter w;
    WriteFieldAttrRec(w, r);
    std::string formula;
    if (r.pFormula)
        r.pFormula->Format(formula);
    w.bytes(formula);
    return w.take();
}

} // namespace

CAttrTabCtrl::CAttrTabCtrl(int id, QWidget *parent) : QWidget(parent) {
    controls::SetControlId(this, id);
    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("tabs"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->move(0, 0);
    // Focus given to this control lands on the tab bar; CAttrPage::focusNextPrevChild() looks up
    // the same proxy for Shift+Tab.
    setFocusProxy(m_tabBar);
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) { ShowPage(index); });
}

CAttrTabCtrl::~CAttrTabCtrl() = default;

platform::MessageTarget *CAttrTabCtrl::parentTarget() const { return controls::FindOwnerTarget(this); }

void CAttrTabCtrl::CreatePages(BOOL full) {
    // The pages are made once; a second call does nothing, even with another value of full.
    if (m_pPages[0])
        return;
    m_bFull = full;
    const char *titles[] = {"配置", "フォント", "出力形式", "画像", "計算式の設定"};
    const int count = full ? 5 : 3;
    m_pageLayout = new CLayoutPage(this);
    m_pageFont = new CFontPage(this);
    m_pageControl = new CFieldControlPage(this);
    m_pPages[0] = m_pageLayout;
    m_pPages[1] = m_pageFont;
    m_pPages[2] = m_pageControl;
    // Without full the last two slots stay null, which is why the loops over m_pPages test each
    // pointer.
    if (full) {
        m_pageImage = new CImageFigurePage(this);
        m_pageFormula = new CFormulaPage(this);
        m_pageFormula->SetListSource([this] { return askList(); });
        m_pPages[3] = m_pageImage;
        m_pPages[4] = m_pageFormula;
    }
    const int ids[] = {131, 275, 276, 278, 279};
    QSize size(0, 0);
    for (int i = 0; i < count; ++i) {
        m_tabBar->addTab(Tr8(titles[i]));
        m_pPages[i]->setObjectName(controls::ControlName(ids[i]));
        // Set before OnCreatePage(), which depends on it for the reset buttons. The size hint is
        // taken after that call so that it counts the controls made there.
        m_pPages[i]->m_bInPanel = full;
        m_pPages[i]->OnCreatePage();
        size = size.expandedTo(m_pPages[i]->sizeHint());
    }
    m_tabBar->resize(m_tabBar->sizeHint());
    // One page size for all, as wide as the panel leaves room for.
    m_pageSize = QSize(kAttrPageWidth, size.height());
    for (int i = 0; i < count; ++i) {
        m_pPages[i]->setGeometry(QRect(QPoint(kAttrPageX, kAttrPageY), m_pageSize));
        m_pPages[i]->setVisible(i == 0);
    }
    m_nCurPage = 0;
    m_tabBar->setCurrentIndex(0);
    updateGeometry();
}

QSize CAttrTabCtrl::sizeHint() const {
    return QSize(kAttrPageX * 2 + m_pageSize.width(), kAttrPageY + m_pageSize.height() + kAttrPageX);
}

void CAttrTabCtrl::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts one pixel above the bar's lower edge so that the two overlap. With a bar 24
    // high in a control 300 high it starts at 23, is 277 high and ends at 300.
    frame.rect = QRect(0, m_tabBar->height() - 1, width(), height() - m_tabBar->height() + 1);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

void CAttrTabCtrl::ShowPage(int index) {
    if (index == m_nCurPage || !page(index))
        return;
    if (CAttrPage *current = page(m_nCurPage))
        current->hide();
    page(index)->show();
    // Set before the tab bar is moved: setCurrentIndex() fires currentChanged, which calls
    // ShowPage() again, and that call must find the index already current and return.
    m_nCurPage = index;
    if (m_tabBar->currentIndex() != index)
        m_tabBar->setCurrentIndex(index);
}

const CFieldAttrList *CAttrTabCtrl::askList() const {
    return platform::FromLParam<CFieldAttrList>(platform::SendMessage(parentTarget(), UM_GETATTRLIST));
}

void CAttrTabCtrl::SetSelection(const AttrRecs &sel) {
    m_arrSelection.clear();
    for (const FieldAttrRec *r : sel)
        m_arrSelection.push_back({r->nFieldNo, r});
    for (CAttrPage *p : m_pPages)
        if (p)
            p->LoadFromSelection(sel);
}

void CAttrTabCtrl::SetAttrList(const CFieldAttrList *list) {
    // Drops fields that are gone from the list or now stand there as a record at another address.
    // A null list leaves the selection as it is.
    if (list)
        std::erase_if(m_arrSelection, [list](const SelectedField &s) { return list->FindField(s.nFieldNo) != s.pRec; });
    if (m_pageFormula)
        m_pageFormula->SetFieldList(list);
}

// Without a list only m_pFixedRecord is accepted. Selected records that no longer match are left
// out silently, so the result can be shorter than the selection or empty.
AttrRecs CAttrTabCtrl::CurrentRecords() const {
    AttrRecs recs;
    const CFieldAttrList *list = askList();
    for (const SelectedField &s : m_arrSelection) {
        // The record must still stand in the list under its number; the
        // kept address is compared, never followed.
        FieldAttrRec *rec = nullptr;
        if (list)
            rec = list->FindField(s.nFieldNo);
        else if (m_pFixedRecord && s.pRec == m_pFixedRecord)
            rec = m_pFixedRecord;
        if (rec && rec == s.pRec)
            recs.push_back(rec);
    }
    return recs;
}

// Every page is asked to apply, which is harmless for the others since a page writes only the
// members touched on it. Snapshots from before and after tell whether a record really changed, as
// a touched member may be written with the value it already had.
LRESULT CAttrTabCtrl::OnAttrChanged(WPARAM wParam, LPARAM lParam) {
    const AttrRecs recs = CurrentRecords();
    std::vector<std::vector<uint8_t>> before;
    for (const FieldAttrRec *r : recs)
        before.push_back(Snapshot(*r));
    for (CAttrPage *p : m_pPages)
        if (p)
            p->ApplyToSelection(recs);
    m_bLastApplyWrote = false;
    for (size_t i = 0; i < recs.size(); ++i)
        m_bLastApplyWrote = m_bLastApplyWrote || Snapshot(*recs[i]) != before[i];
    // Sent even when nothing was written; m_bLastApplyWrote is set by then, so the owner can read
    // it while it handles the message.
    return platform::SendMessage(parentTarget(), UM_ATTRCHANGED, wParam, lParam);
}

void CAttrTabCtrl::SendFocusFirst() { platform::SendMessage(page(m_nCurPage), UM_FOCUSFIRSTCTRL); }
void CAttrTabCtrl::SendFocusLast() { platform::SendMessage(page(m_nCurPage), UM_FOCUSLASTCTRL); }

LRESULT CAttrTabCtrl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_ATTRCHANGED:
        return OnAttrChanged(wParam, lParam);
    case UM_RESETATTRGROUP:
    case UM_CHECKFORMULAREF:
    case UM_GETATTRLIST:
    case UM_TABOUTOFPAGE:
        // Passed on unchanged, and the owner's answer goes back to the page as the result.
        return platform::SendMessage(parentTarget(), msg, wParam, lParam);
    case UM_FOCUSFIRSTCTRL:
        SendFocusFirst();
        return 1;
    case UM_FOCUSLASTCTRL:
        SendFocusLast();
        return 1;
    default:
        return 0;
    }
}
