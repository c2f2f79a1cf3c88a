#pragma once
// Switches that let tests run the real program as a child process without a
// person at the screen. None is set in normal use.
//   LUMINARIS_BOXES_TO_STDERR=1  message boxes are written to standard error
//                                ("[MessageBox] text", one line, with backslash,
//                                CR and LF written as \\, \r and \n) and take their default
//                                answer; the main window reports when shown,
//                                and a modal dialog when it opens
//                                ("[Dialog] object name"; it then runs as usual).
//   LUMINARIS_SPLASH_SECONDS=n   the splash stays up n seconds at least (0: no wait).
//   LUMINARIS_QUIT_ON_STDIN=1    the program ends normally as soon as its
//                                standard input delivers a line or closes.
//   LUMINARIS_START_COMMAND=id   once start-up is done the main window runs
//                                the command id (decimal) as from its menu.
class CVorlanApp;
class QWidget;
class QString;

void InstallTestHooks(CVorlanApp &app);
// Writes "[MainWindow] shown normal" or "... maximized" when the boxes go to
// standard error.
void ReportMainWindowShown(const QWidget &window);
// After a form named on the command line was opened (or failed to open):
// writes "[Form] fields F, records R, first 'T', title W" when the boxes go
// to standard error; T is the first record's text of the first input field.
void ReportOpenedForm(const QWidget &window, int fields, int records, const QString &firstText);
// The command LUMINARIS_START_COMMAND names; 0 when none.
unsigned StartCommandFromTestHook();
// After the start command ran: writes "[Command] ran" when the boxes go to
// standard error.
void ReportStartCommandRan();
// When a scan ended (its page, if any, delivered): writes "[Scan] done",
// "[Scan] cancelled" or "[Scan] failed" when the boxes go to standard error.
void ReportScanEnded(const char *how);
// True once standard input asked the program to end (it may ask before the
// main loop runs, when a quit would be lost).
bool QuitRequestedByTest();
