/*
 * Turns a print request on the command line into a print job and an exit code. RunCommandLinePrint
 * first decides whether the arguments ask for printing; if not, it returns nullopt and has touched
 * nothing. Otherwise it loads the settings, picks a printer, fills a local view straight from the
 * form's files and runs the view's print job. A failing step shows a message through Fail and
 * gives exit code 1, and the steps after it are skipped.
 */
#include "shell/print_cli.h"

#include "model/template_file.h"
#include "model/work_image.h"
#include "platform/message_box.h"
#include "platform/rastio.h"
#include "shell/program_folder.h"
#include "shell/vorlan_app.h"
#include "view/form_view/print_pass.h"
#include "view/form_view/vorlan_view.h"
#include "view/print_job.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>

#include <cstdio>

namespace {

const char *const kMsgUsage = "使い方: luminaris /p FORM | /pt FORM PRINTER";
const char *const kMsgCannotReadData = "データを読み込めません";
const char *const kMsgCannotReadImage = "画像データを読み込めません";
const char *const kMsgCannotReadFields = "フィールド情報を読み込めません";

// Case does not count, so "/P" and "-p" both match the pair "/p", "-p".
bool Is(const QString &arg, const char *slash, const char *dash) {
    return arg.compare(QLatin1String(slash), Qt::CaseInsensitive) == 0 ||
           arg.compare(QLatin1String(dash), Qt::CaseInsensitive) == 0;
}

// The result is 1 so that a caller can return it directly as its own failure code. With a `what`,
// the text reads "message: what".
int Fail(const char *utf8, const QString &what = {}) {
    QString text = QString::fromUtf8(utf8);
    if (!what.isEmpty())
        text += QStringLiteral(": ") + what;
    platform::AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

// FORM is a base name or any of its four files.
QString BaseName(const QString &form) {
    // "forms/a.1.VLD" gives the absolute path of "forms/a.1": completeBaseName drops only the last
    // suffix. A name with another suffix, such as "a.1", is kept whole, so a base name may contain
    // dots.
    const QFileInfo info(form);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("vld") || suffix == QLatin1String("vlt") || suffix == QLatin1String("vlf") ||
        suffix == QLatin1String("vlp"))
        return info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    return info.absoluteFilePath();
}

// The model's readers take byte strings, so the path goes through Qt's file name encoding.
std::string Local(const QString &path) { return QFile::encodeName(path).toStdString(); }

// The four files into the view, as opening the form does: records, image
// (its resolution), fields, attributes; the correction from the data file.
int LoadForm(CVorlanView &view, const QString &base) {
    // Success is 0 for Open, 1 for the template reader and true for the attribute reader; the
    // tests below differ for that reason. A failure can leave the view partly filled, so the
    // caller prints only after 0.
    const QString data = base + QStringLiteral(".vld");
    if (!QFileInfo(data).isFile() || view.m_records.Open(Local(data)) != 0)
        return Fail(kMsgCannotReadData, data);
    const QString image = base + QStringLiteral(".vlp");
    CPictInfo pict;
    InitCPictInfo(&pict);
    std::string imageName = Local(image);
    // The descriptor borrows imageName's buffer, so imageName must stay alive and unchanged while
    // pict is in use.
    pict.pszFileName = imageName.data();
    if (!QFileInfo(image).isFile() || LookImageInfo(&pict) < 0 || pict.nDpi <= 0)
        return Fail(kMsgCannotReadImage, image);
    g_wImageDpi = WORD(pict.nDpi);
    int16_t dpi = int16_t(pict.nDpi);
    if (ReadTmplFileWithDpi(view.m_tmpl, Local(base + QStringLiteral(".vlt")), dpi) != 1 ||
        !view.m_attrList.ReadFile(Local(base + QStringLiteral(".vlf"))))
        return Fail(kMsgCannotReadFields, base);
    // Reached only when the four files were accepted; these members describe the form to the print
    // job, starting at the first record.
    view.m_strImageFile = imageName;
    view.m_nRecordCount = view.m_records.GetRecordCount();
    view.m_nCurRecord = 0;
    const POINT offset = view.m_records.GetPaperOffset();
    view.m_nPaperOffsetX = offset.x;
    view.m_nPaperOffsetY = offset.y;
    return 0;
}

// A null name asks for the default printer. nullopt means that no such printer exists, which is
// left to the caller to report.
std::optional<PrinterSetup> ChoosePrinter(const QString *name) {
    PrinterSetup setup;
    if (!name) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return std::nullopt;
        setup.printerName = info.printerName();
        return setup;
    }
    // Tested before the printer lookup, so a name such as "out.PDF" is always taken as a file.
    // Only this branch sets a page layout.
    if (name->endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        setup.pdf = true;
        setup.outputFile = QFileInfo(*name).absoluteFilePath();
        // The default printer's paper when there is one, else A4.
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        const QPageSize size = info.isNull() ? QPageSize(QPageSize::A4) : info.defaultPageSize();
        setup.layout = QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
        return setup;
    }
    if (QPrinterInfo::printerInfo(*name).isNull())
        return std::nullopt;
    setup.printerName = *name;
    return setup;
}

} // namespace

std::optional<int> RunCommandLinePrint(const QStringList &arguments) {
    if (arguments.size() < 2)
        return std::nullopt;
    // arguments[0] is the program, so the switch is at 1, the form at 2 and the printer at 3.
    // "/pt" therefore needs exactly 4 entries and "/p" exactly 3.
    const bool named = Is(arguments[1], "/pt", "-pt");
    if (!named && !Is(arguments[1], "/p", "-p"))
        return std::nullopt;
    if (arguments.size() != (named ? 4 : 3))
        return Fail(kMsgUsage);

    // The settings the window would print with (text only, print scale,
    // margins), read and never written back.
    CVorlanApp app;
    app.m_szAppDir = FindProgramFolder();
    app.LoadSettings();

    // Chosen before the form is read, so a missing printer is reported without opening any form
    // file.
    const std::optional<PrinterSetup> printer = ChoosePrinter(named ? &arguments[3] : nullptr);
    if (!printer)
        return Fail(kMsgNoPrinter, named ? arguments[3] : QString());

    CVorlanView view;
    int result = LoadForm(view, BaseName(arguments[2]));
    if (result == 0) {
        // The choice is stored both in the application-wide setup and in the view before the job
        // starts.
        AppPrinter() = *printer;
        view.SetPrinter(*printer);
        view.m_nPrintRange = 0; // every record
        view.m_nPrintCopies = 1;
        result = view.RunPrintJob() == PRINT_DONE ? 0 : 1;
    }
    // The image is the user's form, not a work file of the view's.
    view.m_strImageFile.clear();
    return result;
}
