#pragma once
// Ending from outside takes the road of closing the main window: SIGTERM and
// SIGINT, and the desktop session asking the program to commit its data. The
// view is asked about a modified form, the settings are saved and the start
// file is released, as when the user closes the window.
class CVorlanApp;

void InstallShutdownRoads(CVorlanApp &app);
