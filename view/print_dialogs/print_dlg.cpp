/*
 * Fills the print dialog from a PrintDlgChoices and turns the controls back into one in choices().
 * The printer part is left to a CPrinterChooser, whose widgets are also reachable through this
 * dialog's own pointers. OK goes through accept(), which closes only when the record range and the
 * output file are usable; the position-correction button skips those checks and leaves a flag for
 * the opener. The text-only setting lives in the global g_bPrintTextOnly, which the constructor
 * overwrites and choices() reads.
 */
#include "view/print_dialogs/print_dlg.h"

#include "platform/message_box.h"
#include "view/print_dialogs/printer_chooser.h"
#include "widgets/controls/control_owner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

const char *const kPrintCaption = "印刷";
const char *const kPdfPrinterItem = "PDF ファイルへ出力";
const char *const kMsgBadRecordRange = "%1 から %2 までのレコードを指定してください";
const char *const kMsgNoPrintFile = "出力するファイル名を指定してください";

int g_bPrintTextOnly = 0;

namespace {

QString Utf8(const char *text) {
    return QString::fromUtf8(text);
}

template <typename W> W *Named(W *w, int id) {
    controls::SetControlId(w, id);
    return w;
}

QLineEdit *NumberEdit(int id, int value, QWidget *parent) {
    auto *edit = Named(new QLineEdit(QString::number(value), parent), id);
    // The validator limits typing to digits up to 99999 but lets the edit be left empty. An empty
    // edit reads as 0 in choices(), so the lower limits are applied there and in accept().
    edit->setValidator(new QIntValidator(0, 99999, edit));
    edit->setMaximumWidth(60);
    return edit;
}

} // namespace

CPrintDlg::CPrintDlg(const PrintDlgChoices &start, QWidget *parent) : QDialog(parent), m_start(start) {
    setWindowTitle(Utf8(kPrintCaption));
    setObjectName(controls::ControlName(IDD_PRINT));
    auto *top = new QVBoxLayout(this);

    m_printer = new CPrinterChooser(start.printer, this);
    // Aliases only: the chooser is the parent of these widgets, and its own code keeps working on
    // the same objects.
    m_comboPrinter = m_printer->m_comboPrinter;
    m_editFile = m_printer->m_editFile;
    m_btnBrowse = m_printer->m_btnBrowse;
    QWidget *printerBox = m_printer;
    m_checkToFile = Named(new QCheckBox(Utf8("ファイルへ出力(&L)"), printerBox), IDC_PRINT_TO_FILE);
    m_checkToFile->setVisible(false);
    top->addWidget(printerBox);

    auto *middle = new QHBoxLayout;
    auto *rangeBox = Named(new QGroupBox(Utf8("印刷範囲"), this), 1072);
    auto *rg = new QGridLayout(rangeBox);
    m_radioAll = Named(new QRadioButton(Utf8("すべてのレコード(&A)"), rangeBox), IDC_PRINT_ALL);
    m_radioCurrent = Named(new QRadioButton(Utf8("現在レコード(&S)"), rangeBox), IDC_PRINT_CURRENT);
    m_radioRange = Named(new QRadioButton(Utf8("レコード指定(&G)"), rangeBox), IDC_PRINT_RANGE);
    rg->addWidget(m_radioAll, 0, 0, 1, 5);
    rg->addWidget(m_radioCurrent, 1, 0, 1, 5);
    rg->addWidget(m_radioRange, 2, 0);
    m_editFrom = NumberEdit(IDC_PRINT_FROM, start.from, rangeBox);
    m_editTo = NumberEdit(IDC_PRINT_TO, start.to, rangeBox);
    rg->addWidget(m_editFrom, 2, 1);
    auto *fromLabel = Named(new QLabel(Utf8("件目から(&F)"), rangeBox), 1089);
    fromLabel->setBuddy(m_editFrom);
    rg->addWidget(fromLabel, 2, 2);
    rg->addWidget(m_editTo, 2, 3);
    auto *toLabel = Named(new QLabel(Utf8("件目まで(&T)"), rangeBox), 1090);
    toLabel->setBuddy(m_editTo);
    rg->addWidget(toLabel, 2, 4);
    middle->addWidget(rangeBox);

    auto *copiesBox = Named(new QGroupBox(Utf8("印刷部数"), this), 1073);
    auto *cg = new QGridLayout(copiesBox);
    auto *copiesLabel = Named(new QLabel(Utf8("部数(&C):"), copiesBox), 1092);
    cg->addWidget(copiesLabel, 0, 0);
    m_editCopies = NumberEdit(IDC_PRINT_COPIES, start.copies, copiesBox);
    copiesLabel->setBuddy(m_editCopies);
    cg->addWidget(m_editCopies, 0, 1);
    m_checkCollate = Named(new QCheckBox(Utf8("部単位で印刷(&O)"), copiesBox), IDC_PRINT_COLLATE);
    m_checkCollate->setVisible(false);
    m_checkTextOnly = Named(new QCheckBox(Utf8("文字データのみ印刷する"), copiesBox), IDC_PRINT_TEXT_ONLY);
    m_checkTextOnly->setVisible(false);
    middle->addWidget(copiesBox);
    top->addLayout(middle);

    auto *buttons = new QHBoxLayout;
    m_btnOffset = Named(new QPushButton(Utf8("用紙全体の位置補正"), this), IDC_PRINT_OFFSET);
    // Without this the button would become the default while it has the focus, and Enter would
    // press it instead of OK.
    m_btnOffset->setAutoDefault(false);
    auto *help = Named(new QPushButton(Utf8("ヘルプ(&H)"), this), IDC_PRINT_HELP);
    help->setEnabled(false);
    m_btnOK = Named(new QPushButton(Utf8("OK"), this), 1);
    m_btnOK->setDefault(true);
    m_btnCancel = Named(new QPushButton(Utf8("キャンセル"), this), 2);
    buttons->addWidget(m_btnOffset);
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(help);
    top->addLayout(buttons);

    // The start: the range kind, the mirror of the text-only setting.
    (start.range == PRINT_RANGE_ALL     ? m_radioAll
     : start.range == PRINT_RANGE_PAGES ? m_radioRange
                                        : m_radioCurrent)
        ->setChecked(true);
    // Assigned directly, since the toggled handler is connected only further down and
    // setChecked(false) on a fresh box emits nothing. Otherwise the value of an earlier dialog
    // would survive.
    g_bPrintTextOnly = start.textOnly;
    m_checkTextOnly->setChecked(start.textOnly != 0);

    connect(m_checkTextOnly, &QCheckBox::toggled, this, [](bool on) { g_bPrintTextOnly = on ? 1 : 0; });
    connect(m_btnOffset, &QPushButton::clicked, this, [this] {
        // The choices so far are kept for the dialog that opens afterwards,
        // unchecked: nothing prints from here.
        m_bOffsetRequested = true;
        // The base version is called to get past the checks in accept(). The result is Accepted
        // here too, so the opener must ask offsetRequested() to tell this from OK.
        QDialog::accept();
    });
    connect(m_btnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Typing into a range edit chooses the range.
    for (QLineEdit *edit : {m_editFrom, m_editTo})
        connect(edit, &QLineEdit::textEdited, this, [this] { m_radioRange->setChecked(true); });
}

PrintDlgChoices CPrintDlg::choices() const {
    // Starting from the opening values carries maxPage through, which no control shows.
    PrintDlgChoices c = m_start;
    c.printer = m_printer->choice();
    c.range = m_radioAll->isChecked()     ? PRINT_RANGE_ALL
              : m_radioRange->isChecked() ? PRINT_RANGE_PAGES
                                          : PRINT_RANGE_CURRENT;
    c.from = m_editFrom->text().toInt();
    c.to = m_editTo->text().toInt();
    // An empty edit or a typed 0 still means one copy.
    c.copies = std::max(1, m_editCopies->text().toInt());
    c.textOnly = g_bPrintTextOnly;
    return c;
}

void CPrintDlg::accept() {
    // With 12 records, 3 to 12 passes, while 0 to 5, 3 to 13 and 7 to 4 are refused; with no
    // records every range is. The edits are not checked when all records or the current one is
    // chosen.
    const PrintDlgChoices c = choices();
    // A range outside the records is refused here, as the dialog's page
    // limits would; the job itself holds whatever reaches it to the records.
    if (c.range == PRINT_RANGE_PAGES && (c.from < 1 || c.to > c.maxPage || c.from > c.to)) {
        platform::AfxMessageBox(Utf8(kMsgBadRecordRange).arg(1).arg(c.maxPage), MB_OK | MB_ICONEXCLAMATION);
        m_editFrom->setFocus();
        return;
    }
    // Comes after the range check because it may open a file dialog, which would be pointless
    // while the range still has to be corrected. For a print queue it returns true at once.
    if (!m_printer->ensureOutputFile()) {
        platform::AfxMessageBox(Utf8(kMsgNoPrintFile), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}
