/*
 * Writes a file under a temporary name beside its target and puts it in place with one rename;
 * also reads whole files. The order is open, any number of writes, then commit, or prepare and
 * commitPrepared separately. A failed write sticks: later writes and prepare refuse until open
 * starts again. What was not renamed is removed by discard, at the latest in the destructor.
 */
#include "platform/atomic_file.h"

#include "platform/temp_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
long long g_failAfter = -1;
int g_failError = EIO;

// rename works only within one file system, hence the target's own folder: "a.vlt" gives ".",
// "/a.vlt" gives "/" and "/d/a.vlt" gives "/d".
std::string folderOf(const std::string &path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string &path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

void SetWriteFailureAfter(long long bytes, int error) {
    g_failAfter = bytes;
    g_failError = error;
}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(std::string target) {
    discard();
    m_target = std::move(target);
    m_failed = false;
    m_prepared = false;
    m_error = 0;
    std::string templ = folderOf(m_target) + "/." + nameOf(m_target) + "." + RunTag() + "XXXXXX";
    // mkstemp replaces the six X in place, so templ holds the real name afterwards.
    int fd = mkstemp(templ.data());
    if (fd < 0) {
        m_error = errno;
        m_failed = true;
        return false;
    }
    // Keep the permissions an ordinary new file would get.
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. mkstemp makes files with
    // mode 0600, hence the fchmod below; with a mask of 022 a new target gets 0644.
    umask(mask);
    struct stat st;
    if (::stat(m_target.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, 0666 & ~mask);
    m_fd = fd;
    m_temp = templ;
    return true;
}

bool AtomicFile::write(const void *data, size_t size) {
    if (m_fd < 0 || m_failed)
        return false;
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        size_t chunk = size;
        if (g_failAfter >= 0) {
            if (g_failAfter == 0) {
                m_error = errno = g_failError;
                m_failed = true;
                return false;
            }
            // With 10 bytes left on the hook and 25 to write, 10 go out and the next round fails.
            if ((long long)chunk > g_failAfter)
                chunk = size_t(g_failAfter);
        }
        ssize_t n = ::write(m_fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            m_failed = true;
            return false;
        }
        if (g_failAfter >= 0)
            g_failAfter -= n;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool AtomicFile::prepare() {
    if (m_fd < 0 || m_failed) {
        discard();
        return false;
    }
    // Flushed before any rename, so the target's name is not moved to content that is still
    // unwritten.
    bool good = ::fsync(m_fd) == 0;
    if (!good)
        m_error = errno;
    if (::close(m_fd) != 0) {
        if (good)
            m_error = errno;
        good = false;
    }
    // Given up even when close failed, so that discard does not close the same number again.
    m_fd = -1;
    if (!good) {
        discard();
        return false;
    }
    m_prepared = true;
    return true;
}

bool AtomicFile::commitPrepared() {
    if (!m_prepared)
        return false;
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        m_error = errno;
        discard();
        return false;
    }
    m_prepared = false;
    // Nothing is left under this name, so discard must not try to delete it.
    m_temp.clear();
    return true;
}

bool AtomicFile::commit() { return prepare() && commitPrepared(); }

// Leaves m_failed and m_error alone, so the cause can still be asked for afterwards.
void AtomicFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_prepared = false;
}

bool WriteFileAtomic(const std::string &path, const void *data, size_t size) {
    AtomicFile f;
    if (!f.open(path))
        return false;
    if (!f.write(data, size))
        return false;
    return f.commit();
}

bool ReadWholeFile(const std::string &path, std::vector<uint8_t> &out, size_t maxSize) {
    out.clear();
    // Non-blocking, so that a FIFO or device given as the file cannot hang
    // the open; it is refused below as not a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > maxSize) {
        ::close(fd);
        return false;
    }
    out.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    out.resize(got);
    // A file that shrank during the read gives false, with the bytes read so far in out; an empty
    // file gives true.
    return got == size_t(st.st_size);
}

} // namespace platform
