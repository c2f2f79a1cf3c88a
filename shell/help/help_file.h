#pragma once
// The program's help: a Japanese user guide in HTML ("help/index.html").
// An installed program finds it under the install prefix's share folder, a
// copied one beside itself, and a program still in its build tree in the
// source tree.
#include <string>
#include <vector>

// The folders the guide is looked for in, in order, for a program whose
// executable lies in exeFolder. The source tree is among them only while
// exeFolder is inside the build tree.
std::vector<std::string> HelpFolders(const std::string &exeFolder);

// The guide's path, or "" when it is in none of the folders.
std::string FindHelpFile(const std::string &exeFolder);

// The message for a guide found nowhere: names every folder looked in.
std::string HelpMissingMessage(const std::vector<std::string> &folders);

// The folder of the running executable.
std::string ExecutableFolder();

// Opens the guide in the desktop's viewer; a missing guide or a desktop
// that does not take it gets a message. true when it was opened.
bool OpenHelp(const std::string &exeFolder);

extern const char *const kMsgHelpNotOpened;
