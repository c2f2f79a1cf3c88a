/*
 * Replaces the platform's message boxes, file dialogs and write results for the lifetime of an
 * object, so that tests run without a user. The recorders install a presenter in the constructor,
 * take queued answers from the front and log each request; the destructors undo the change.
 * Answers must be queued before the code under test opens the box or dialog.
 */
#include "support/test_support.h"

#include "platform/atomic_file.h"

#include <fstream>
#include <iterator>

namespace testsupport {

TempDir::TempDir() { m_dir.setAutoRemove(true); }

std::string FixturePath(const std::string &name) { return std::string(LUMINARIS_FIXTURE_DIR) + "/" + name; }

MessageBoxRecorder::MessageBoxRecorder() : m_previous(platform::CurrentMessageBoxPresenter()) {
    // The presenter captures this, so the recorder must stay at one address while installed.
    // Nested recorders must end in reverse order for m_previous to be restored properly.
    platform::SetMessageBoxPresenter([this](const platform::MessageBoxRequest &req) {
        m_shown.push_back(req);
        if (!m_answers.empty()) {
            int a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        return platform::DefaultAnswer(req.type);
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { platform::SetMessageBoxPresenter(m_previous); }

std::vector<QString> MessageBoxRecorder::texts() const {
    std::vector<QString> out;
    for (const auto &r : m_shown)
        out.push_back(r.text);
    return out;
}

FileDialogRecorder::FileDialogRecorder() {
    platform::SetFileDialogPresenter([this](const platform::FileDialogRequest &req) {
        m_shown.push_back(req);
        std::optional<QString> path;
        if (!m_answers.empty()) {
            path = m_answers.front();
            m_answers.pop_front();
            if (req.selectedFilter)
                *req.selectedFilter = m_filters.front();
            // Popped even when the caller passed no selectedFilter; otherwise the filters would
            // fall out of step with the paths.
            m_filters.pop_front();
        }
        return path;
    });
}

FileDialogRecorder::~FileDialogRecorder() { platform::SetFileDialogPresenter({}); }



// The limit is a process-wide setting, and -1 switches it off again.
FailWritesAfter::FailWritesAfter(long long bytes) { platform::SetWriteFailureAfter(bytes); }
FailWritesAfter::~FailWritesAfter() { platform::SetWriteFailureAfter(-1); }

std::vector<uint8_t> ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just like an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace testsupport
