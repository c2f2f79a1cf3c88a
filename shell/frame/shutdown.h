#pragma once
// Ending from outside takes the road of closing the main window.
// SIGTERM, SIGINT and SIGHUP end the run at once without a question: any box
// or dialog that is open gives up, the form's changes are not asked about,
// and the settings, the bar layout, the start file and the work files are
// dealt with as when the user closes the window. The desktop session asking
// the program to commit its data still lets the view ask about a modified
// form, through the session manager.
class CVorlanApp;

void InstallShutdownRoads(CVorlanApp &app);

// The signals' road: ends every question, closes the main window and leaves
// the main loop (and any loop nested in it).
void EndRunFromOutside(CVorlanApp &app);
