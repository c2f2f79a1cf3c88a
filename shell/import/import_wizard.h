#pragma once
// "インポート設定": the three-page wizard that chooses how an import file is
// cut into values (method, delimiter, header line, qualifier, with a live
// preview) and where the values start. The settings change only on 完了.
#include "model/attr/field_attr_list.h"
#include "platform/win_types.h"
#include "view/form_view/import_settings.h"

#include <QDialog>
#include <QWidget>

#include <vector>

class CGridListCtrl;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Page 1: the import method.
class CImportMethodPage : public QWidget {
public:
    CImportMethodPage(CImportSettings &settings, QWidget *parent);
    void Store() const;

    QButtonGroup *m_grpMethod = nullptr; // 0 whole text, 1 one line per record
    CImportSettings &m_settings;
};

// Page 2: delimiter, header line and qualifier, with the preview.
class CImportDelimiterPage : public QWidget {
public:
    CImportDelimiterPage(CImportSettings &settings, QWidget *parent);
    void Store() const;
    // Refills the preview from the file with the page's current choices.
    void FillPreview();

    QButtonGroup *m_grpDelimiter = nullptr; // 0 tab, 1 comma, 2 space
    QCheckBox *m_chkFirstLine = nullptr;
    QComboBox *m_cbQualifier = nullptr; // 0 none, 1 double quote
    CGridListCtrl *m_list = nullptr;
    CImportSettings &m_settings;
};

// Page 3: the start field.
class CImportStartPage : public QWidget {
public:
    // selectionField: the first input field of the view's selection, -1 none.
    CImportStartPage(CImportSettings &settings, const CFieldAttrList &list, int32_t selectionField, QWidget *parent);
    // False (with a message) when the edit names no input field.
    bool Store() const;
    void OnChooseFromList();

    QButtonGroup *m_grpKind = nullptr; // 0 first field, 1 under the mouse, 2 chosen
    QPushButton *m_btnList = nullptr;
    QLineEdit *m_editField = nullptr;
    std::string m_strFieldName; // Shift-JIS text of the edit
    CImportSettings &m_settings;
    const CFieldAttrList &m_list;

private:
    void ShowField(const std::string &text);
};

class CImportWizardDlg : public QDialog {
public:
    CImportWizardDlg(CImportSettings &settings, const CFieldAttrList &list, const std::vector<DWORD> &selection,
                     QWidget *parent = nullptr);
    // IDOK when finished on page 3, IDCANCEL otherwise.
    int DoModal();
    void ShowPage(int page);

    CImportMethodPage *m_pageMethod = nullptr;
    CImportDelimiterPage *m_pageDelimiter = nullptr;
    CImportStartPage *m_pageStart = nullptr;
    QPushButton *m_btnBack = nullptr;
    QPushButton *m_btnNext = nullptr; // "次へ＞" or "完了"
    QPushButton *m_btnCancel = nullptr;
    int m_nPage = 0;

private:
    void OnNext();
};
