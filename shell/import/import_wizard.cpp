/*
 * Builds three pages as sibling widgets in one dialog and shows one at a time, so a page keeps its
 * choices while the user goes back and forth. Each page fills its controls from the settings when
 * it is constructed and writes them back only in its Store(), which OnNext() calls on the last
 * page. The pages share one CImportSettings by reference, and through it the import file, which
 * FillPreview() rewinds and reads again after a change on page 2. Settings and field list are held
 * by reference, so both must outlive the dialog.
 */
#include "shell/import/import_wizard.h"

#include "platform/message_box.h"
#include "platform/window_layer/modal_dialog.h"
#include "platform/sjis.h"
#include "shell/import/grid_list.h"
#include "shell/import/start_field.h"
#include "shell/import/start_field_dlg.h"
#include "platform/wait_cursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

const QString kReadError = QStringLiteral("インポートファイルの読み込みでエラーが発生しました");
constexpr size_t kPreviewBytes = 255;

// The id is what checkedId() returns later, and the pages store that number as the setting itself,
// so renumbering a button changes the meaning of settings already kept.
QRadioButton *AddRadio(QButtonGroup *group, QWidget *parent, QLayout *layout, const QString &text, int id,
                       const char *name) {
    auto *radio = new QRadioButton(text, parent);
    radio->setObjectName(QLatin1String(name));
    group->addButton(radio, id);
    layout->addWidget(radio);
    return radio;
}

} // namespace

// ---------------------------------------------------------------- page 1

CImportMethodPage::CImportMethodPage(CImportSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("ImportMethodPage"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("データの取り込み方法を指定してください"), this));
    auto *box = new QGroupBox(QStringLiteral("取り込み方法"), this);
    auto *inner = new QVBoxLayout(box);
    m_grpMethod = new QButtonGroup(this);
    AddRadio(m_grpMethod, box, inner, QStringLiteral("ひとつのレコードに全体を取り込む"), 0, "method0");
    inner->addWidget(new QLabel(QStringLiteral("現在レコードを対象にしてテキストデータを貼り付けます。\n"
                                               "貼り付けは左上のセルデータを基準にフィールド番号順となります。"),
                                box));
    AddRadio(m_grpMethod, box, inner, QStringLiteral("ページ毎に分割して取り込む"), 1, "method1");
    inner->addWidget(new QLabel(QStringLiteral("複数レコード間を対象にしてテキストデータを貼り付けます。\n"
                                               "貼り付けは先頭行を基準に、各行のデータをレコード順に分けます。"),
                                box));
    layout->addWidget(box);
    layout->addStretch();
    // A stored method other than 1 shows as 0, so one button is checked from the start and the
    // exclusive group then keeps it so.
    if (QAbstractButton *b = m_grpMethod->button(settings.m_nMethod == 1 ? 1 : 0))
        b->setChecked(true);
}

// Const although it changes the settings: m_settings is a reference, and the page's constness does
// not reach what it refers to.
void CImportMethodPage::Store() const { m_settings.m_nMethod = m_grpMethod->checkedId() == 1 ? 1 : 0; }

// ---------------------------------------------------------------- page 2

CImportDelimiterPage::CImportDelimiterPage(CImportSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("ImportDelimiterPage"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("フィールドの区切り文字、テキスト区切り記号を指定してください。\n"
                                                "下のプレビュー画面に区切り位置が表示されます。"),
                                 this));
    auto *box = new QGroupBox(QStringLiteral("フィールド区切り記号"), this);
    auto *inner = new QHBoxLayout(box);
    m_grpDelimiter = new QButtonGroup(this);
    AddRadio(m_grpDelimiter, box, inner, QStringLiteral("タブ"), 0, "tab");
    AddRadio(m_grpDelimiter, box, inner, QStringLiteral("カンマ"), 1, "comma");
    AddRadio(m_grpDelimiter, box, inner, QStringLiteral("スペース"), 2, "space");
    inner->addStretch();
    layout->addWidget(box);
    auto *right = new QHBoxLayout;
    m_chkFirstLine = new QCheckBox(QStringLiteral("先頭行をフィールドに挿入する"), this);
    m_chkFirstLine->setObjectName(QStringLiteral("firstLine"));
    right->addWidget(m_chkFirstLine);
    auto *qualifierRow = new QHBoxLayout;
    qualifierRow->addWidget(new QLabel(QStringLiteral("テキスト区切り記号"), this));
    m_cbQualifier = new QComboBox(this);
    m_cbQualifier->setObjectName(QStringLiteral("qualifier"));
    m_cbQualifier->addItems({QStringLiteral("なし"), QStringLiteral(" ”")});
    qualifierRow->addWidget(m_cbQualifier);
    qualifierRow->addStretch();
    right->addStretch();
    right->addLayout(qualifierRow);
    layout->addLayout(right);
    m_list = new CGridListCtrl(this);
    m_list->setObjectName(QStringLiteral("preview"));
    layout->addWidget(m_list, 1);

    // button() gives null for a number that is not 0, 1 or 2. No radio is checked then, and
    // FillPreview() and Store() both fall back on the stored number.
    if (QAbstractButton *b = m_grpDelimiter->button(settings.m_nDelimiter))
        b->setChecked(true);
    m_chkFirstLine->setChecked(settings.m_bFirstLine != 0);
    m_cbQualifier->setCurrentIndex(settings.m_nQualifier == 0 ? 0 : 1);
    FillPreview();

    // Connected only after the controls are set and the preview is filled: currentIndexChanged
    // also fires on setCurrentIndex() and would read the file once more. idClicked and clicked
    // follow user clicks, not setChecked(), so code that checks a button itself has to call
    // FillPreview().
    connect(m_grpDelimiter, &QButtonGroup::idClicked, this, [this] { FillPreview(); });
    connect(m_chkFirstLine, &QCheckBox::clicked, this, [this] { FillPreview(); });
    connect(m_cbQualifier, &QComboBox::currentIndexChanged, this, [this] { FillPreview(); });
}

void CImportDelimiterPage::Store() const {
    const int delimiter = m_grpDelimiter->checkedId();
    // checkedId() is -1 while no radio is checked; the old delimiter then stays as it was.
    m_settings.m_nDelimiter = delimiter >= 0 ? delimiter : m_settings.m_nDelimiter;
    m_settings.m_bFirstLine = m_chkFirstLine->isChecked() ? 1 : 0;
    m_settings.m_nQualifier = m_cbQualifier->currentIndex() == 0 ? 0 : 1;
}

// Takes its choices from the controls and not from the settings, which stay unchanged until the
// wizard is finished. The file is read one value at a time, and rows and columns are added as
// values arrive. After a read error the rows filled so far remain.
void CImportDelimiterPage::FillPreview() {
    platform::WaitCursor wait;
    m_list->Clear();
    CImportFile *file = m_settings.m_pFile.get();
    // Without a file, or when it cannot be rewound, the preview ends here with no message.
    if (!file || !file->Rewind())
        return;
    const int id = m_grpDelimiter->checkedId();
    const char delimiter = CImportSettings::DelimiterChar(id >= 0 ? id : m_settings.m_nDelimiter);
    const BOOL quoted = m_cbQualifier->currentIndex() != 0;
    std::string value;
    int result = CImportFile::FIELD_DELIMITER;
    // With the box unchecked the first record is read and dropped. For a header of three values,
    // two reads return FIELD_DELIMITER and the third ends the loop with FIELD_END_RECORD; reading
    // then goes on at the second record. If the file ends inside the header there is nothing to
    // show.
    if (!m_chkFirstLine->isChecked()) {
        do
            result = file->ReadField(value, delimiter, quoted);
        while (result == CImportFile::FIELD_DELIMITER);
        if (result == CImportFile::FIELD_ERROR) {
            platform::AfxMessageBox(kReadError, MB_OK);
            return;
        }
        if (result == CImportFile::FIELD_END_FILE)
            return;
    }
    const QFontMetrics metrics = m_list->fontMetrics();
    int column = 0;
    bool newRow = true;
    for (;;) {
        result = file->ReadField(value, delimiter, quoted);
        if (result == CImportFile::FIELD_ERROR) {
            platform::AfxMessageBox(kReadError, MB_OK);
            return;
        }
        // The end of the file with an empty value adds no cell. A last value that ends with the
        // file instead of a line end still has its text, so it passes this test, is shown, and the
        // loop stops at the second check below.
        if (result == CImportFile::FIELD_END_FILE && value.empty())
            break;
        // column grows by one per value from 0, so it is never more than one past the last column
        // and adding a single one is enough. Records may differ in length; a longer one widens the
        // grid when it is reached.
        if (column >= m_list->columnCount()) {
            m_list->setColumnCount(column + 1);
            m_list->setColumnWidth(column, 20);
        }
        // The row is made when its first value has arrived, not when the record before it ends, so
        // a line end at the very end of the file leaves no blank row.
        if (newRow)
            m_list->insertRow(m_list->rowCount());
        const QString text = platform::SjisToQString(std::string_view(value).substr(
            0, platform::SjisFitBytes(value, kPreviewBytes)));
        // The table takes ownership of the item.
        m_list->setItem(m_list->rowCount() - 1, column, new QTableWidgetItem(text));
        // Columns only grow, up to 220. A text 90 wide asks for 110 and gets it; one 190 wide asks
        // for 210, which is over 200, and gets 220; a text 500 wide gets 220 too.
        const int wanted = metrics.horizontalAdvance(text) + 20;
        if (m_list->columnWidth(column) < wanted)
            m_list->setColumnWidth(column, wanted > 200 ? 220 : wanted);
        if (result == CImportFile::FIELD_END_FILE)
            break;
        // After the end of a record the next value starts a new row at column 0; after a delimiter
        // it goes one column to the right.
        newRow = result == CImportFile::FIELD_END_RECORD;
        column = newRow ? 0 : column + 1;
    }
}

// ---------------------------------------------------------------- page 3

CImportStartPage::CImportStartPage(CImportSettings &settings, const CFieldAttrList &list, int32_t selectionField,
                                   QWidget *parent)
    : QWidget(parent), m_settings(settings), m_list(list) {
    setObjectName(QStringLiteral("ImportStartPage"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("取り込み開始位置を指定して、完了ボタンをクリックしてください。"), this));
    auto *box = new QGroupBox(QStringLiteral("取り込み開始位置"), this);
    auto *inner = new QVBoxLayout(box);
    m_grpKind = new QButtonGroup(this);
    AddRadio(m_grpKind, box, inner, QStringLiteral("先頭フィールド"), 0, "first");
    QRadioButton *mouse = AddRadio(m_grpKind, box, inner, QStringLiteral("マウスカーソルの位置"), 1, "mouse");
    AddRadio(m_grpKind, box, inner, QStringLiteral("任意フィールド"), 2, "chosen");
    auto *chooseRow = new QHBoxLayout;
    m_btnList = new QPushButton(QStringLiteral("リストから選択"), box);
    m_btnList->setObjectName(QStringLiteral("fromList"));
    chooseRow->addWidget(m_btnList);
    chooseRow->addStretch();
    inner->addLayout(chooseRow);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("フィールド名称："), box));
    m_editField = new QLineEdit(box);
    m_editField->setObjectName(QStringLiteral("fieldName"));
    m_editField->setReadOnly(true);
    nameRow->addWidget(m_editField);
    inner->addLayout(nameRow);
    layout->addWidget(box);
    layout->addStretch();

    int kind = settings.m_nStartKind;
    if (kind < 0 || kind > 2)
        kind = 0;
    // With no input field in the selection the mouse choice is disabled and a stored 1 falls back
    // to 0. Finishing the wizard then stores the 0, so the earlier choice is not kept.
    if (selectionField < 0) {
        mouse->setEnabled(false);
        if (kind == 1)
            kind = 0;
    }
    m_grpKind->button(kind)->setChecked(true);
    m_btnList->setEnabled(kind == 2);

    // The remembered start field when it still is an input field, else the
    // first input field; the edit names the field it shows.
    const std::string remembered(settings.m_szStartField, strnlen(settings.m_szStartField, kImportStartFieldBytes));
    int32_t field = ResolveStartFieldText(list, remembered);
    const FieldAttrRec *rec = list.FindField(field);
    if (!rec || !IsInputField(*rec))
        field = list.GetFirstInputField();
    // The text is made anew from the field found, so a remembered name that was cut for the
    // settings appears in full.
    ShowField(StartFieldText(list, field));

    // idClicked does not fire for the setChecked() above, which is why the button's first state is
    // set separately.
    connect(m_grpKind, &QButtonGroup::idClicked, this, [this](int id) { m_btnList->setEnabled(id == 2); });
    connect(m_btnList, &QPushButton::clicked, this, [this] { OnChooseFromList(); });
}

// Keeps the Shift-JIS bytes beside the QString in the edit, because Store() resolves the bytes.
// Change the edit only through here, or the field shown and the field stored will differ.
void CImportStartPage::ShowField(const std::string &text) {
    m_strFieldName = text;
    m_editField->setText(platform::SjisToQString(text));
}

void CImportStartPage::OnChooseFromList() {
    CStartFieldDlg dlg(m_list, this);
    // A cancelled dialog or an empty choice leaves the current field in place.
    if (dlg.DoModal() == IDOK && !dlg.m_strSelected.empty())
        ShowField(dlg.m_strSelected);
}

// Resolves and checks before the first write, so a false return leaves the settings untouched.
bool CImportStartPage::Store() const {
    const int32_t field = ResolveStartFieldText(m_list, m_strFieldName);
    const FieldAttrRec *rec = m_list.FindField(field);
    const int kind = m_grpKind->checkedId() >= 0 ? m_grpKind->checkedId() : 0;
    // Only the chosen-field kind depends on this field. The other two kinds go on without one and
    // store -1 as its number.
    if (kind == 2 && (!rec || !IsInputField(*rec))) {
        platform::AfxMessageBox(QStringLiteral("取り込み開始フィールドが見つかりません"), MB_OK);
        return false;
    }
    m_settings.m_nStartKind = kind;
    m_settings.m_nStartField = rec && IsInputField(*rec) ? field : -1;
    // The text is stored for every kind, so the field is still offered next time after an import
    // from the first field. It may be cut to the buffer; ResolveStartFieldText() matches such a
    // cut name to the longer one.
    CopyFixedName(m_settings.m_szStartField, kImportStartFieldBytes, m_strFieldName);
    return true;
}

// ---------------------------------------------------------------- frame

CImportWizardDlg::CImportWizardDlg(CImportSettings &settings, const CFieldAttrList &list,
                                   const std::vector<DWORD> &selection, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ImportWizardDlg"));
    setFixedSize(434, 392);
    auto *layout = new QVBoxLayout(this);
    const std::vector<int32_t> numbers(selection.begin(), selection.end());
    m_pageMethod = new CImportMethodPage(settings, this);
    // This constructor already reads the file for the preview, so a read error shows its message
    // before the wizard is visible.
    m_pageDelimiter = new CImportDelimiterPage(settings, this);
    m_pageStart = new CImportStartPage(settings, list, list.GetFirstInputFieldOf(numbers), this);
    // A layout gives hidden widgets no room, so the one visible page takes all the height above
    // the buttons.
    for (QWidget *page : {static_cast<QWidget *>(m_pageMethod), static_cast<QWidget *>(m_pageDelimiter),
                          static_cast<QWidget *>(m_pageStart)})
        layout->addWidget(page, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnBack = new QPushButton(QStringLiteral("＜戻る"), this);
    m_btnBack->setObjectName(QStringLiteral("back"));
    m_btnNext = new QPushButton(QStringLiteral("次へ＞"), this);
    m_btnNext->setObjectName(QStringLiteral("next"));
    m_btnNext->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_btnCancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(m_btnBack);
    buttons->addWidget(m_btnNext);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    connect(m_btnBack, &QPushButton::clicked, this, [this] { ShowPage(m_nPage - 1); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come last, since ShowPage() uses all three pages and two of the buttons. A stored
    // start page outside 0 to 2 opens the first page.
    ShowPage(settings.m_nStartPage >= 0 && settings.m_nStartPage <= 2 ? settings.m_nStartPage : 0);
}

// Switches visibility only; nothing is stored, checked or refilled. A page number out of range is
// ignored and the current page stays.
void CImportWizardDlg::ShowPage(int page) {
    if (page < 0 || page > 2)
        return;
    m_nPage = page;
    m_pageMethod->setVisible(page == 0);
    m_pageDelimiter->setVisible(page == 1);
    m_pageStart->setVisible(page == 2);
    m_btnBack->setVisible(page != 0);
    m_btnNext->setText(page == 2 ? QStringLiteral("完了") : QStringLiteral("次へ＞"));
    setWindowTitle(QStringLiteral("インポート設定 ウィザード %1/3").arg(page + 1));
}

void CImportWizardDlg::OnNext() {
    if (m_nPage < 2) {
        ShowPage(m_nPage + 1);
        return;
    }
    // The start page first: when it cannot name its field nothing is stored.
    if (!m_pageStart->Store())
        return;
    // These two return no result and cannot refuse, so once the start page has passed, all three
    // pages are stored before the dialog closes.
    m_pageMethod->Store();
    m_pageDelimiter->Store();
    accept();
}

int CImportWizardDlg::DoModal() {
    return platform::RunModalDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}
