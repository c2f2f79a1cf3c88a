/*
 * Lists the print queues with a PDF entry at the end and shows the details of the one selected.
 * Each entry carries its queue name as item data; the PDF entry has none, and pdfChosen() relies
 * on that. Every change of the selection runs showPrinter(), which swaps the detail texts and
 * shows or hides the file controls. The caller uses ensureOutputFile() before closing and choice()
 * to get the result.
 */
#include "view/print_dialogs/printer_chooser.h"

#include "platform/file_dialog.h"
#include "view/print_dialogs/print_dlg.h"
#include "widgets/controls/control_owner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>

namespace {

QString Utf8(const char *text) { return QString::fromUtf8(text); }

template <typename W> W *Named(W *w, int id) {
    controls::SetControlId(w, id);
    return w;
}

} // namespace

CPrinterChooser::CPrinterChooser(const PrinterSetup &start, QWidget *parent)
    : QGroupBox(Utf8("プリンタ"), parent), m_start(start) {
    controls::SetControlId(this, 1075);
    auto *pg = new QGridLayout(this);
    // A mnemonic label needs its control as buddy: Qt shows "(N)" with N
    // underlined only then, and Alt+N reaches the control.
    auto *printerLabel = Named(new QLabel(Utf8("プリンタ名(&N):"), this), 1093);
    pg->addWidget(printerLabel, 0, 0);
    m_comboPrinter = Named(new QComboBox(this), IDC_PRINTER_NAME);
    printerLabel->setBuddy(m_comboPrinter);
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        m_comboPrinter->addItem(name, name);
    m_comboPrinter->addItem(Utf8(kPdfPrinterItem), QString()); // the PDF entry has no queue name
    pg->addWidget(m_comboPrinter, 0, 1, 1, 2);
    auto *props = Named(new QPushButton(Utf8("プロパティ(&P)..."), this), IDC_PRINT_PROPERTIES);
    props->setEnabled(false); // the queue's own options belong to CUPS
    props->setAutoDefault(false);
    pg->addWidget(props, 0, 3);
    const char *labels[] = {"状態 :", "種類 :", "場所 :", "コメント :"};
    const int labelIds[] = {1095, 1094, 1097, 1096};
    // Addresses of the members, so that the loop can store each new value label in its own field.
    // The rows are 1 to 4, between the printer name in row 0 and the file in row 5.
    QLabel **values[] = {&m_status, &m_type, &m_location, &m_comment};
    const int valueIds[] = {IDC_PRINT_STATUS, IDC_PRINT_TYPE, IDC_PRINT_LOCATION, IDC_PRINT_COMMENT};
    for (int i = 0; i < 4; ++i) {
        pg->addWidget(Named(new QLabel(Utf8(labels[i]), this), labelIds[i]), i + 1, 0);
        *values[i] = Named(new QLabel(this), valueIds[i]);
        pg->addWidget(*values[i], i + 1, 1, 1, 3);
    }
    m_editFile = new QLineEdit(this);
    m_editFile->setObjectName(QString::fromLatin1(kPrintFileEditName));
    m_btnBrowse = new QPushButton(Utf8("参照..."), this);
    m_btnBrowse->setObjectName(QString::fromLatin1(kPrintFileBrowseName));
    m_btnBrowse->setAutoDefault(false);
    pg->addWidget(m_editFile, 5, 1, 1, 2);
    pg->addWidget(m_btnBrowse, 5, 3);

    // PDF is the fallback when the queue used before is no longer installed. With two queues the
    // count is 3 and PDF has index 2; a start queue found at 0 replaces that.
    int index = m_comboPrinter->count() - 1; // PDF
    if (!start.pdf) {
        const int found = m_comboPrinter->findData(start.printerName);
        if (found >= 0)
            index = found;
    }
    m_comboPrinter->setCurrentIndex(index);
    m_editFile->setText(start.outputFile);
    // Called by hand because the change signal is connected only below, so setting the index above
    // did not trigger it.
    showPrinter();
    connect(m_comboPrinter, &QComboBox::currentIndexChanged, this, [this] { showPrinter(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { browseFile(); });
}

bool CPrinterChooser::pdfChosen() const { return m_comboPrinter->currentData().toString().isEmpty(); }

void CPrinterChooser::showPrinter() {
    const bool pdf = pdfChosen();
    // Hiding keeps the text, so the file name is there again when the user returns to PDF.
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
    // Any state other than Error, including a queue busy printing, is shown as ready.
    m_status->setText(info.state() == QPrinter::Error ? Utf8("エラー") : Utf8("準備完了"));
    m_type->setText(info.makeAndModel());
    m_location->setText(info.location());
    m_comment->setText(info.description());
}

void CPrinterChooser::browseFile() {
    platform::FileDialogRequest req;
    req.save = true;
    req.caption = Utf8(kPrintCaption);
    req.fileName = m_editFile->text();
    req.filter = QStringLiteral("PDF (*.pdf)");
    req.defaultSuffix = QStringLiteral("pdf");
    // No path means the file dialog was cancelled; the name already in the edit then stays.
    if (std::optional<QString> path = platform::GetSaveFileName(req))
        m_editFile->setText(*path);
}

bool CPrinterChooser::ensureOutputFile() {
    // A name made only of blanks counts as none, in line with the trimming in choice().
    if (!pdfChosen() || !m_editFile->text().trimmed().isEmpty())
        return true;
    browseFile();
    // browseFile() reports nothing back, so the edit itself is checked again to see whether a name
    // was given.
    return !m_editFile->text().trimmed().isEmpty();
}

PrinterSetup CPrinterChooser::choice() const {
    PrinterSetup c;
    c.layout = m_start.layout;
    if (pdfChosen()) {
        c.pdf = true;
        c.outputFile = m_editFile->text().trimmed();
    } else {
        c.printerName = m_comboPrinter->currentData().toString();
        // The page layout belongs to the queue it was set for. Starting with queue A, choosing B
        // gives the default layout, and going back to A gives A's layout again because m_start is
        // never changed. A start with PDF followed by any queue also gives the default, while
        // choosing PDF keeps the starting layout.
        if (m_start.pdf || m_start.printerName != c.printerName)
            c.layout = QPageLayout();
    }
    return c;
}
