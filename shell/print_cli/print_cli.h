#pragma once
// Printing from the command line: `luminaris /p FORM` prints every record of
// the form on the default printer, `/pt FORM PRINTER` on the named one (a
// PRINTER ending in ".pdf" is a file to print to); `-p` and `-pt` as well. No
// window is shown and nothing is asked: messages go to standard error.
#include <QStringList>

#include <optional>

// The process's exit code (0 printed, 1 not) when the arguments ask for
// printing; nullopt otherwise. Runs before any presenter is installed.
std::optional<int> RunCommandLinePrint(const QStringList &arguments);
