#include "platform/instance/instance_lock.h"

#include "platform/temp_files.h"

#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int openNoInterrupt(const char *path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// An open-file-description lock: it belongs to this descriptor, so closing
// some other descriptor of the same file elsewhere in the process cannot drop
// it, and two descriptors in one process exclude each other like two processes.
bool tryExclusiveRecordLock(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
#ifdef F_OFD_SETLK
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
#else
    return ::fcntl(fd, F_SETLK, &fl) == 0;
#endif
}

bool sameFile(int fd, const std::string &path) {
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::string SingleInstanceLock::RuntimeFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? std::string() : dir.toStdString();
}

SingleInstanceLock::Result SingleInstanceLock::acquire(const std::string &name, const std::string &folder) {
    release();
    std::string dir = folder.empty() ? RuntimeFolder() : folder;
    if (dir.empty() || !IsDirectory(dir))
        return Result::Unavailable;
    std::string path = dir + "/" + name;
    int fd = openNoInterrupt(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result::Unavailable;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    m_fd = fd;
    return Result::Acquired;
}

void SingleInstanceLock::release() {
    if (m_fd >= 0) {
        ::close(m_fd); // the lock goes with the descriptor; the file stays for the next run
        m_fd = -1;
    }
}

StartFileLock::~StartFileLock() { close(); }

StartFileLock::Result StartFileLock::lock(const std::string &path) {
    close();
    // A few rounds only for the race with a holder that deletes the file
    // between our open and our lock.
    for (int round = 0; round < 4; ++round) {
        int fd = openNoInterrupt(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EACCES || errno == EPERM)
                return Result::InUse; // another user's file that we may not open
            if (errno != ENOENT)
                return Result::NotHeld;
            fd = openNoInterrupt(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue; // someone else created it just now: open theirs
                return Result::CreateFailed;
            }
            // Every user of the folder must be able to open the file to test
            // its lock: after a crash the next user takes it over instead of
            // being turned away for good by a file it may not open. It holds
            // no data, so the open mode gives nothing away.
            ::fchmod(fd, 0666);
        }
        if (!tryExclusiveRecordLock(fd)) {
            int err = errno;
            ::close(fd);
            if (err == EAGAIN || err == EACCES)
                return Result::InUse;
            return Result::NotHeld; // the file system offers no locks
        }
        if (!sameFile(fd, path)) {
            // The previous holder removed the file after we opened it: the
            // lock we got guards nothing. Start again with the path as it is now.
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = path;
        return Result::Held;
    }
    return Result::InUse;
}

void StartFileLock::unlockAndDelete() {
    if (m_fd < 0)
        return;
    // Remove the name while still holding the lock, so that a process waiting
    // on the old file sees that it is gone and makes a new one.
    ::unlink(m_path.c_str());
    close();
}

void StartFileLock::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_path.clear();
}

} // namespace platform
