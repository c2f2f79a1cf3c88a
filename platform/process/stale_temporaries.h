#pragma once
// Temporary files that runs of the program left behind when they were
// killed or crashed: working copies in the temporary and work folders,
// half-written files and second names of old files beside a form. Each name
// carries the run's process id (see RunTag), so only files of runs that no
// longer exist are taken, and only the user's own.
#include <string>
#include <vector>

namespace platform {

// True when no process pid exists any more (one that exists but is someone
// else's counts as alive).
bool ProcessEnded(long pid);

struct TemporaryKind {
    std::string prefix;                // e.g. "vlf", "Temp", ".form.vld."
    std::vector<std::string> suffixes; // e.g. ".tmp"; "" for none
};

// True when name is "<prefix><pid>-<six letters or digits><suffix>" of one
// of the kinds, pid naming a process that no longer exists.
bool IsTemporaryOfEndedRun(const std::string &name, const std::vector<TemporaryKind> &kinds);

// Removes the user's own regular files in folder that IsTemporaryOfEndedRun
// names; returns how many were removed.
int RemoveTemporariesOfEndedRuns(const std::string &folder, const std::vector<TemporaryKind> &kinds);

} // namespace platform
