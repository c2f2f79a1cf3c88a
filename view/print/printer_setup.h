#pragma once
// A printer choice as a value: which printer (or PDF output to a file) and
// the page it prints on. The application holds the current choice; the form
// view keeps its own copy, so that a cancelled print dialog can put the
// application's back. Copies are plain value copies.
#include <QPageLayout>
#include <QString>

class QPrinter;

struct PrinterSetup {
    QString printerName; // a CUPS queue; empty with pdf
    bool pdf = false;    // PDF output to outputFile
    QString outputFile;
    QPageLayout layout; // invalid: the printer's own default page

    bool operator==(const PrinterSetup &o) const {
        return printerName == o.printerName && pdf == o.pdf && outputFile == o.outputFile &&
               layout.isEquivalentTo(o.layout) && layout.isValid() == o.layout.isValid();
    }
};

// True when the choice names something that can print: PDF output, or a
// printer the system knows.
bool PrinterSetupUsable(const PrinterSetup &setup);

// The system's default printer; with none, PDF output on A4.
PrinterSetup DefaultPrinterSetup();

// Puts the choice on a printer (printer name or PDF output, page layout).
void ApplyPrinterSetup(const PrinterSetup &setup, QPrinter &printer);
// What a printer is set to.
PrinterSetup PrinterSetupOf(const QPrinter &printer);

// The application's current printer (what a print runs on when nothing else
// is chosen); starts as DefaultPrinterSetup().
PrinterSetup &AppPrinter();
