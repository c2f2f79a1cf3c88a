#pragma once
// Helpers every test may use.
#include "platform/file_dialog.h"
#include "platform/message_box.h"

#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    std::string path() const { return m_dir.path().toStdString(); }
    std::string file(const std::string &name) const { return path() + "/" + name; }

private:
    QTemporaryDir m_dir;
};

// Absolute path of a file under tests/fixtures.
std::string FixturePath(const std::string &name);

// Records every message box shown while it lives and answers from a script
// (then with each box's default answer).
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    void answer(int id) { m_answers.push_back(id); }
    const std::vector<platform::MessageBoxRequest> &shown() const { return m_shown; }
    std::vector<QString> texts() const;
    QString last() const { return m_shown.empty() ? QString() : m_shown.back().text; }
    void clear() { m_shown.clear(); }

private:
    platform::MessageBoxPresenter m_previous;
    std::deque<int> m_answers;
    std::vector<platform::MessageBoxRequest> m_shown;
};

// Records every open or save dialog shown while it lives and answers from a
// script: a path, or nullopt for a cancelled dialog (also once the script
// has run out).
class FileDialogRecorder {
public:
    FileDialogRecorder();
    ~FileDialogRecorder();
    void answer(std::optional<QString> path, int filter = 1) {
        m_answers.push_back(std::move(path));
        m_filters.push_back(filter);
    }
    const std::vector<platform::FileDialogRequest> &shown() const { return m_shown; }

private:
    std::deque<std::optional<QString>> m_answers;
    std::deque<int> m_filters; // the filter entry each answer chose
    std::vector<platform::FileDialogRequest> m_shown;
};

// Makes every atomic write fail after n bytes while it lives.
class FailWritesAfter {
public:
    explicit FailWritesAfter(long long bytes);
    ~FailWritesAfter();
};

std::vector<uint8_t> ReadBytes(const std::string &path);
void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes);

} // namespace testsupport
