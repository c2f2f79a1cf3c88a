/*
 * Turns a printer choice into settings on a QPrinter and reads them back into a value. The
 * starting choice is the system's default printer, or PDF when there is none, and is kept in one
 * shared object that callers change through AppPrinter.
 */
#include "view/print/printer_setup.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

bool PrinterSetupUsable(const PrinterSetup &setup) {
    // PDF passes without a look at outputFile, which may still be empty.
    if (setup.pdf)
        return true;
    return !setup.printerName.isEmpty() && !QPrinterInfo::printerInfo(setup.printerName).isNull();
}

PrinterSetup DefaultPrinterSetup() {
    PrinterSetup setup;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        setup.printerName = info.printerName();
        return setup;
    }
    setup.pdf = true;
    setup.layout =
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    return setup;
}

void ApplyPrinterSetup(const PrinterSetup &setup, QPrinter &printer) {
    if (setup.pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(setup.outputFile);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(setup.printerName);
        // Clears a file name left by an earlier PDF choice, so output goes to the printer.
        printer.setOutputFileName(QString());
    }
    if (setup.layout.isValid())
        printer.setPageLayout(setup.layout);
}

PrinterSetup PrinterSetupOf(const QPrinter &printer) {
    PrinterSetup setup;
    setup.pdf = printer.outputFormat() == QPrinter::PdfFormat;
    if (setup.pdf)
        setup.outputFile = printer.outputFileName();
    else
        setup.printerName = printer.printerName();
    setup.layout = printer.pageLayout();
    return setup;
}

PrinterSetup &AppPrinter() {
    // Built on the first call; a later change of the system's default printer is not picked up.
    static PrinterSetup setup = DefaultPrinterSetup();
    return setup;
}
