#pragma once
// The files of one form committed as a unit: each new content is written to
// a temporary file beside its target first, and only when every one of them
// is complete are they renamed over the old files. A rename that fails part
// way puts back the files already replaced, so the folder holds either the
// whole old form or the whole new one. A journal beside the form, written
// before the first rename and removed after the last has reached the disk,
// lets the next open finish or undo a commit that a crash or a power cut
// cut short (FinishInterruptedSave).
#include "platform/atomic_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FormFileSet {
public:
    FormFileSet() = default;
    ~FormFileSet(); // discards whatever was not committed
    FormFileSet(const FormFileSet &) = delete;
    FormFileSet &operator=(const FormFileSet &) = delete;

    // Writes bytes to a temporary file beside target; false on any failure
    // (the temporary file is then gone).
    bool Stage(const std::string &target, const std::vector<uint8_t> &bytes);
    // target is to be gone after the commit (the form has no such file).
    void StageRemoval(const std::string &target);
    // Renames every staged file over its target and removes the removals,
    // under the journal at journalPath (see CommitJournalPath); false (with
    // the old files back in place) when any step fails.
    bool Commit(const std::string &journalPath);
    // errno of the failure that ended the last Stage or Commit (0: none known).
    int LastError() const { return m_nError; }

private:
    struct Entry {
        std::string target;
        std::unique_ptr<platform::AtomicFile> file; // null for a removal
        std::string backup;                         // hard link to the old file
        bool existed = false;
        bool done = false;
        uint64_t size = 0, hash = 0;
    };
    void RollBack();
    std::vector<Entry> m_entries;
    std::string m_journal; // written while the renames run
    int m_nError = 0;
};
