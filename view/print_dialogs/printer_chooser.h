#pragma once
// The "プリンタ" group that the print dialog and the printer setup share:
// the printer list (the CUPS queues and PDF output), the chosen printer's
// state, type, location and comment, and the PDF file to print to.
#include "view/print/printer_setup.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CPrinterChooser : public QGroupBox {
  public:
    explicit CPrinterChooser(const PrinterSetup &start, QWidget *parent = nullptr);

    // The choice shown now. The page stays start's while the same printer
    // is chosen; another queue prints on its own default page.
    PrinterSetup choice() const;
    bool pdfChosen() const;
    // Asks for the PDF file to print to; the box keeps what was chosen.
    void browseFile();
    // With PDF chosen and no file named, asks for one; false when the user
    // gave none (the caller says so and stays open).
    bool ensureOutputFile();

    QComboBox *m_comboPrinter = nullptr;
    QLineEdit *m_editFile = nullptr;
    QPushButton *m_btnBrowse = nullptr;

  private:
    void showPrinter();

    PrinterSetup m_start;
    QLabel *m_status = nullptr;
    QLabel *m_type = nullptr;
    QLabel *m_location = nullptr;
    QLabel *m_comment = nullptr;
};
