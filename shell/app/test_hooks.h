#pragma once
// Switches that let tests run the real program as a child process without a
// person at the screen. None is set in normal use.
//   LUMINARIS_BOXES_TO_STDERR=1  message boxes are written to standard error
//                                ("[MessageBox] text", one line, with backslash,
//                                CR and LF written as \\, \r and \n) and take their default
//                                answer; the main window reports when shown.
//   LUMINARIS_SPLASH_SECONDS=n   the splash stays up n seconds at least (0: no wait).
//   LUMINARIS_QUIT_ON_STDIN=1    the program ends normally as soon as its
//                                standard input delivers a line or closes.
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
// True once standard input asked the program to end (it may ask before the
// main loop runs, when a quit would be lost).
bool QuitRequestedByTest();
