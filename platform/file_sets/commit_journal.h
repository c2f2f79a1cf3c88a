#pragma once
// The journal of a commit that replaces several files of one folder as a
// unit. It is written, complete and flushed, after every new file has been
// staged beside its target and every old file has a second name, and before
// the first rename; it goes once the last rename has reached the disk. A
// journal found later means the commit was cut short: the commit is then
// finished when every staged file is there and complete, else the old files
// are put back, so the folder never holds a mix of old and new files.
//
// The journal holds file names only, never paths, and every name is checked
// against the targets the caller allows and the program's staging names
// before anything is touched: a damaged or planted journal changes nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct JournalEntry {
    std::string target; // the file replaced or removed
    std::string staged; // the complete new content; empty: the target is removed
    std::string backup; // a second name of the old file; empty: none was made
    bool existed = false; // the target was there before the commit
    uint64_t size = 0, hash = 0; // of the staged content
};

// The journal of a commit beside file: "<folder>/.<file's name>.vlfj".
std::string CommitJournalPath(const std::string &file);

// The content hash the journal keeps of a staged file.
uint64_t JournalHash(const uint8_t *data, size_t size);

// Writes the journal and flushes it and its folder; false when it could not
// be made to last (the commit must then not start).
bool WriteCommitJournal(const std::string &path, const std::vector<JournalEntry> &entries);

// Removes the journal and flushes its folder.
void RemoveCommitJournal(const std::string &path);

enum class JournalOutcome {
    None,       // no journal: nothing was cut short
    Completed,  // the new files were put in place
    RolledBack, // the old files were put back
    Refused,    // damaged, foreign or unusable: no file was touched
    Unresolved, // neither set could be made whole
    Busy,       // the run that writes it is still alive
};

// Finishes or undoes the commit the journal at path describes; targets are
// the only names it may replace or remove. The journal is gone afterwards
// unless the outcome is None or Busy.
JournalOutcome FinishInterruptedCommit(const std::string &path, const std::vector<std::string> &targets);

// Makes the renames and removals in folder last (fsync of the folder).
void FlushFolder(const std::string &folder);

// Test hook: called with the number of renames done before each rename of a
// commit and once after the last; a test ends the process there to cut the
// commit short.
using CommitStepHook = void (*)(int renamesDone);
void SetCommitStepHook(CommitStepHook hook);
void CommitStep(int renamesDone);

} // namespace platform
