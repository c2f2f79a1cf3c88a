#include "support/test_support.h"

#include "platform/atomic_file.h"

#include <fstream>
#include <iterator>

namespace testsupport {

TempDir::TempDir() { m_dir.setAutoRemove(true); }

std::string FixturePath(const std::string &name) { return std::string(LUMINARIS_FIXTURE_DIR) + "/" + name; }

MessageBoxRecorder::MessageBoxRecorder() : m_previous(platform::CurrentMessageBoxPresenter()) {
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
        }
        return path;
    });
}

FileDialogRecorder::~FileDialogRecorder() { platform::SetFileDialogPresenter({}); }

FailWritesAfter::FailWritesAfter(long long bytes) { platform::SetWriteFailureAfter(bytes); }
FailWritesAfter::~FailWritesAfter() { platform::SetWriteFailureAfter(-1); }

namespace {
// A "VmHWM:" or "VmRSS:" line of /proc/self/status, in bytes; -1 if absent.
long long StatusBytes(const char *key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = key;
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0)
            return std::stoll(line.substr(k.size())) * 1024;
    return -1;
}
} // namespace

PeakMemory::PeakMemory() {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    reset.close();
    m_start = StatusBytes("VmRSS:");
    m_available = bool(reset) && m_start >= 0 && StatusBytes("VmHWM:") - m_start < (8 << 20);
}

long long PeakMemory::growth() const { return StatusBytes("VmHWM:") - m_start; }

std::vector<uint8_t> ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace testsupport
