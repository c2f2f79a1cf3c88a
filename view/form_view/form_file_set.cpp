#include "view/form_view/form_file_set.h"

#include "platform/temp_files.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

FormFileSet::~FormFileSet() {
    for (Entry &e : m_entries) {
        if (e.file)
            e.file->discard();
        if (!e.backup.empty())
            platform::RemoveFile(e.backup);
    }
}

bool FormFileSet::Stage(const std::string &target, const std::vector<uint8_t> &bytes) {
    auto file = std::make_unique<platform::AtomicFile>();
    if (!file->open(target) || !file->write(bytes) || !file->prepare()) {
        file->discard();
        return false;
    }
    m_entries.push_back(Entry{target, std::move(file), {}, false, false});
    return true;
}

void FormFileSet::StageRemoval(const std::string &target) { m_entries.push_back(Entry{target, nullptr, {}, false, false}); }

bool FormFileSet::Commit() {
    // Keep a second name on every old file first: a rename over it then
    // never loses it, and a failure further on can put it back.
    for (Entry &e : m_entries) {
        e.existed = platform::FileExists(e.target);
        if (!e.existed)
            continue;
        const std::string folder = platform::FolderOf(e.target);
        std::string backup = platform::CreateTempFile(folder, "." + platform::FileNameOf(e.target) + ".", ".old");
        if (backup.empty())
            continue;
        // Without hard links the renames stay atomic one by one; only the
        // putting back after a later failure is lost.
        if (!platform::RemoveFile(backup) || ::link(e.target.c_str(), backup.c_str()) != 0) {
            platform::RemoveFile(backup);
            continue;
        }
        e.backup = backup;
    }
    for (Entry &e : m_entries) {
        const bool ok = e.file ? e.file->commitPrepared() : (!e.existed || std::remove(e.target.c_str()) == 0);
        if (!ok) {
            RollBack();
            return false;
        }
        e.done = true;
    }
    // The renames themselves reach the disk only with their folder: without
    // this a power cut could bring back some of the old files beside new ones.
    std::vector<std::string> folders;
    for (Entry &e : m_entries) {
        if (!e.backup.empty())
            platform::RemoveFile(e.backup);
        e.backup.clear();
        e.file.reset();
        const std::string folder = platform::FolderOf(e.target);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    m_entries.clear();
    for (const std::string &folder : folders) {
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            (void)::fsync(fd); // the form is saved either way; this only makes it last
            ::close(fd);
        }
    }
    return true;
}

void FormFileSet::RollBack() {
    for (Entry &e : m_entries) {
        if (e.done) {
            if (e.existed && !e.backup.empty())
                std::rename(e.backup.c_str(), e.target.c_str());
            else if (!e.existed)
                platform::RemoveFile(e.target);
            e.backup.clear();
        }
        if (e.file)
            e.file->discard();
        if (!e.backup.empty())
            platform::RemoveFile(e.backup);
        e.backup.clear();
    }
    m_entries.clear();
}
