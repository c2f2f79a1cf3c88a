#pragma once
// A print job from start to end: the device is opened, the record printer
// draws one page per record, and the job either ends as printed or fails
// with a message (after the pages, never while one is painted). An
// unwritable PDF file, a printer that does not exist and a painter that does
// not start are failures, not silent successes.
#include "platform/message_target.h"
#include "platform/win_types.h"
#include "view/print/record_printer.h"

#include <QPageLayout>
#include <QString>

class QPrinter;

struct PrintJob {
    POINT paperOffset{};    // whole-paper correction, 0.1 mm
    PrintSettings settings; // what the application's settings say
    int fromPage = 1;       // records counted from 1
    int toPage = -1;        // -1: up to the last record
};

enum PrintJobResult : int {
    PRINTJOB_OK = 0,
    PRINTJOB_NO_PRINTER = 1,   // the printer named does not exist
    PRINTJOB_CANNOT_START = 2, // the device or file could not be opened
    PRINTJOB_FAILED = 3,       // the device reported an error while printing
    PRINTJOB_NO_PAGES = 4,     // nothing to print
};

extern const char *const kMsgNoPrinter;
extern const char *const kMsgCannotStartPrint;
extern const char *const kMsgPrintFailed;

// Prints on a printer (a real one, or PDF output when it is set so).
int PrintRecordsOn(QPrinter &printer, platform::MessageTarget *view, const PrintJob &job);

// Prints to a PDF file with the given page (paper size and the printer's
// unprintable margins) at resolution dpi. The file is replaced only by a
// complete PDF: when writing fails, the job fails and an older file stays.
int PrintRecordsToPdf(const QString &path, const QPageLayout &layout, int dpi, platform::MessageTarget *view,
                      const PrintJob &job);
