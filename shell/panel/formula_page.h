#pragma once
// The page 計算式の設定: builds a field's formula with a keypad, a number
// entry and the form's field list, and sets the decimals shown. It keeps the
// formula in its internal text and shows it with field names.
#include "shell/panel/attr_page.h"

#include <functional>
#include <string>
#include <vector>

class CDecimalEdit;
class CFieldAttrList;
class QListWidget;
class QPlainTextEdit;

constexpr int kFormulaText = 0x01;
constexpr int kFormulaDecimals = 0x02;

extern const char *const kMsgSameField;
extern const char *const kMsgFieldRefersHere;
extern const char *const kMsgFormulaIncomplete;
extern const char *const kMsgFormulaUnknownField;

class CFormulaPage : public CAttrPage {
  public:
    explicit CFormulaPage(QWidget *parent = nullptr);

    void LoadFromSelection(const AttrRecs &sel) override;
    void ApplyToSelection(const AttrRecs &sel) override;
    QWidget *FirstControl() const override;
    QWidget *LastControl() const override;

    // Lists the fields of the list in input order (read during the call).
    void SetFieldList(const CFieldAttrList *list);
    // Where the page finds the form's list when it needs one (the tab
    // control asks the view each time).
    void SetListSource(std::function<const CFieldAttrList *()> source) { m_listSource = std::move(source); }

    // The keypad; each returns whether it notified.
    void OnOperator(char op);
    void OnOpenParen();
    void OnCloseParen();
    void OnEnterNumber();
    void OnClear();
    void OnBack();
    void OnFieldDblClk();

    CDecimalEdit *m_edNumber = nullptr;
    QListWidget *m_lbFields = nullptr;
    QPlainTextEdit *m_edFormula = nullptr;
    QComboBox *m_cbDecimals = nullptr;
    std::string m_strFormula; // internal text: references as "<" number ">"
    int m_nDecimals = -1;
    std::vector<int32_t> m_dwaEditFields;

  protected:
    void hideEvent(QHideEvent *event) override;

  private:
    void showFormula();
    // Shows the incomplete-formula message when the formula last written is
    // not whole; called when the user leaves it (another selection or tab).
    void WarnIfLeftIncomplete();
    char last() const { return m_strFormula.empty() ? '\0' : m_strFormula.back(); }
    // Marks the formula and has every page apply; only such an apply writes
    // the formula, so another page never writes a half-typed one.
    void notifyFormula();
    const CFieldAttrList *list() const { return m_listSource ? m_listSource() : nullptr; }

    std::function<const CFieldAttrList *()> m_listSource;
    bool m_bFormulaPending = false;
    bool m_bIncompleteWritten = false;
};
