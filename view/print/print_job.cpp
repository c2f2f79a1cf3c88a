#include "view/print/print_job.h"

#include "model/records/record_store.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sjis.h"

#include <QFile>
#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

const char *const kMsgNoPrinter = "プリンタが見つかりません";
const char *const kMsgCannotStartPrint = "印刷を開始できません";
const char *const kMsgPrintFailed = "印刷中にエラーが発生しました";

namespace {

// The PDF writer's output device: the bytes go to a temporary file beside
// the target, which replaces the target only when every byte was written.
// A full disk or a failing device is then a failed job, and the PDF that was
// there before is kept.
class AtomicPdfDevice : public QIODevice {
public:
    bool openTarget(const QString &path) {
        if (!m_file.open(QFile::encodeName(path).toStdString()))
            return false;
        return QIODevice::open(QIODevice::WriteOnly);
    }
    bool commit() { return flush() && m_file.commit(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // The writer hands over many small pieces: they are gathered and written
    // in large blocks.
    qint64 writeData(const char *data, qint64 size) override {
        if (m_failed)
            return -1;
        m_buffer.append(data, size);
        if (m_buffer.size() >= kBlock && !flush())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype kBlock = 1 << 16;
    bool flush() {
        if (!m_failed && !m_buffer.isEmpty() && !m_file.write(m_buffer.constData(), size_t(m_buffer.size())))
            m_failed = true;
        m_buffer.clear();
        return !m_failed;
    }
    platform::AtomicFile m_file;
    QByteArray m_buffer;
    bool m_failed = false;
};

void Tell(const char *utf8) { platform::AfxMessageBox(QString::fromUtf8(utf8), MB_OK | MB_ICONEXCLAMATION); }

int RecordCount(platform::MessageTarget *view) {
    auto *store = reinterpret_cast<CRecordStore *>(platform::SendMessage(view, UM_GETRECORDSTORE));
    return store ? store->GetRecordCount() : 0;
}

// The pages of the job within 1..record count; false when none is left.
bool PageRange(platform::MessageTarget *view, const PrintJob &job, int &from, int &to) {
    const int count = RecordCount(view);
    from = std::max(1, job.fromPage);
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
    AtomicPdfDevice file;
    if (!file.openTarget(path)) {
        Tell(kMsgCannotStartPrint);
        return PRINTJOB_CANNOT_START;
    }
    QPdfWriter writer(&file);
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
    if (!pagesOk || !ended || !file.commit()) {
        Tell(kMsgPrintFailed);
        return PRINTJOB_FAILED;
    }
    return PRINTJOB_OK;
}
