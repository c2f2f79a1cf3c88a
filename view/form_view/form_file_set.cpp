#include "view/form_view/form_file_set.h"

#include "platform/file_sets/commit_journal.h"
#include "platform/temp_files.h"

#include <cerrno>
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
        m_nError = file->error();
        file->discard();
        return false;
    }
    m_entries.push_back(
        Entry{target, std::move(file), {}, false, false, bytes.size(), platform::JournalHash(bytes.data(), bytes.size())});
    return true;
}

void FormFileSet::StageRemoval(const std::string &target) { m_entries.push_back(Entry{target, nullptr, {}, false, false}); }

bool FormFileSet::Commit(const std::string &journalPath) {
    m_nError = 0;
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
    // The journal names every file by its name in the form's folder; the
    // commit does not start before it has reached the disk.
    std::vector<platform::JournalEntry> journal;
    for (const Entry &e : m_entries) {
        if (platform::FolderOf(e.target) != platform::FolderOf(journalPath)) {
            RollBack();
            return false;
        }
        journal.push_back(platform::JournalEntry{platform::FileNameOf(e.target),
                                                 e.file ? platform::FileNameOf(e.file->tempPath()) : std::string(),
                                                 e.backup.empty() ? std::string() : platform::FileNameOf(e.backup),
                                                 e.existed, e.size, e.hash});
    }
    if (!platform::WriteCommitJournal(journalPath, journal)) {
        m_nError = errno;
        RollBack();
        return false;
    }
    m_journal = journalPath;
    int renames = 0;
    for (Entry &e : m_entries) {
        platform::CommitStep(renames);
        const bool ok = e.file ? e.file->commitPrepared() : (!e.existed || std::remove(e.target.c_str()) == 0);
        if (!ok) {
            m_nError = errno;
            RollBack();
            return false;
        }
        e.done = true;
        ++renames;
    }
    platform::CommitStep(renames);
    // The renames reach the disk only with their folder; the old files'
    // second names, and then the journal, may go only after that.
    platform::FlushFolder(platform::FolderOf(journalPath));
    for (Entry &e : m_entries) {
        if (!e.backup.empty())
            platform::RemoveFile(e.backup);
    }
    m_entries.clear();
    platform::RemoveCommitJournal(m_journal);
    m_journal.clear();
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
    if (!m_journal.empty()) {
        platform::RemoveCommitJournal(m_journal);
        m_journal.clear();
    }
}
