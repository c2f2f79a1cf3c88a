#pragma once
// The two guards that decide whether this process may run: one running copy
// per user (a lock file in the user's runtime folder, released by the system
// when the process ends, however it ends) and one running copy per program
// folder (the start file, held with an exclusive record lock, so a second user
// of a shared folder is turned away).
#include <string>

namespace platform {

class SingleInstanceLock {
public:
    enum class Result {
        Acquired,      // this is the first running copy
        HeldElsewhere, // another copy of this user holds the lock
        Unavailable,   // no lock could be made (no runtime folder): run unguarded
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock() { release(); }
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // Takes the lock named `name` in `folder` (empty: the user's runtime folder).
    Result acquire(const std::string &name, const std::string &folder = {});
    void release();
    bool held() const { return m_fd >= 0; }

    // The per-user runtime folder ($XDG_RUNTIME_DIR or Qt's fallback).
    static std::string RuntimeFolder();

private:
    int m_fd = -1;
};

class StartFileLock {
public:
    enum class Result {
        Held,         // the file is open and locked by this process
        InUse,        // another process holds it, or we may not open it
        NotHeld,      // it could not be opened for another reason: run without it
        CreateFailed, // it did not exist and could not be created
    };

    StartFileLock() = default;
    ~StartFileLock();
    StartFileLock(const StartFileLock &) = delete;
    StartFileLock &operator=(const StartFileLock &) = delete;

    Result lock(const std::string &path);
    // Deletes the file and gives up the lock. Only the holder deletes: a
    // process that did not get the lock leaves the file to its owner.
    void unlockAndDelete();
    // Gives up the lock and leaves the file where it is.
    void close();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace platform
