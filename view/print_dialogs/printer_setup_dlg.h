#pragma once
// The printer setup: which printer the program prints on (a CUPS queue or
// PDF output to a file) and, through the paper button, its paper and
// margins. OK makes the choice the application's printer.
#include "view/print/printer_setup.h"

#include <QDialog>

class CPrinterChooser;
class QPushButton;

constexpr int IDC_PRINT_SETUP_PAPER = 1081;

class CPrinterSetupDlg : public QDialog {
  public:
    explicit CPrinterSetupDlg(const PrinterSetup &start, QWidget *parent = nullptr);

    // The printer and page shown now.
    PrinterSetup choice() const;
    void accept() override;

    CPrinterChooser *m_printer = nullptr;
    QPushButton *m_btnPaper = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;

  private:
    void choosePaper();

    // The page chosen through the paper button, for the printer it was
    // chosen on.
    PrinterSetup m_paper;
};
