#include "platform/sjis.h"
#include "platform/process/termination_signals.h"
#include "platform/window_layer/termination.h"
#include "platform/widget_presenters.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/shutdown.h"
#include "shell/dialogs/settings_dlg.h"
#include "shell/panel/attr_view.h"
#include "shell/panel/field_defaults_dlg.h"
#include "shell/image_load_env/image_load_env.h"
#include "shell/print_cli/print_cli.h"
#include "shell/app/test_hooks.h"
#include "shell/app/vorlan_app.h"
#include "view/form_view/vorlan_view.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <string_view>

namespace {

// The form view of the running frame (the classes carry no meta-object, so
// the view is kept here rather than looked up by type).
CVorlanView *g_pFormView = nullptr;

// The frame around the form view and the attribute panel; their first
// updates run once the frame, its splitter and both panes stand.
QWidget *createMainFrame(CVorlanApp &app) {
    CVorlanView *view = nullptr;
    CvlAttrView *panel = nullptr;
    QWidget *frame = CreateMainFrame(
        app,
        [&view](QWidget *parent) {
            view = new CVorlanView(parent);
            return FormViewParts{view, view, view};
        },
        [&panel](QWidget *parent) {
            panel = new CvlAttrView(parent);
            return AttrPanelParts{panel, panel};
        });
    if (panel)
        panel->OnInitialUpdate();
    if (view)
        view->OnInitialUpdate();
    g_pFormView = view;
    return frame;
}

} // namespace

int main(int argc, char **argv) {
    // Before any thread exists, so that every thread Qt, SANE or the program
    // starts inherits the block and the signals are only ever read on the
    // event loop.
    platform::TakeOverTerminationSignals();
    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvenalia"));
    QApplication::setApplicationName(QStringLiteral("ルミナリス"));
    // Lets the desktop match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("luminaris"));
    // /p and /pt print and end here, with no window and no box.
    if (const std::optional<int> printed = RunCommandLinePrint(QApplication::arguments()))
        return *printed;
    platform::InstallWidgetPresenters();
    // The program speaks Japanese whatever the desktop's language: Qt's own
    // texts (file dialogs, standard buttons) too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // One Japanese face for the whole interface, so that digits beside kana
    // do not switch to another font in mid-text (the status bar, labels).
    for (const char *face : {"IPAexGothic", "IPAPGothic", "IPAGothic"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(face))) {
            QFont ui = QApplication::font();
            ui.setFamily(QString::fromLatin1(face));
            QApplication::setFont(ui);
            break;
        }

    CVorlanApp app;
    ScopedImageLoadEnvironment imageLoadEnv(&app);
    app.SetMainFrameFactory(createMainFrame);
    // The settings dialog edits the field defaults with the panel's pages.
    CEnvSettingsDlg::SetFieldDefaultsEditor(&CFieldDefaultsDlg::EditDefaults);
    InstallTestHooks(app);
    InstallShutdownRoads(app);

    if (!app.InitInstance()) {
        app.ExitInstance();
        return app.m_bPrevInstance ? 0 : 1;
    }
    ReportMainWindowShown(*app.GetMainWnd());
    OpenImageFromTestHook(app.GetMainWnd());
    // `luminaris FORM` opens the form as the open command does; a failure
    // has shown its message and the program goes on with an empty form.
    CVorlanView *view = g_pFormView;
    if (view && argc == 2 && argv[1][0] != '-' && std::string_view(argv[1]) != "/p" &&
        std::string_view(argv[1]) != "/pt") {
        // Absolute, so that the recent-file entry opens it from anywhere.
        view->OpenDocument(QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath().toStdString());
        const int32_t first = view->m_attrList.GetFirstInputField();
        const std::string text = first >= 0 ? view->m_records.GetCell(0, first).value_or("") : "";
        ReportOpenedForm(*app.GetMainWnd(), view->m_attrList.GetCount(), view->m_nRecordCount,
                         platform::SjisToQString(text));
    }
    if (const unsigned command = StartCommandFromTestHook())
        if (auto *frame = dynamic_cast<CMainFrame *>(app.GetMainWnd()))
            QTimer::singleShot(0, frame, [frame, command] {
                frame->OnCommand(command);
                ReportStartCommandRan();
            });
    if (!QuitRequestedByTest() && !platform::TerminationRequested())
        qtApp.exec();
    return app.ExitInstance();
}
