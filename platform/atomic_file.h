#pragma once
// Saving without ever losing the old file: the new content goes to a unique
// temporary file in the target's folder and is renamed over the target only
// when every byte was written and flushed.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class AtomicFile {
public:
    AtomicFile() = default;
    explicit AtomicFile(std::string target) { open(std::move(target)); }
    ~AtomicFile(); // discards an uncommitted temporary file
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file; false when the folder is not writable.
    bool open(std::string target);
    bool write(const void *data, size_t size);
    bool write(const std::vector<uint8_t> &buf) { return write(buf.data(), buf.size()); }
    // Flushes, closes and renames over the target. After a failure the target
    // is untouched and the temporary file is gone.
    bool commit();
    // Flushes and closes but does not rename yet: for saving several files as
    // one unit. commitPrepared() then only renames.
    bool prepare();
    bool commitPrepared();
    void discard();

    bool isOpen() const { return m_fd >= 0; }
    bool failed() const { return m_failed; }
    // errno of the step that failed (ENOSPC on a full disk); 0 when none.
    int error() const { return m_error; }
    const std::string &target() const { return m_target; }
    const std::string &tempPath() const { return m_temp; }

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    bool m_failed = false;
    bool m_prepared = false;
    int m_error = 0;
};

// The error says the disk (or the user's share of it) is full.
inline bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// One-shot form: writes data to path atomically.
bool WriteFileAtomic(const std::string &path, const void *data, size_t size);
inline bool WriteFileAtomic(const std::string &path, const std::vector<uint8_t> &buf) {
    return WriteFileAtomic(path, buf.data(), buf.size());
}

// Reads a whole regular file; false when it cannot be opened or read, is
// larger than maxSize, or is no regular file (a folder, FIFO or device).
bool ReadWholeFile(const std::string &path, std::vector<uint8_t> &out, size_t maxSize = size_t(1) << 31);

// Test hook: every AtomicFile write fails with error (as the system would
// report it) once this many bytes in total have been written since the hook
// was set (negative: never). Lets tests prove that a failed save keeps the
// old file and says why.
void SetWriteFailureAfter(long long bytes, int error = EIO);

} // namespace platform
