#pragma once
// Names for the undo snapshot files. They carry the program's "vlf" prefix
// and the process id, so that files left behind by a run that crashed can be
// told from those of a run that still works (another window of tests, a
// second program started meanwhile) and removed safely.
#include <string>

namespace platform {

// "vlfu<pid>-": the prefix of this process's snapshot files.
std::string OwnSnapshotPrefix();

// Removes "<folder>/vlfu<pid>-*" files whose process no longer exists;
// returns how many were removed.
int RemoveSnapshotsOfEndedRuns(const std::string &folder);

} // namespace platform
