#pragma once
// The program's help: a Japanese user guide in HTML beside the program
// ("help/index.html"), or in the source tree while developing.
#include <string>

// The guide's path, or "" when it is nowhere.
std::string FindHelpFile(const std::string &programFolder);

// Opens the guide in the desktop's viewer; a missing guide or a desktop
// that does not take it gets a message. true when it was opened.
bool OpenHelp(const std::string &programFolder);

extern const char *const kMsgHelpMissing;
extern const char *const kMsgHelpNotOpened;
