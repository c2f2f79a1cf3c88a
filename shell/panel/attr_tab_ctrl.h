#pragma once
// The tab control that hosts the attribute pages: 配置, フォント, 出力形式
// and, in the panel, 画像 and 計算式の設定. It keeps the selection as field
// numbers and finds the records again through the form view's list on every
// change, so that a record that has gone is never written.
#include "platform/message_target.h"
#include "shell/panel/attr_page.h"

#include <QWidget>

#include <vector>

class CFieldAttrList;
class CFieldControlPage;
class CFontPage;
class CFormulaPage;
class CImageFigurePage;
class CLayoutPage;
class QTabBar;

constexpr int kAttrPageCount = 5;
constexpr int kAttrPageX = 5;
constexpr int kAttrPageY = 40;
constexpr int kAttrPageWidth = 355;

class CAttrTabCtrl : public QWidget, public platform::MessageTarget {
  public:
    CAttrTabCtrl(int id, QWidget *parent = nullptr);
    ~CAttrTabCtrl() override;

    // Five pages in full mode, the first three (without reset buttons)
    // otherwise. Once.
    void CreatePages(BOOL full);
    void ShowPage(int index);
    // Loads every page from the records (read during the call only) and
    // keeps their numbers.
    void SetSelection(const AttrRecs &sel);
    // The form's list changed: the formula page lists it, and fields that
    // are gone leave the selection.
    void SetAttrList(const CFieldAttrList *list);
    // The defaults dialog edits one record outside any list.
    void SetFixedRecord(FieldAttrRec *rec) { m_pFixedRecord = rec; }

    // The records of the selection that still exist.
    AttrRecs CurrentRecords() const;
    // Whether the last change wrote anything into a record.
    bool LastApplyWrote() const { return m_bLastApplyWrote; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnAttrChanged(WPARAM wParam, LPARAM lParam);
    // Focus to the current page's first or last control.
    void SendFocusFirst();
    void SendFocusLast();

    QTabBar *tabBar() const { return m_tabBar; }
    CAttrPage *page(int index) const { return index >= 0 && index < kAttrPageCount ? m_pPages[index] : nullptr; }

    CLayoutPage *m_pageLayout = nullptr;
    CFontPage *m_pageFont = nullptr;
    CFieldControlPage *m_pageControl = nullptr;
    CImageFigurePage *m_pageImage = nullptr;
    CFormulaPage *m_pageFormula = nullptr;
    CAttrPage *m_pPages[kAttrPageCount] = {};
    BOOL m_bFull = 1;
    int m_nCurPage = 0;

    struct SelectedField {
        int32_t nFieldNo;
        const FieldAttrRec *pRec; // identity only, never read through
    };
    std::vector<SelectedField> m_arrSelection;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    const CFieldAttrList *askList() const;
    platform::MessageTarget *parentTarget() const;

    QTabBar *m_tabBar = nullptr;
    FieldAttrRec *m_pFixedRecord = nullptr;
    bool m_bLastApplyWrote = false;
    QSize m_pageSize;
};
