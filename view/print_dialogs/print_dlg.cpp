#include "view/print_dialogs/print_dlg.h"

#include "platform/file_dialog.h"
#include "platform/message_box.h"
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
    edit->setValidator(new QIntValidator(0, 99999, edit));
    edit->setMaximumWidth(60);
    return edit;
}

} // namespace

CPrintDlg::CPrintDlg(const PrintDlgChoices &start, QWidget *parent) : QDialog(parent), m_start(start) {
    setWindowTitle(Utf8(kPrintCaption));
    setObjectName(controls::ControlName(IDD_PRINT));
    auto *top = new QVBoxLayout(this);

    auto *printerBox = Named(new QGroupBox(Utf8("プリンタ"), this), 1075);
    auto *pg = new QGridLayout(printerBox);
    pg->addWidget(Named(new QLabel(Utf8("プリンタ名(&N):"), printerBox), 1093), 0, 0);
    m_comboPrinter = Named(new QComboBox(printerBox), IDC_PRINTER_NAME);
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    for (const QString &name : printers)
        m_comboPrinter->addItem(name, name);
    m_comboPrinter->addItem(Utf8(kPdfPrinterItem), QString()); // the PDF entry has no queue name
    pg->addWidget(m_comboPrinter, 0, 1, 1, 2);
    auto *props = Named(new QPushButton(Utf8("プロパティ(&P)..."), printerBox), IDC_PRINT_PROPERTIES);
    props->setEnabled(false); // the queue's own options belong to CUPS
    pg->addWidget(props, 0, 3);
    const char *labels[] = {"状態 :", "種類 :", "場所 :", "コメント :"};
    const int labelIds[] = {1095, 1094, 1097, 1096};
    QLabel **values[] = {&m_status, &m_type, &m_location, &m_comment};
    const int valueIds[] = {IDC_PRINT_STATUS, IDC_PRINT_TYPE, IDC_PRINT_LOCATION, IDC_PRINT_COMMENT};
    for (int i = 0; i < 4; ++i) {
        pg->addWidget(Named(new QLabel(Utf8(labels[i]), printerBox), labelIds[i]), i + 1, 0);
        *values[i] = Named(new QLabel(printerBox), valueIds[i]);
        pg->addWidget(*values[i], i + 1, 1, 1, 3);
    }
    m_editFile = new QLineEdit(printerBox);
    m_editFile->setObjectName(QString::fromLatin1(kPrintFileEditName));
    m_btnBrowse = new QPushButton(Utf8("参照..."), printerBox);
    m_btnBrowse->setObjectName(QString::fromLatin1(kPrintFileBrowseName));
    m_btnBrowse->setAutoDefault(false);
    pg->addWidget(m_editFile, 5, 1, 1, 2);
    pg->addWidget(m_btnBrowse, 5, 3);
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
    rg->addWidget(Named(new QLabel(Utf8("件目から(&F)"), rangeBox), 1089), 2, 2);
    rg->addWidget(m_editTo, 2, 3);
    rg->addWidget(Named(new QLabel(Utf8("件目まで(&T)"), rangeBox), 1090), 2, 4);
    middle->addWidget(rangeBox);

    auto *copiesBox = Named(new QGroupBox(Utf8("印刷部数"), this), 1073);
    auto *cg = new QGridLayout(copiesBox);
    cg->addWidget(Named(new QLabel(Utf8("部数(&C):"), copiesBox), 1092), 0, 0);
    m_editCopies = NumberEdit(IDC_PRINT_COPIES, start.copies, copiesBox);
    cg->addWidget(m_editCopies, 0, 1);
    m_checkCollate = Named(new QCheckBox(Utf8("部単位で印刷(&O)"), copiesBox), IDC_PRINT_COLLATE);
    m_checkCollate->setVisible(false);
    m_checkTextOnly = Named(new QCheckBox(Utf8("文字データのみ印刷する"), copiesBox), IDC_PRINT_TEXT_ONLY);
    m_checkTextOnly->setVisible(false);
    middle->addWidget(copiesBox);
    top->addLayout(middle);

    auto *buttons = new QHBoxLayout;
    m_btnOffset = Named(new QPushButton(Utf8("用紙全体の位置補正"), this), IDC_PRINT_OFFSET);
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

    // The start: the printer, the range kind, the mirror of the text-only setting.
    int index = m_comboPrinter->count() - 1; // PDF
    if (!start.printer.pdf) {
        const int found = m_comboPrinter->findData(start.printer.printerName);
        if (found >= 0)
            index = found;
    }
    m_comboPrinter->setCurrentIndex(index);
    m_editFile->setText(start.printer.outputFile);
    (start.range == PRINT_RANGE_ALL     ? m_radioAll
     : start.range == PRINT_RANGE_PAGES ? m_radioRange
                                        : m_radioCurrent)
        ->setChecked(true);
    g_bPrintTextOnly = start.textOnly;
    m_checkTextOnly->setChecked(start.textOnly != 0);
    showPrinter();

    connect(m_comboPrinter, &QComboBox::currentIndexChanged, this, [this] { showPrinter(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { browseFile(); });
    connect(m_checkTextOnly, &QCheckBox::toggled, this, [](bool on) { g_bPrintTextOnly = on ? 1 : 0; });
    connect(m_btnOffset, &QPushButton::clicked, this, [this] {
        // The choices so far are kept for the dialog that opens afterwards,
        // unchecked: nothing prints from here.
        m_bOffsetRequested = true;
        QDialog::accept();
    });
    connect(m_btnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Typing into a range edit chooses the range.
    for (QLineEdit *edit : {m_editFrom, m_editTo})
        connect(edit, &QLineEdit::textEdited, this, [this] { m_radioRange->setChecked(true); });
}

bool CPrintDlg::pdfChosen() const {
    return m_comboPrinter->currentData().toString().isEmpty();
}

void CPrintDlg::showPrinter() {
    const bool pdf = pdfChosen();
    m_editFile->setVisible(pdf);
    m_btnBrowse->setVisible(pdf);
    if (pdf) {
        m_status->setText(Utf8("準備完了"));
        m_type->setText(QStringLiteral("PDF"));
        m_location->clear();
        m_comment->clear();
        return;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(m_comboPrinter->currentData().toString());
    m_status->setText(info.state() == QPrinter::Error ? Utf8("エラー") : Utf8("準備完了"));
    m_type->setText(info.makeAndModel());
    m_location->setText(info.location());
    m_comment->setText(info.description());
}

void CPrintDlg::browseFile() {
    platform::FileDialogRequest req;
    req.save = true;
    req.caption = Utf8(kPrintCaption);
    req.fileName = m_editFile->text();
    req.filter = QStringLiteral("PDF (*.pdf)");
    req.defaultSuffix = QStringLiteral("pdf");
    if (std::optional<QString> path = platform::GetSaveFileName(req))
        m_editFile->setText(*path);
}

PrintDlgChoices CPrintDlg::choices() const {
    PrintDlgChoices c = m_start;
    c.printer = PrinterSetup{};
    c.printer.layout = m_start.printer.layout;
    if (pdfChosen()) {
        c.printer.pdf = true;
        c.printer.outputFile = m_editFile->text().trimmed();
    } else {
        c.printer.printerName = m_comboPrinter->currentData().toString();
        // Another queue prints on its own default page.
        if (m_start.printer.pdf || m_start.printer.printerName != c.printer.printerName)
            c.printer.layout = QPageLayout();
    }
    c.range = m_radioAll->isChecked()     ? PRINT_RANGE_ALL
              : m_radioRange->isChecked() ? PRINT_RANGE_PAGES
                                          : PRINT_RANGE_CURRENT;
    c.from = m_editFrom->text().toInt();
    c.to = m_editTo->text().toInt();
    c.copies = std::max(1, m_editCopies->text().toInt());
    c.textOnly = g_bPrintTextOnly;
    return c;
}

void CPrintDlg::accept() {
    const PrintDlgChoices c = choices();
    // A range outside the records is refused here, as the dialog's page
    // limits would; the job itself holds whatever reaches it to the records.
    if (c.range == PRINT_RANGE_PAGES && (c.from < 1 || c.to > c.maxPage || c.from > c.to)) {
        platform::AfxMessageBox(Utf8(kMsgBadRecordRange).arg(1).arg(c.maxPage), MB_OK | MB_ICONEXCLAMATION);
        m_editFrom->setFocus();
        return;
    }
    if (c.printer.pdf && c.printer.outputFile.isEmpty()) {
        browseFile();
        if (m_editFile->text().trimmed().isEmpty()) {
            platform::AfxMessageBox(Utf8(kMsgNoPrintFile), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    QDialog::accept();
}
