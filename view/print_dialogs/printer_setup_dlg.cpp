/*
 * Builds a dialog around a printer chooser and keeps beside it the page last picked through the
 * paper button. The chooser holds the printer, m_paper the page, and choice() joins the two. The
 * paper button starts from that joined state, and OK closes the dialog only once the chooser
 * reports an output file.
 */
#include "view/print_dialogs/printer_setup_dlg.h"

#include "platform/message_box.h"
#include "platform/window_layer/modal_dialog.h"
#include "view/print_dialogs/print_dlg.h"
#include "view/print_dialogs/printer_chooser.h"
#include "widgets/controls/control_owner.h"

#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

CPrinterSetupDlg::CPrinterSetupDlg(const PrinterSetup &start, QWidget *parent) : QDialog(parent), m_paper(start) {
    setWindowTitle(QString::fromUtf8("プリンタの設定"));
    setObjectName(QStringLiteral("PrinterSetup"));
    auto *top = new QVBoxLayout(this);
    m_printer = new CPrinterChooser(start, this);
    top->addWidget(m_printer);

    auto *buttons = new QHBoxLayout;
    m_btnPaper = new QPushButton(QString::fromUtf8("用紙の設定(&A)..."), this);
    controls::SetControlId(m_btnPaper, IDC_PRINT_SETUP_PAPER);
    m_btnPaper->setAutoDefault(false);
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    controls::SetControlId(m_btnOK, 1);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
    controls::SetControlId(m_btnCancel, 2);
    m_btnCancel->setAutoDefault(false);
    buttons->addWidget(m_btnPaper);
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    top->addLayout(buttons);

    connect(m_btnPaper, &QPushButton::clicked, this, [this] { choosePaper(); });
    connect(m_btnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

PrinterSetup CPrinterSetupDlg::choice() const {
    // Start on printer A and pick A3: after a switch to B the chooser's own layout comes back,
    // after a switch back to A it is A3 again. PDF output is matched by its flag alone, whatever
    // the name.
    PrinterSetup c = m_printer->choice();
    // A page chosen for this very printer stays with it.
    if (c.pdf == m_paper.pdf && (c.pdf || c.printerName == m_paper.printerName))
        c.layout = m_paper.layout;
    return c;
}

void CPrinterSetupDlg::choosePaper() {
    const PrinterSetup current = choice();
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSetup(current, printer);
    QPageSetupDialog dlg(&printer, this);
    if (platform::RunModalDialog(dlg) != QDialog::Accepted)
        return;
    // Printer and layout are stored together, since choice() compares the printer before it uses
    // the layout. Cancelling keeps the old pair.
    m_paper = current;
    m_paper.layout = printer.pageLayout();
}

void CPrinterSetupDlg::accept() {
    if (!m_printer->ensureOutputFile()) {
        platform::AfxMessageBox(QString::fromUtf8(kMsgNoPrintFile), MB_OK | MB_ICONEXCLAMATION);
        // Without the base call the dialog stays open.
        return;
    }
    QDialog::accept();
}
