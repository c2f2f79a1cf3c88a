#pragma once
// Where the program keeps its "Work" folder, its settings file and its start
// file: the executable's folder when it is writable, else the per-user data
// folder. LUMINARIS_HOME names another folder (tests run the program in a
// folder of their own this way).
#include <string>

constexpr char kProgramFolderVariable[] = "LUMINARIS_HOME";

// The folder with a trailing '/', created when it is missing; empty when no
// usable folder could be found or made.
std::string FindProgramFolder();
