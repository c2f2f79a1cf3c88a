#pragma once
// The print dialog: records instead of pages. The user picks a printer (a
// CUPS queue or PDF output to a file), all records, the current one or a
// range, and the number of copies; the hidden text-only box mirrors the
// application's setting, and "用紙全体の位置補正" closes the dialog like OK,
// asking the opener to run the position correction and open the dialog again.
#include "view/print/printer_setup.h"

#include <QDialog>

class CPrinterChooser;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

constexpr int IDD_PRINT = 1538;
constexpr int IDC_PRINT_PROPERTIES = 1025;
constexpr int IDC_PRINT_TO_FILE = 1040;
constexpr int IDC_PRINT_COLLATE = 1041;
constexpr int IDC_PRINT_ALL = 1056;
constexpr int IDC_PRINT_CURRENT = 1057;
constexpr int IDC_PRINT_RANGE = 1058;
constexpr int IDC_PRINT_STATUS = 1099;
constexpr int IDC_PRINT_TYPE = 1098;
constexpr int IDC_PRINT_LOCATION = 1101;
constexpr int IDC_PRINT_COMMENT = 1100;
constexpr int IDC_PRINTER_NAME = 1139;
constexpr int IDC_PRINT_FROM = 1152;
constexpr int IDC_PRINT_TO = 1153;
constexpr int IDC_PRINT_COPIES = 1154;
constexpr int IDC_PRINT_TEXT_ONLY = 1177;
constexpr int IDC_PRINT_OFFSET = 1179;
constexpr int IDC_PRINT_HELP = 1038;
// Beside the template's controls: the PDF file to print to.
constexpr char kPrintFileEditName[] = "PrintFileName";
constexpr char kPrintFileBrowseName[] = "PrintFileBrowse";

extern const char *const kPrintCaption;
extern const char *const kPdfPrinterItem;
extern const char *const kMsgBadRecordRange;
extern const char *const kMsgNoPrintFile;

// Range kinds, as the view keeps them.
constexpr int PRINT_RANGE_ALL = 0;
constexpr int PRINT_RANGE_CURRENT = 1;
constexpr int PRINT_RANGE_PAGES = 2;

// The text-only box while the dialog is open.
extern int g_bPrintTextOnly;

struct PrintDlgChoices {
    PrinterSetup printer;
    int range = PRINT_RANGE_CURRENT;
    int from = 1;
    int to = 1;
    int copies = 1;
    int textOnly = 0;
    int maxPage = 1; // the record count
};

class CPrintDlg : public QDialog {
  public:
    explicit CPrintDlg(const PrintDlgChoices &start, QWidget *parent = nullptr);

    // What the dialog shows now.
    PrintDlgChoices choices() const;
    // Closed through the position-correction button.
    bool offsetRequested() const { return m_bOffsetRequested; }

    void accept() override;

    QComboBox *m_comboPrinter = nullptr;
    QLineEdit *m_editFile = nullptr;
    QPushButton *m_btnBrowse = nullptr;
    QRadioButton *m_radioAll = nullptr;
    QRadioButton *m_radioCurrent = nullptr;
    QRadioButton *m_radioRange = nullptr;
    QLineEdit *m_editFrom = nullptr;
    QLineEdit *m_editTo = nullptr;
    QLineEdit *m_editCopies = nullptr;
    QCheckBox *m_checkTextOnly = nullptr;
    QCheckBox *m_checkCollate = nullptr;
    QCheckBox *m_checkToFile = nullptr;
    QPushButton *m_btnOffset = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;

  private:
    PrintDlgChoices m_start;
    CPrinterChooser *m_printer = nullptr;
    bool m_bOffsetRequested = false;
};
