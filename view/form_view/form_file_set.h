#pragma once
// The files of one form committed as a unit: each new content is written to
// a temporary file beside its target first, and only when every one of them
// is complete are they renamed over the old files. A rename that fails part
// way puts back the files already replaced, so the folder holds either the
// whole old form or the whole new one.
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
    // Renames every staged file over its target and removes the removals;
    // false (with the old files back in place) when any step fails.
    bool Commit();

private:
    struct Entry {
        std::string target;
        std::unique_ptr<platform::AtomicFile> file; // null for a removal
        std::string backup;                         // hard link to the old file
        bool existed = false;
        bool done = false;
    };
    void RollBack();
    std::vector<Entry> m_entries;
};
