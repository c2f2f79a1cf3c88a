/*
 * Builds the name prefix that marks a snapshot file with its process id, and sweeps a folder for
 * files whose id ProcessEnded reports as gone. Both functions must agree on the layout: vlfu,
 * decimal id, hyphen.
 */
#include "platform/snapshot_files/snapshot_files.h"

#include "platform/process/stale_temporaries.h"
#include "platform/temp_files.h"

#include <cstdlib>
#include <dirent.h>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kPrefix = "vlfu";

} // namespace

std::string OwnSnapshotPrefix() { return std::string(kPrefix) + std::to_string(long(::getpid())) + "-"; }

int RemoveSnapshotsOfEndedRuns(const std::string &folder) {
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.substr(0, kPrefix.size()) != kPrefix)
            continue;
        const std::string rest(name.substr(kPrefix.size()));
        char *end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        // For vlfu123-ab strtol reads 123 and stops at the hyphen; vlfuab has no digits, so it is
        // left alone.
        if (end == rest.c_str() || *end != '-' || !ProcessEnded(pid))
            continue;
        if (RemoveFile(folder + "/" + std::string(name)))
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace platform
