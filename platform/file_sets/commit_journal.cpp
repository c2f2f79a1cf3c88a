/*
 * Records a commit of several files in a small text journal and, when that journal is found later,
 * finishes or undoes the commit. WriteCommitJournal builds the text; FinishInterruptedCommit reads
 * it back through parse, which rejects the whole journal for one bad field, and then works out
 * from the files on disk which renames had already happened. Removing the journal is the last step
 * whether the commit goes forward or back. The only state kept between calls is the step hook.
 */
#include "platform/file_sets/commit_journal.h"

#include "platform/atomic_file.h"
#include "platform/temp_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kMagic[] = "LUMINARIS-COMMIT 1";
constexpr size_t kMaxJournalBytes = 64 * 1024;
// parse refuses a journal with more entries than this as a whole.
constexpr size_t kMaxEntries = 16;

CommitStepHook g_stepHook = nullptr;

std::string join(const std::string &folder, const std::string &name) { return folder + "/" + name; }

// Names go one to a field: bytes that could break a line or a field, and
// the escape itself, are written as %XX.
std::string encode(const std::string &name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        // "a b" is written as "a%20b". Bytes from 0x80 up pass unchanged, so UTF-8 names keep
        // their form.
        if (c <= 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    // An empty name, such as the staged name of a target to be removed, still fills its field.
    return out.empty() ? "-" : out;
}

bool decode(const std::string &field, std::string &name) {
    name.clear();
    if (field == "-")
        return true;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            name += field[i];
            continue;
        }
        // Both digits must lie inside the field and be hexadecimal, so std::stoi below cannot
        // throw: "a%2" is refused, "a%20" gives "a" and a space.
        if (i + 2 >= field.size() || !std::isxdigit((unsigned char)field[i + 1]) ||
            !std::isxdigit((unsigned char)field[i + 2]))
            return false;
        name += char(std::stoi(field.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

// Empty parts are kept: two separators in a row give an empty part between them. parse relies on
// this to count lines and fields exactly.
std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return out;
        start = at + 1;
    }
}

bool parseNumber(const std::string &s, uint64_t &value, int base) {
    // Twenty digits are enough for the largest 64-bit decimal number. Hex digits count in lower
    // case only, which is how WriteCommitJournal prints them.
    if (s.empty() || s.size() > 20)
        return false;
    value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        // Tested before the multiplication, which would wrap silently. In base 10, after
        // 1844674407370955161 a digit 5 still fits (it gives UINT64_MAX) and a 6 is refused.
        if (value > (UINT64_MAX - uint64_t(digit)) / uint64_t(base))
            return false;
        value = value * uint64_t(base) + uint64_t(digit);
    }
    return true;
}

// "<pid>-<six letters or digits>" exactly.
bool isRunUnique(const std::string &s) {
    // In "1234-aB3xYz" the dash is at 4 and the length is 11, the dash position plus 7.
    const size_t dash = s.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 10 || s.size() != dash + 7)
        return false;
    return std::all_of(s.begin(), s.begin() + long(dash), [](unsigned char c) { return std::isdigit(c); }) &&
           std::all_of(s.begin() + long(dash) + 1, s.end(), [](unsigned char c) { return std::isalnum(c); });
}

// The program's own staging name of target: ".<target>.<pid>-XXXXXX"
// followed by suffix.
bool isStagingNameOf(const std::string &name, const std::string &target, const std::string &suffix) {
    const std::string head = "." + target + ".";
    // The length test comes first: it keeps head and suffix from overlapping and the subtractions
    // below from wrapping.
    if (name.size() <= head.size() + suffix.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return isRunUnique(name.substr(head.size(), name.size() - head.size() - suffix.size()));
}

// A name without a slash cannot lead out of the journal's folder. The zero byte is excluded
// because "%00" decodes to one, and c_str() would then end the path early.
bool plainName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// lstat looks at the link itself, so a symbolic link never counts as a regular file, whatever it
// points to.
bool isRegular(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool exists(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The file at path is a regular file (never followed through a link) of
// exactly this size and content.
bool holds(const std::string &path, uint64_t size, uint64_t hash) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe; the S_ISREG
    // test then rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == size;
    if (ok) {
        // Allocated only once the size on disk has matched, so a huge size in the journal alone
        // cannot cause a huge allocation.
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        ok = got == bytes.size() && JournalHash(bytes.data(), bytes.size()) == hash;
    }
    ::close(fd);
    return ok;
}

// Signal 0 delivers nothing and only tests for the process; EPERM means that it exists but belongs
// to another user.
bool processAlive(long pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

struct Journal {
    long pid = 0;
    std::vector<JournalEntry> entries;
};

// The journal as written, with every name checked; false for anything else.
bool parse(const std::vector<uint8_t> &bytes, const std::vector<std::string> &targets, Journal &journal) {
    const std::string text(bytes.begin(), bytes.end());
    if (text.empty() || text.back() != '\n')
        return false;
    // The final newline is cut first, else split would add an empty last line. What remains is the
    // magic line, the pid line, the entries and the end line, hence the 3 subtracted below.
    std::vector<std::string> lines = split(text.substr(0, text.size() - 1), '\n');
    // A commit names one file at least.
    if (lines.size() < 4 || lines.front() != kMagic || lines.size() - 3 > kMaxEntries)
        return false;
    uint64_t pid = 0, count = 0;
    if (lines[1].rfind("pid ", 0) != 0 || !parseNumber(lines[1].substr(4), pid, 10) || pid > 0x7FFFFFFF)
        return false;
    // Five lines must end in "end 2". A journal that has lost or gained an entry line fails here.
    if (lines.back().rfind("end ", 0) != 0 || !parseNumber(lines.back().substr(4), count, 10) ||
        count != lines.size() - 3)
        return false;
    journal.pid = long(pid);
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], '\t');
        if (f.size() != 6)
            return false;
        JournalEntry e;
        uint64_t existed = 0;
        if (!decode(f[0], e.target) || !decode(f[1], e.staged) || !decode(f[2], e.backup) ||
            !parseNumber(f[3], existed, 10) || existed > 1 || !parseNumber(f[4], e.size, 10) ||
            !parseNumber(f[5], e.hash, 16))
            return false;
        e.existed = existed == 1;
        if (!plainName(e.target) || std::find(targets.begin(), targets.end(), e.target) == targets.end())
            return false;
        if (!e.staged.empty() && !isStagingNameOf(e.staged, e.target, ""))
            return false;
        // A backup is a second name of an old file, so it makes sense only for a target that
        // existed.
        if (!e.backup.empty() && (!e.existed || !isStagingNameOf(e.backup, e.target, ".old")))
            return false;
        for (const JournalEntry &other : journal.entries)
            if (other.target == e.target)
                return false;
        journal.entries.push_back(std::move(e));
    }
    return true;
}

} // namespace

std::string CommitJournalPath(const std::string &file) {
    return join(FolderOf(file), "." + FileNameOf(file) + ".vlfj");
}

uint64_t JournalHash(const uint8_t *data, size_t size) {
    // The result is compared with hashes stored in journals on disk. If either constant changes,
    // staged files named in an existing journal no longer pass holds().
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

void FlushFolder(const std::string &folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

bool WriteCommitJournal(const std::string &path, const std::vector<JournalEntry> &entries) {
    std::string text = std::string(kMagic) + "\npid " + std::to_string(long(::getpid())) + "\n";
    for (const JournalEntry &e : entries) {
        char numbers[64];
        // The field order must match f[3] to f[5] in parse: existed, size in decimal, hash in hex.
        std::snprintf(numbers, sizeof numbers, "%d\t%llu\t%llx", e.existed ? 1 : 0, (unsigned long long)e.size,
                      (unsigned long long)e.hash);
        text += encode(e.target) + "\t" + encode(e.staged) + "\t" + encode(e.backup) + "\t" + numbers + "\n";
    }
    text += "end " + std::to_string(entries.size()) + "\n";
    if (!WriteFileAtomic(path, text.data(), text.size()))
        return false;
    // The folder is flushed too, since the journal's new name in it has to last as well as its
    // content.
    FlushFolder(FolderOf(path));
    return true;
}

void RemoveCommitJournal(const std::string &path) {
    ::unlink(path.c_str());
    FlushFolder(FolderOf(path));
}

JournalOutcome FinishInterruptedCommit(const std::string &path, const std::vector<std::string> &targets) {
    if (!exists(path))
        return JournalOutcome::None;
    std::vector<uint8_t> bytes;
    Journal journal;
    std::vector<std::string> names;
    for (const std::string &t : targets)
        names.push_back(FileNameOf(t));
    // Only the base names of the targets are compared, because the journal holds no paths.
    if (!isRegular(path) || !ReadWholeFile(path, bytes, kMaxJournalBytes) || !parse(bytes, names, journal)) {
        // Nothing it says is acted on; a plain file of that name goes, so
        // that it is not met again at every open.
        if (isRegular(path))
            RemoveCommitJournal(path);
        return JournalOutcome::Refused;
    }
    // This process's own number is let through: it would always find itself alive and report Busy.
    if (journal.pid != long(::getpid()) && processAlive(journal.pid))
        return JournalOutcome::Busy;

    const std::string folder = FolderOf(path);
    // Forward when every new file is there and whole: either still staged
    // or already renamed over its target.
    bool forward = true;
    // With two files, the first renamed and the second still staged, the first passes by its
    // target and the second by its staged file, so the commit goes forward. Entries that only
    // remove a target have nothing to check.
    for (const JournalEntry &e : journal.entries) {
        if (e.staged.empty())
            continue;
        const std::string staged = join(folder, e.staged);
        if (!(isRegular(staged) ? holds(staged, e.size, e.hash) : holds(join(folder, e.target), e.size, e.hash)))
            forward = false;
    }
    if (forward) {
        bool done = true;
        for (const JournalEntry &e : journal.entries) {
            const std::string target = join(folder, e.target);
            if (!e.staged.empty()) {
                // A missing staged file was already renamed, as the check above showed, and is
                // passed over.
                const std::string staged = join(folder, e.staged);
                if (isRegular(staged) && std::rename(staged.c_str(), target.c_str()) != 0)
                    done = false;
            } else if (exists(target) && ::unlink(target.c_str()) != 0) {
                done = false;
            }
        }
        if (done) {
            // The renames must be on disk before the backups go, because until then the backups
            // may be the only way back to the old content.
            FlushFolder(folder);
            for (const JournalEntry &e : journal.entries)
                if (!e.backup.empty() && isRegular(join(folder, e.backup)))
                    ::unlink(join(folder, e.backup).c_str());
            RemoveCommitJournal(path);
            return JournalOutcome::Completed;
        }
    }
    // Back to the old files: every target that was replaced or removed gets
    // its old content from its second name.
    bool whole = true;
    for (const JournalEntry &e : journal.entries) {
        const std::string target = join(folder, e.target);
        const std::string staged = e.staged.empty() ? std::string() : join(folder, e.staged);
        const std::string backup = e.backup.empty() ? std::string() : join(folder, e.backup);
        // Must be worked out before the staged file is unlinked below: a rename uses up the staged
        // name, so its absence is the sign that the target was replaced.
        const bool replaced = e.staged.empty() ? e.existed && !exists(target) : !isRegular(staged);
        if (!staged.empty() && isRegular(staged))
            ::unlink(staged.c_str());
        // The target still has its old content, so the backup is only a spare name.
        if (!replaced) {
            if (!backup.empty() && isRegular(backup))
                ::unlink(backup.c_str());
            continue;
        }
        // There was no old file to restore, so undoing means removing the new one.
        if (!e.existed) {
            if (isRegular(target) && ::unlink(target.c_str()) != 0)
                whole = false;
        } else if (backup.empty() || !isRegular(backup) || std::rename(backup.c_str(), target.c_str()) != 0) {
            whole = false;
        }
    }
    FlushFolder(folder);
    RemoveCommitJournal(path);
    return whole ? JournalOutcome::RolledBack : JournalOutcome::Unresolved;
}

void SetCommitStepHook(CommitStepHook hook) { g_stepHook = hook; }

void CommitStep(int renamesDone) {
    if (g_stepHook)
        g_stepHook(renamesDone);
}

} // namespace platform
