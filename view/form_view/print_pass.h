#pragma once
// One print or preview job of the form view as it passes through prepare,
// begin, a page per record and end, and what a job can come to.
#include "view/print/record_printer.h"

#include <functional>

class QProgressDialog;

enum PrintJobOutcome : int {
    PRINT_DONE = 0,    // every page went to the device
    PRINT_NOT_STARTED, // nothing to print, or the user said no before any page
    PRINT_CANCELLED,   // the user stopped it between pages
    PRINT_FAILED,      // the device refused or reported an error (shown)
    PRINT_BUSY,        // another job runs: none is nested inside it
};

struct PrintPass {
    bool preview = false;
    bool test = false; // the position-correction dialog's one-record print
    int range = 1;     // 0 all, 1 current record, 2 record range
    int from = 1;      // pages = records counted from 1, held to 1..count
    int to = 1;
    int copies = 1;
    PrintSettings settings;
    POINT offset{}; // whole-paper correction of the job, 0.1 mm
    // A preview paints its pages again on every refresh: the job is set up
    // (and its image converted and reduced) on the first pass only.
    mutable bool previewSetUp = false;
};

extern const char *const kMsgNoRecordsToPrint;
extern const char *const kMsgImagePrepareFailed;

// Jobs of more pages than this show a progress dialog with Cancel.
constexpr int kProgressPages = 3;

// Test hook: called after each page the job sends to a printer (not a
// preview), with the progress dialog when one is shown.
void SetPrintPageHookForTest(std::function<void(int page, QProgressDialog *progress)> hook);
