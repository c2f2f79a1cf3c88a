/*
 * Deletes temporary files whose names carry the process id of a run that has ended.
 * RemoveTemporariesOfEndedRuns walks one folder, has each name judged by prefix, suffix and
 * process id, then checks the file itself before unlinking it. Whatever fails a check is left in
 * place.
 */
#include "platform/process/stale_temporaries.h"

#include "platform/temp_files.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Signal 0 delivers nothing and only tests for the process. Ids of 0 and below address process
// groups, so they are refused first.
bool ProcessEnded(long pid) { return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

namespace {

bool endsWith(const std::string &s, const std::string &end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// "<pid>-<six letters or digits>" exactly; the pid, or 0.
long runOf(const std::string &middle) {
    // At most ten digits may precede the dash, which a 64-bit long holds without overflow, and
    // exactly six characters must follow. "1234-a1B2c3" has its dash at 4 and 11 characters,
    // giving 1234.
    const size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 10 || middle.size() != dash + 7)
        return 0;
    long pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(middle[i])))
            return 0;
        pid = pid * 10 + (middle[i] - '0');
    }
    for (size_t i = dash + 1; i < middle.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(middle[i])))
            return 0;
    return pid;
}

} // namespace

bool IsTemporaryOfEndedRun(const std::string &name, const std::vector<TemporaryKind> &kinds) {
    for (const TemporaryKind &kind : kinds) {
        if (kind.prefix.empty() || name.compare(0, kind.prefix.size(), kind.prefix) != 0)
            continue;
        for (const std::string &suffix : kind.suffixes) {
            // The length test keeps prefix and suffix from overlapping, which would make the
            // length of the middle part wrap around.
            if (name.size() < kind.prefix.size() + suffix.size() || !endsWith(name, suffix))
                continue;
            const std::string middle =
                name.substr(kind.prefix.size(), name.size() - kind.prefix.size() - suffix.size());
            // If the id has since been given to a new process, the file counts as in use and
            // stays.
            if (const long pid = runOf(middle); pid && pid != long(::getpid()) && ProcessEnded(pid))
                return true;
        }
    }
    return false;
}

int RemoveTemporariesOfEndedRuns(const std::string &folder, const std::vector<TemporaryKind> &kinds) {
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (!IsTemporaryOfEndedRun(name, kinds))
            continue;
        // Never through a link, never another user's file.
        struct stat st;
        // Check and removal both go through the open directory, so they concern the same folder
        // even if its path is renamed meanwhile.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace platform
