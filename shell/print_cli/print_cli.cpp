#include "shell/print_cli/print_cli.h"

#include "platform/message_box.h"
#include "platform/process/termination_signals.h"
#include "platform/window_layer/modal_dialog.h"
#include "shell/image_load_env/image_load_env.h"
#include "shell/app/program_folder.h"
#include "shell/app/vorlan_app.h"
#include "view/form_view/print_pass.h"
#include "view/form_view/vorlan_view.h"
#include "view/print/print_job.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>

#include <cstdio>

namespace {

const char *const kMsgUsage = "使い方: luminaris /p FORM | /pt FORM PRINTER";

bool Is(const QString &arg, const char *slash, const char *dash) {
    return arg.compare(QLatin1String(slash), Qt::CaseInsensitive) == 0 ||
           arg.compare(QLatin1String(dash), Qt::CaseInsensitive) == 0;
}

int Fail(const char *utf8, const QString &what = {}) {
    QString text = QString::fromUtf8(utf8);
    if (!what.isEmpty())
        text += QStringLiteral(": ") + what;
    platform::AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

std::optional<PrinterSetup> ChoosePrinter(const QString *name) {
    PrinterSetup setup;
    if (!name) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return std::nullopt;
        setup.printerName = info.printerName();
        return setup;
    }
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
    const bool named = Is(arguments[1], "/pt", "-pt");
    if (!named && !Is(arguments[1], "/p", "-p"))
        return std::nullopt;
    // No window reads the ending signals here: Ctrl+C and SIGTERM stop the
    // printing as they stop any command.
    platform::GiveBackTerminationSignals();
    if (arguments.size() != (named ? 4 : 3))
        return Fail(kMsgUsage);

    // The settings the window would print with (text only, print scale,
    // margins), read and never written back.
    CVorlanApp app;
    app.m_szAppDir = FindProgramFolder();
    app.LoadSettings();

    const std::optional<PrinterSetup> printer = ChoosePrinter(named ? &arguments[3] : nullptr);
    if (!printer)
        return Fail(kMsgNoPrinter, named ? arguments[3] : QString());

    // Nothing may wait for an answer: a dialog the open would show is
    // cancelled, and message boxes (no presenter) go to standard error.
    platform::SetModalDialogPresenter([](QDialog &) { return int(QDialog::Rejected); });
    QDir().mkpath(QString::fromStdString(app.WorkFolderPath()));
    ScopedImageLoadEnvironment imageLoad(&app);

    // The form is opened in a view that is never shown, for printing only:
    // no display image, no cells, and no image at all when only the text is
    // printed.
    CVorlanView view;
    view.resize(800, 600);
    view.OnInitialUpdate();
    int result = 1;
    const std::string form = QFile::encodeName(arguments[2]).toStdString();
    if (view.OpenDocumentForPrint(form, !app.m_env.bPrintTextOnly)) {
        AppPrinter() = *printer;
        view.SetPrinter(*printer);
        view.m_nPrintRange = 0; // every record
        view.m_nPrintCopies = 1;
        result = view.RunPrintJob() == PRINT_DONE ? 0 : 1;
    }
    return result;
}
