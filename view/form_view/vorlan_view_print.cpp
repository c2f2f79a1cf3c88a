// Printing: the print commands, the printer's metrics and the paper
// questions the canvas asks, and the job itself: prepare (the range, the
// test print, the form image), begin, a page per record, end.
#include "view/form_view/vorlan_view.h"

#include "model/image/work_image.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window_layer/modal_dialog.h"
#include "view/commands/view_flags.h"
#include "view/form_view/print_pass.h"
#include "view/form_view/view_host.h"
#include "view/print/print_dc.h"
#include "view/print/print_job.h"
#include "view/print_dialogs/paper_offset_dlg.h"
#include "view/print_dialogs/paper_offset_run.h"
#include "view/print_dialogs/print_dlg.h"
#include "view/print_dialogs/test_print_state.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>

const char *const kMsgNoRecordsToPrint = "印刷するレコードがありません";
const char *const kMsgImagePrepareFailed =
    "画像データを準備中にエラーが発生しました\r\n画像は印刷されません\r\n続けますか？";

namespace {

std::function<void(int, QProgressDialog *)> g_pageHook;

// The preview shows the page at about this many pixels an inch; the form
// image is reduced to it once rather than scaled down on every repaint.
constexpr double kPreviewDpi = 150;

QString Utf8(const char *text) {
    return QString::fromUtf8(text);
}

int Thousandths(double inches) {
    return int(std::lround(inches * 1000));
}

// The form image of the job: grey for the preview, bi-level for printing.
// Null (with everything it took freed) when it cannot be read.
CPictInfo *LoadJobImage(const std::string &file, bool preview) {
    if (file.empty())
        return nullptr;
    static char name[260];
    if (file.size() >= sizeof name)
        return nullptr;
    std::copy(file.begin(), file.end(), name);
    name[file.size()] = 0;
    auto *pict = new CPictInfo;
    InitCPictInfo(pict);
    pict->pszFileName = name;
    bool ok = LookImageInfo(pict) >= 0;
    if (ok && preview && pict->nBitCount == 1) {
        CPictInfo stored;
        InitCPictInfo(&stored);
        stored.pszFileName = name;
        ok = LookImageInfo(&stored) >= 0 && LoadImageFileProc(&stored, PICT_LOAD_ASIS, 0) >= 0 &&
             MakeGrayScaleDataFromBinData(&stored, pict) >= 0;
        ClearCPictInfo(&stored);
    } else if (ok) {
        ok = LoadImageFileProc(pict, preview ? PICT_LOAD_GRAY : PICT_LOAD_BILEVEL, 0) >= 0;
    }
    if (ok) {
        g_hPrintDib = GlobalAlloc(GHND, 44);
        ok = g_hPrintDib && ConvertCPictToDIB(pict, &g_hPrintDib) >= 0;
    }
    if (!ok) {
        if (g_hPrintDib)
            g_hPrintDib = GlobalFree(g_hPrintDib);
        ClearCPictInfo(pict);
        delete pict;
        return nullptr;
    }
    return pict;
}

void FreeJobImage() {
    if (g_pPrintPict) {
        ClearCPictInfo(g_pPrintPict);
        delete g_pPrintPict;
        g_pPrintPict = nullptr;
    }
}

// A PDF left half written by a failed or cancelled job is not kept.
void RemovePartialOutput(const QPrinter &printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
}

} // namespace

void SetPrintPageHookForTest(std::function<void(int, QProgressDialog *)> hook) {
    g_pageHook = std::move(hook);
}

// ---- the printer copy and its metrics

void CVorlanView::SetPrinter(const PrinterSetup &setup) {
    m_printer = setup;
}

PrinterSetup CVorlanView::CopyPrinter() const {
    return m_printer ? *m_printer : AppPrinter();
}

LRESULT CVorlanView::OnPrinterChanged(LPARAM setup) {
    if (const PrinterSetup *given = platform::FromLParam<const PrinterSetup>(setup))
        SetPrinter(*given);
    ReadPrinterMetrics();
    return 0;
}

void CVorlanView::ReadPrinterMetrics() {
    // The first reading (the view's first update) also takes the view's copy.
    if (!m_printer)
        m_printer = AppPrinter();
    // Without a printer that can be opened the metrics stay as they are.
    const PrinterSetup setup = AppPrinter();
    if (!PrinterSetupUsable(setup))
        return;
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSetup(setup, printer);
    if (!printer.isValid())
        return;
    const QPageLayout layout = printer.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Inch);
    const QRectF paint = layout.paintRect(QPageLayout::Inch);
    m_sizePaper = SIZE{Thousandths(full.width()), Thousandths(full.height())};
    m_ptPrinterOffset = POINT{Thousandths(paint.left() - full.left()), Thousandths(paint.top() - full.top())};
    const SIZE printable{Thousandths(paint.width()), Thousandths(paint.height())};
    m_sizeUnprintable = SIZE{m_sizePaper.cx - m_ptPrinterOffset.x - printable.cx,
                             m_sizePaper.cy - printable.cy - m_ptPrinterOffset.y};
}

// ---- the commands

void CVorlanView::OnFilePrint(int rangeShown) {
    if (g_bPrinting)
        return;
    CViewHost *app = GetViewHost();
    if (!m_printer)
        m_printer = AppPrinter();
    const int keptRange = m_nPrintRange, keptFrom = m_nPrintFrom, keptTo = m_nPrintTo,
              keptCopies = m_nPrintCopies;
    const int keptTextOnly = app ? app->m_env.bPrintTextOnly : 0;
    for (;;) {
        const int count = std::max(1, m_records.GetRecordCount());
        PrintDlgChoices start;
        start.printer = AppPrinter();
        start.range = rangeShown >= 0 ? rangeShown : m_nPrintRange & 3;
        rangeShown = -1; // once: a dialog shown again shows the choices made
        start.maxPage = count;
        start.from = std::clamp(m_nPrintFrom, 1, count);
        start.to = (m_nPrintTo == -1 || m_nPrintTo > count) ? count : std::max(m_nPrintTo, 1);
        start.copies = std::max(1, m_nPrintCopies);
        start.textOnly = app ? app->m_env.bPrintTextOnly : 0;
        CPrintDlg dlg(start, this);
        if (platform::RunModalDialog(dlg) != QDialog::Accepted)
            break;
        const PrintDlgChoices chosen = dlg.choices();
        AppPrinter() = chosen.printer;
        if (app)
            app->m_env.bPrintTextOnly = chosen.textOnly;
        m_nPrintRange = chosen.range;
        if (chosen.range == PRINT_RANGE_PAGES) {
            m_nPrintFrom = chosen.from;
            m_nPrintTo = chosen.to;
        }
        m_nPrintCopies = chosen.copies;
        if (dlg.offsetRequested()) {
            RunPaperOffsetDialog(window(), this, [this](unsigned id) { ExecuteCommand(id); });
            continue; // the print dialog again, with the choices just made
        }
        SetPrinter(chosen.printer);
        RunPrintJob();
        return;
    }
    // Cancel: the application's printer and every choice as before.
    AppPrinter() = CopyPrinter();
    m_nPrintRange = keptRange;
    m_nPrintFrom = keptFrom;
    m_nPrintTo = keptTo;
    m_nPrintCopies = keptCopies;
    if (app)
        app->m_env.bPrintTextOnly = keptTextOnly;
}

void CVorlanView::OnFilePrintDirect() {
    RunPrintJob();
}

void CVorlanView::OnTestPrint() {
    RunPrintJob();
}

void CVorlanView::OnFilePrintPreview() {
    if (g_bPrinting)
        return;
    PrintPass pass;
    pass.preview = true;
    bool printAfter = false;
    if (OnPreparePrinting(pass)) {
        QPrinter printer(QPrinter::HighResolution);
        ApplyPrinterSetup(AppPrinter(), printer);
        QPrintPreviewDialog dlg(&printer, this);
        // Printing goes through the print command (its dialog, copies and
        // checks), not the preview's own button, which would print the
        // preview's reduced pages.
        const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction *action : dlg.findChildren<QAction *>())
            if (action->text() == print)
                action->setVisible(false);
        // Qt's preview has no buttons of its own: 印刷 hands over to the
        // print command once the preview has closed, 閉じる (and Esc) closes.
        auto *buttons = new QHBoxLayout;
        auto *btnPrint = new QPushButton(Utf8("印刷(&P)..."), &dlg);
        btnPrint->setObjectName(QStringLiteral("PreviewPrint"));
        btnPrint->setAutoDefault(false);
        auto *btnClose = new QPushButton(Utf8("閉じる"), &dlg);
        btnClose->setObjectName(QStringLiteral("PreviewClose"));
        btnClose->setDefault(true);
        buttons->addStretch();
        buttons->addWidget(btnPrint);
        buttons->addWidget(btnClose);
        if (auto *box = qobject_cast<QBoxLayout *>(dlg.layout()))
            box->addLayout(buttons);
        QObject::connect(btnPrint, &QPushButton::clicked, &dlg, [&] {
            printAfter = true;
            dlg.accept();
        });
        QObject::connect(btnClose, &QPushButton::clicked, &dlg, &QDialog::reject);
        // A whole page in sight: most of the screen's height, a page wide.
        if (const QScreen *screen = window() ? window()->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const int height = area.height() * 9 / 10;
            dlg.resize(std::min(area.width() * 9 / 10, height * 4 / 5 + 120), height);
        }
        if (auto *widget = dlg.findChild<QPrintPreviewWidget *>())
            widget->fitInView();
        OnBeginPrinting(pass);
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                         [this, &pass](QPrinter *device) { PrintPages(*device, pass); });
        platform::RunModalDialog(dlg);
    }
    OnEndPrinting(pass);
    // The preview showed every record: the print dialog offers them all.
    if (printAfter)
        OnFilePrint(PRINT_RANGE_ALL);
}

int CVorlanView::RunPrintJob() {
    // One job at a time: a print asked for while one runs (a test print from
    // a dialog opened meanwhile) is refused, not nested.
    if (g_bPrinting)
        return PRINT_BUSY;
    // The job prints on the application's printer (the view's copy is what
    // a cancelled print dialog puts back); without one nothing is prepared.
    QPrinter printer(QPrinter::HighResolution);
    const PrinterSetup setup = AppPrinter();
    ApplyPrinterSetup(setup, printer);
    if (!PrinterSetupUsable(setup) || !printer.isValid()) {
        platform::AfxMessageBox(Utf8(kMsgNoPrinter), MB_OK | MB_ICONEXCLAMATION);
        return PRINT_FAILED;
    }
    if (setup.pdf && setup.outputFile.isEmpty()) {
        platform::AfxMessageBox(Utf8(kMsgNoPrintFile), MB_OK | MB_ICONEXCLAMATION);
        return PRINT_FAILED;
    }
    PrintPass pass;
    if (!OnPreparePrinting(pass)) {
        OnEndPrinting(pass);
        return PRINT_NOT_STARTED;
    }
    OnBeginPrinting(pass);
    const int outcome = PrintPages(printer, pass);
    OnEndPrinting(pass);
    return outcome;
}

// ---- the job's steps

bool CVorlanView::OnPreparePrinting(PrintPass &pass) {
    g_hPrintDib = nullptr;
    CViewHost *app = GetViewHost();
    pass.settings = app ? PrintSettingsOf(*app, g_wImageDpi) : PrintSettings{};
    pass.settings.nImageDpi = g_wImageDpi;
    if (m_records.GetRecordCount() <= 0) {
        platform::AfxMessageBox(Utf8(kMsgNoRecordsToPrint), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!pass.preview && g_bPaperOffsetDlgOpen) {
        // The test print: the current record once, at the dialog's offsets,
        // which the view holds unmarked until the dialog is settled.
        pass.test = true;
        int offset[2] = {g_ptTestPrintOffset.x, g_ptTestPrintOffset.y};
        platform::SendMessage(this, UM_SETPAPEROFFSET, 0, platform::ToLParam(offset));
        pass.range = PRINT_RANGE_CURRENT;
        pass.copies = 1;
    } else {
        pass.range = m_nPrintRange & 3;
        pass.from = m_nPrintFrom;
        pass.to = m_nPrintTo;
        pass.copies = std::max(1, m_nPrintCopies);
    }
    pass.offset = POINT{m_nPaperOffsetX, m_nPaperOffsetY};
    if (!pass.settings.bPrintTextOnly) {
        g_pPrintPict = LoadJobImage(m_strImageFile, pass.preview);
        if (!g_pPrintPict &&
            platform::AfxMessageBox(Utf8(kMsgImagePrepareFailed), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    return true;
}

void CVorlanView::OnBeginPrinting(PrintPass &pass) {
    // The range the job prints, held to the records there are now: a stored
    // range may be from before records were deleted, and -1 means the last.
    const int count = m_records.GetRecordCount();
    if (pass.preview || pass.range == PRINT_RANGE_ALL) {
        pass.from = 1;
        pass.to = count;
    } else if (pass.range == PRINT_RANGE_CURRENT) {
        pass.from = pass.to = std::clamp(m_nCurRecord, 0, count - 1) + 1;
    } else {
        pass.from = std::clamp(pass.from, 1, count);
        pass.to = pass.to < 0 ? count : std::clamp(pass.to, pass.from, count);
    }
    g_bPrinting = 1;
}

int CVorlanView::PrintPages(QPrinter &printer, const PrintPass &pass) {
    // Copies the device cannot make itself are printed set after set.
    int loops = 1;
    if (!pass.preview && pass.copies > 1) {
        if (printer.outputFormat() == QPrinter::NativeFormat && printer.supportsMultipleCopies())
            printer.setCopyCount(pass.copies);
        else
            loops = pass.copies;
    }
    const int pages = pass.to - pass.from + 1;
    const int total = pages * loops;
    QPainter painter;
    if (!painter.begin(&printer)) {
        platform::AfxMessageBox(Utf8(kMsgCannotStartPrint), MB_OK | MB_ICONEXCLAMATION);
        return PRINT_FAILED;
    }
    PrintDeviceCaps caps = CapsOfPagedDevice(printer);
    if (pass.preview) {
        caps.preview = true;
        caps.previewDpi = kPreviewDpi;
    }
    // No window is shown for a view that is not on screen (printing from
    // the command line).
    std::unique_ptr<QProgressDialog> progress;
    if (!pass.preview && total > kProgressPages && isVisible()) {
        progress = std::make_unique<QProgressDialog>(Utf8("印刷中..."), Utf8("キャンセル"), 0, total, this);
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    bool ok = true, cancelled = false;
    {
        CPrintDC dc(painter, caps);
        if (pass.preview && pass.previewSetUp) {
            dc.SetMapModeTwips();
        } else {
            SetupPrintMetrics(dc, pass.offset.x, pass.offset.y, pass.settings);
            pass.previewSetUp = pass.preview;
        }
        int done = 0;
        for (int loop = 0; loop < loops && ok && !cancelled; ++loop) {
            for (int page = pass.from; page <= pass.to; ++page) {
                if (done > 0 && !printer.newPage()) {
                    ok = false;
                    break;
                }
                CPrintInfo info;
                info.m_nCurPage = page;
                info.m_bPreview = pass.preview;
                info.m_nMinPage = pass.from;
                info.m_nMaxPage = pass.to;
                PrintRecord(dc, info, this);
                ++done;
                if (progress)
                    progress->setValue(done);
                if (!pass.preview && g_pageHook)
                    g_pageHook(page, progress.get());
                if (progress && progress->wasCanceled()) {
                    cancelled = true;
                    break;
                }
            }
        }
        // What the pages held back is shown now, before the job's verdict
        // (for a preview when it closes).
        if (!pass.preview)
            FreePrintImages();
    }
    if (cancelled && printer.outputFormat() == QPrinter::NativeFormat)
        printer.abort();
    const bool ended = painter.end();
    progress.reset();
    if (pass.preview)
        return PRINT_DONE;
    if (cancelled) {
        RemovePartialOutput(printer);
        return PRINT_CANCELLED;
    }
    if (!ok || !ended || printer.printerState() == QPrinter::Error) {
        RemovePartialOutput(printer);
        platform::AfxMessageBox(Utf8(kMsgPrintFailed), MB_OK | MB_ICONEXCLAMATION);
        return PRINT_FAILED;
    }
    return PRINT_DONE;
}

void CVorlanView::OnEndPrinting(const PrintPass &pass) {
    FreePrintImages();
    if (pass.preview && m_nMode == MODE_INPUT && !m_dwaSelection.empty())
        SendEditor(FE_OPEN, LPARAM(m_dwaSelection.front()));
    if (pass.test && g_pTestPrintDlg) {
        g_pTestPrintDlg->raise();
        g_pTestPrintDlg->activateWindow();
    }
    FreeJobImage();
    g_bPrinting = 0;
}

// ---- the paper questions of the canvas and the frame

LRESULT CVorlanView::OnGetPrintMargins(LPARAM rect) {
    if (RECT *out = platform::FromLParam<RECT>(rect))
        *out = RECT{m_ptPrinterOffset.x, m_ptPrinterOffset.y, m_sizeUnprintable.cx, m_sizeUnprintable.cy};
    return 0;
}

LRESULT CVorlanView::OnGetPaperSize(LPARAM size) {
    if (int *out = platform::FromLParam<int>(size)) {
        out[0] = m_sizePaper.cx;
        out[1] = m_sizePaper.cy;
    }
    return 0;
}

LRESULT CVorlanView::OnGetPaperOffset(LPARAM offset) {
    if (int *out = platform::FromLParam<int>(offset)) {
        out[0] = m_nPaperOffsetX;
        out[1] = m_nPaperOffsetY;
    }
    return 0;
}

LRESULT CVorlanView::OnSetPaperOffset(WPARAM markModified, LPARAM offset) {
    if (const int *in = platform::FromLParam<const int>(offset)) {
        m_nPaperOffsetX = in[0];
        m_nPaperOffsetY = in[1];
    }
    if (markModified)
        if (CViewHost *app = GetViewHost())
            app->m_bModified = TRUE;
    return 0;
}
