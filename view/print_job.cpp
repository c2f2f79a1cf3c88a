/*
 * Prints a run of records, one to a page, on a printer or into a PDF file. Both entry points take
 * the same path: fix the page range, begin the painter, let DrawPages paint, end the painter and
 * only then judge the result. A job without pages returns first, with no message and the device
 * untouched. The other failures show a message box and return their own code, so a caller need not
 * tell the user again.
 */
#include "view/print_job.h"

#include "model/record_store.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sjis.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

const char *const kMsgNoPrinter = "プリンタが見つかりません";
const char *const kMsgCannotStartPrint = "印刷を開始できません";
const char *const kMsgPrintFailed = "印刷中にエラーが発生しました";

namespace {

void Tell(const char *utf8) { platform::AfxMessageBox(QString::fromUtf8(utf8), MB_OK | MB_ICONEXCLAMATION); }

int RecordCount(platform::MessageTarget *view) {
    // The view answers with the store's address as the message result. A zero answer counts as no
    // records, which makes PageRange fail.
    auto *store = reinterpret_cast<CRecordStore *>(platform::SendMessage(view, UM_GETRECORDSTORE));
    return store ? store->GetRecordCount() : 0;
}

// The pages of the job within 1..record count; false when none is left.
bool PageRange(platform::MessageTarget *view, const PrintJob &job, int &from, int &to) {
    const int count = RecordCount(view);
    from = std::max(1, job.fromPage);
    // A negative last page means up to the end. With 10 records, pages 0 to -1 become 1 to 10,
    // while a job from 12 gives 12 to 10 and is refused.
    to = (job.toPage < 0 || job.toPage > count) ? count : job.toPage;
    return from <= to;
}

// Draws the pages; newPage starts each page after the first. False when
// the device refused a new page.
template <typename NewPage>
bool DrawPages(QPainter &painter, const PrintDeviceCaps &caps, platform::MessageTarget *view, const PrintJob &job,
               int from, int to, NewPage newPage) {
    CPrintDC dc(painter, caps);
    SetupPrintMetrics(dc, job.paperOffset.x, job.paperOffset.y, job.settings);
    bool ok = true;
    for (int page = from; page <= to && ok; ++page) {
        // Beginning the painter has already opened the first page, so a new one is asked for from
        // the second page on; otherwise the job would start with a blank sheet.
        if (page > from && !newPage()) {
            ok = false;
            break;
        }
        CPrintInfo info;
        info.m_nCurPage = page;
        info.m_nMinPage = from;
        info.m_nMaxPage = to;
        PrintRecord(dc, info, view);
    }
    // The messages held back while painting come after the pages, but
    // before the job's own verdict.
    FreePrintImages();
    return ok;
}

} // namespace

int PrintRecordsOn(QPrinter &printer, platform::MessageTarget *view, const PrintJob &job) {
    int from = 0, to = 0;
    if (!PageRange(view, job, from, to))
        return PRINTJOB_NO_PAGES;
    // Without an output file the job needs a real printer of that name.
    if (printer.outputFileName().isEmpty() &&
        (!printer.isValid() || QPrinterInfo::printerInfo(printer.printerName()).isNull())) {
        Tell(kMsgNoPrinter);
        return PRINTJOB_NO_PRINTER;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        Tell(kMsgCannotStartPrint);
        return PRINTJOB_CANNOT_START;
    }
    const PrintDeviceCaps caps = CapsOfPagedDevice(printer);
    const bool pagesOk = DrawPages(painter, caps, view, job, from, to, [&] { return printer.newPage(); });
    // The painter is ended even after a refused page, and before the printer's state is read,
    // because ending can itself fail while the last output is finished.
    const bool ended = painter.end();
    if (!pagesOk || !ended || printer.printerState() == QPrinter::Error) {
        Tell(kMsgPrintFailed);
        return PRINTJOB_FAILED;
    }
    return PRINTJOB_OK;
}

int PrintRecordsToPdf(const QString &path, const QPageLayout &layout, int dpi, platform::MessageTarget *view,
                      const PrintJob &job) {
    int from = 0, to = 0;
    if (!PageRange(view, job, from, to))
        return PRINTJOB_NO_PAGES;
    QPdfWriter writer(path);
    // Resolution and layout are set before the painter begins, so the first page and the caps read
    // from the writer already have them.
    writer.setResolution(dpi);
    writer.setPageLayout(layout);
    writer.setCreator(platform::ProductName());
    QPainter painter;
    if (!painter.begin(&writer)) {
        Tell(kMsgCannotStartPrint);
        return PRINTJOB_CANNOT_START;
    }
    const PrintDeviceCaps caps = CapsOfPagedDevice(writer);
    const bool pagesOk = DrawPages(painter, caps, view, job, from, to, [&] { return writer.newPage(); });
    const bool ended = painter.end();
    // The file is looked at after the painter has ended. A missing or empty file counts as failed
    // even when each drawing step reported success.
    if (!pagesOk || !ended || !QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        Tell(kMsgPrintFailed);
        return PRINTJOB_FAILED;
    }
    return PRINTJOB_OK;
}
