/*
 * Creates, probes and removes scratch files with POSIX calls, and splits paths at the last slash.
 * CanWriteInFolder tests a folder by really creating a file through CreateTempFile.
 */
#include "platform/temp_files.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string TempFolder() {
    const char *t = std::getenv("TMPDIR");
    std::string dir = (t && *t) ? t : "/tmp";
    // Keeps one character, so "/" survives while "/tmp//" becomes "/tmp".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string RunTag() { return std::to_string(long(::getpid())) + "-"; }

std::string CreateTempFile(const std::string &folder, const std::string &prefix, const std::string &suffix) {
    const std::string tag = RunTag();
    // With process id 123, prefix vlfu123- stays as it is and Temp becomes Temp123-.
    const bool tagged = prefix.size() >= tag.size() && prefix.compare(prefix.size() - tag.size(), tag.size(), tag) == 0;
    std::string templ = folder + "/" + prefix + (tagged ? "" : tag) + "XXXXXX" + suffix;
    // mkstemps overwrites the six X in place, so templ then holds the real name; the suffix length
    // tells it where they end.
    int fd = mkstemps(templ.data(), int(suffix.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    return templ;
}

// A file that was already missing also counts as removed.
bool RemoveFile(const std::string &path) { return ::unlink(path.c_str()) == 0 || !FileExists(path); }

bool FileExists(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CanWriteInFolder(const std::string &folder) {
    std::string probe = CreateTempFile(folder.empty() ? "." : folder, "__vlf__", ".tmp");
    if (probe.empty())
        return false;
    ::unlink(probe.c_str());
    return true;
}

std::string FolderOf(const std::string &path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/a" gives "/", not an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string &path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace platform
