// The program's start-up and shutdown as a process: run the real executable
// in a folder of its own and look at what it shows and leaves behind.
#include "platform/instance_lock.h"
#include "platform/temp_files.h"
#include "shell/settings_file.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <map>
#include <csignal>
#include <sys/stat.h>

namespace {

// Limit for a single wait, not for a whole run: waitShown() starts it afresh each time new output
// has come in.
constexpr int kStartTimeoutMs = 60000;
// Searched for as part of the output, so it also matches the longer line that ends in "
// maximized".
const QString kShown = QStringLiteral("[MainWindow] shown");
// Marks a line of standard error that carries one message box; what follows the prefix is the
// escaped message text.
const QString kBox = QStringLiteral("[MessageBox] ");

// A program folder with its own runtime and configuration folders, so runs
// never meet a real copy of the program or each other.
class ProgramFolder {
public:
    std::string path() const { return m_home.path(); }
    std::string file(const std::string &name) const { return m_home.file(name); }

    // Starts from the environment of the test run, so library paths and the like stay, and then
    // overrides what would tie the program to a display, a real profile or a person at the
    // keyboard.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LUMINARIS_HOME"), QString::fromStdString(m_home.path()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtime.path()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(m_config.path()));
        // boxes() depends on this: message texts come out as lines on standard error.
        env.insert(QStringLiteral("LUMINARIS_BOXES_TO_STDERR"), QStringLiteral("1"));
        env.insert(QStringLiteral("LUMINARIS_SPLASH_SECONDS"), QStringLiteral("0"));
        // Needed by quit(), which ends the program by writing a line to its standard input.
        env.insert(QStringLiteral("LUMINARIS_QUIT_ON_STDIN"), QStringLiteral("1"));
        // A leak report from the sanitizer would turn the exit code into a failure, and tests here
        // compare it with 0. Options already set by the caller are left as they are.
        if (!env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    // Every file below the folder with its content.
    std::map<QString, QByteArray> snapshot() const {
        // A map sorted by path below the root, so two snapshots compare equal whatever order the
        // folder walk returns.
        std::map<QString, QByteArray> files;
        QString root = QString::fromStdString(path());
        // Hidden entries and folders are included, so a new dot file or an empty folder also
        // counts as a change.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString entry = it.next();
            QFile f(entry);
            // Folders and files that cannot be opened get a marker in place of content, which
            // keeps their names in the comparison.
            files[entry.mid(root.size())] = it.fileInfo().isDir() ? QByteArray("<dir>")
                                            : f.open(QIODevice::ReadOnly) ? f.readAll()
                                                                          : QByteArray("<unreadable>");
        }
        return files;
    }

private:
    // Three separate folders: what a run puts in the runtime or configuration folder does not
    // appear in snapshot(), which walks the home folder alone.
    testsupport::TempDir m_home, m_runtime, m_config;
};

// Undoes the escaping that keeps a box text on one output line: a backslash with r or n becomes CR
// or LF, and before another character the backslash is dropped. A lone backslash at the end of the
// line stays.
QString unescape(const QString &line) {
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            // Stepping over the second character here means an escaped backslash followed by n
            // gives a backslash and the letter n, not a line feed.
            QChar n = line[++i];
            out += n == QLatin1Char('r') ? QChar(u'\r') : n == QLatin1Char('n') ? QChar(u'\n') : n;
        } else {
            out += c;
        }
    }
    return out;
}

class Program {
public:
    // Declare the ProgramFolder before the Program in a test: locals are destroyed in reverse
    // order, so the process is gone before its folders are. The environment must be set before
    // start().
    explicit Program(const ProgramFolder &folder) {
        m_process.setProcessEnvironment(folder.environment());
        // waitForReadyRead() watches the current read channel. Without this line waitShown() would
        // wait for standard output while the messages come on standard error.
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(QStringLiteral(LUMINARIS_EXE), {});
    }
    // A failed ASSERT leaves the test early with the program still running; it is killed here so
    // that it does not outlive its test.
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Reads standard error until the main window is shown or the program ends.
    bool waitShown() {
        // errors() takes in what has already arrived before each wait, so a line that came earlier
        // is not waited for again.
        while (!errors().contains(kShown)) {
            // When the program has ended or nothing more comes in time, the text is read once
            // more, because the awaited line may have arrived with the last output.
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(kStartTimeoutMs))
                return errors().contains(kShown);
        }
        return true;
    }
    // Ends the program the normal way and waits for it.
    void quit() {
        // Sends the line and then the end of input. The result of finish() is not passed on, so
        // callers check the exit code and the files afterwards.
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        finish();
    }
    // A signal from outside, as a desktop or a service manager sends it.
    void signal(int sig) { ::kill(static_cast<pid_t>(m_process.processId()), sig); }
    // Returns false on a timeout. Call it once per run, since waitForFinished() also returns false
    // for a process already seen to end. The errors() call collects what was written last.
    bool finish() {
        bool ended = m_process.waitForFinished(kStartTimeoutMs);
        errors();
        return ended;
    }
    // A program killed by a signal gives -1, so it can never pass for a clean exit with 0.
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    // Reading empties the buffer of the process, so the pieces are added up in m_err and the whole
    // text so far is returned. That makes repeated calls from boxes() and waitShown() harmless.
    QString errors() {
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_err;
    }
    QStringList boxes() {
        QStringList out;
        for (const QString &line : errors().split(QLatin1Char('\n')))
            if (line.startsWith(kBox))
                out << unescape(line.mid(kBox.size()));
        return out;
    }

private:
    QProcess m_process;
    QString m_err;
};

// The program ended by itself with a failure, after one box and without a window.
void expectRefused(Program &run, const QString &message) {
    // A failed ASSERT returns from this helper alone; the calling test goes on with its own
    // checks.
    ASSERT_TRUE(run.finish());
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_FALSE(run.errors().contains(kShown));
    EXPECT_EQ(run.boxes(), QStringList{message});
}

// What the settings file should hold: the expected settings with the main
// window's own record (its place and its bars, saved when it closes) taken
// from the file as written.
std::vector<uint8_t> withWindowStateOf(CVorlanSettings expected, const std::string &file) {
    // The expected settings came in by value, so the copies below do not touch the caller's
    // object. Fields not copied here are still compared in full.
    CVorlanSettings written;
    LoadSettingsFile(file, written);
    expected.m_rcMainWnd = written.m_rcMainWnd;
    expected.m_bMaximized = written.m_bMaximized;
    // Walks the five bar records through pointers to members, copying each from the file into the
    // expected settings.
    for (BarState EnvSettings::*bar : {&EnvSettings::barMain, &EnvSettings::barImage, &EnvSettings::barField,
                                       &EnvSettings::barFormat, &EnvSettings::barRecord})
        expected.m_env.*bar = written.m_env.*bar;
    // Whether the attribute pane is shown follows the view's mode at exit.
    expected.m_env.bAttrPanel = written.m_env.bAttrPanel;
    // Returned as bytes, so that the caller compares the whole file, not chosen fields.
    return SerializeSettings(expected);
}

} // namespace

TEST(ProgramStart, FirstStartMakesItsFoldersAndLeavesOnlyTheSettingsAtExit) {
    ProgramFolder folder;
    Program run(folder);
    ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
    EXPECT_TRUE(platform::IsDirectory(folder.file("Work")));
    EXPECT_TRUE(platform::FileExists(folder.file("vlf_ex_fg.tmp")));
    // The settings file must not appear while the program runs; it is written on the way out.
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_bsc_env.vle")));
    run.quit();
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(run.boxes().isEmpty()) << run.errors().toStdString();
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_ex_fg.tmp")));
    CVorlanSettings defaults;
    defaults.SetDefaultSettings();
    EXPECT_EQ(testsupport::ReadBytes(folder.file("vlf_bsc_env.vle")),
              withWindowStateOf(defaults, folder.file("vlf_bsc_env.vle")));
}

// Both runs share the program folder and the runtime folder. The second one ends with code 0 and
// no box, unlike a start refused because another user holds the start file.
TEST(ProgramStart, SecondStartEndsAtOnceAndChangesNoFile) {
    ProgramFolder folder;
    Program first(folder);
    ASSERT_TRUE(first.waitShown()) << first.errors().toStdString();
    // Taken once the window is shown, so what the first run creates while starting is already in
    // it.
    auto before = folder.snapshot();

    Program second(folder);
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.errors().contains(kShown));
    EXPECT_TRUE(second.boxes().isEmpty()) << second.errors().toStdString();
    EXPECT_EQ(folder.snapshot(), before);

    first.quit();
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_ex_fg.tmp")));
}

TEST(ProgramStart, StartFileHeldByAnotherUserGivesTheMessageAndNoWindow) {
    ProgramFolder folder;
    // The test process plays the other user by holding the lock itself. Declared after the folder,
    // the lock is destroyed before the folder is.
    platform::StartFileLock otherUser;
    ASSERT_EQ(otherUser.lock(folder.file("vlf_ex_fg.tmp")), platform::StartFileLock::Result::Held);

    Program run(folder);
    expectRefused(run, QStringLiteral("ルミナリスは他のユーザによって起動されています"));
    // The refused run must leave the file alone, because it belongs to the holder.
    EXPECT_TRUE(platform::FileExists(folder.file("vlf_ex_fg.tmp")));
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_bsc_env.vle")));
}

TEST(ProgramStart, StartFileLeftByACrashedRunIsTakenOverSilentlyAndRemoved) {
    ProgramFolder folder;
    // An empty file that nobody holds. Its presence alone must not block a start; what counts is
    // whether somebody holds it.
    testsupport::WriteBytes(folder.file("vlf_ex_fg.tmp"), {});
    Program run(folder);
    ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
    run.quit();
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(run.boxes().isEmpty()) << run.errors().toStdString();
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_ex_fg.tmp")));
}

// Fixes the order of the start: the work folder is dealt with before the start file, so a failure
// there leaves neither a start file nor settings behind, and the plain file keeps its byte.
TEST(ProgramStart, PlainFileNamedWorkStopsStartUpBeforeTheStartFile) {
    ProgramFolder folder;
    testsupport::WriteBytes(folder.file("Work"), {'x'});
    Program run(folder);
    expectRefused(run, QStringLiteral("作業ディレクトリが作成できません"));
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_ex_fg.tmp")));
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_bsc_env.vle")));
    EXPECT_EQ(testsupport::ReadBytes(folder.file("Work")), std::vector<uint8_t>{'x'});
}

TEST(ProgramStart, MainWindowComesUpAsItWasSavedAndTheSettingsGoBack) {
    ProgramFolder folder;
    CVorlanSettings saved;
    saved.SetDefaultSettings();
    // This and the next two values are set by hand so that a program that ignored the file and
    // wrote plain defaults would fail the byte comparison at exit.
    saved.m_bMaximized = 1;
    saved.m_env.nDisplayScale = 3;
    saved.m_saFindHistory = {"abc"};
    const std::vector<uint8_t> bytes = SerializeSettings(saved);
    testsupport::WriteBytes(folder.file("vlf_bsc_env.vle"), bytes);

    Program run(folder);
    ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
    EXPECT_TRUE(run.errors().contains(kShown + QStringLiteral(" maximized")));
    run.quit();
    EXPECT_TRUE(run.boxes().isEmpty()) << run.errors().toStdString();
    EXPECT_EQ(testsupport::ReadBytes(folder.file("vlf_bsc_env.vle")),
              withWindowStateOf(saved, folder.file("vlf_bsc_env.vle")));
    CVorlanSettings written;
    LoadSettingsFile(folder.file("vlf_bsc_env.vle"), written);
    // Needs its own check: withWindowStateOf() copies this flag from the file as written, so the
    // byte comparison above cannot notice when it is lost.
    EXPECT_EQ(written.m_bMaximized, 1); // closed maximised, starts maximised next time
}

TEST(ProgramStart, DamagedSettingsFileIsReportedAndReplacedByTheDefaultsAtExit) {
    ProgramFolder folder;
    // Begins with the letters MFLV but stops after eleven bytes, too short to hold the settings.
    testsupport::WriteBytes(folder.file("vlf_bsc_env.vle"), {'M', 'F', 'L', 'V', 3, 1, 0, 0, 1, 2, 3});
    Program run(folder);
    ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
    run.quit();
    EXPECT_EQ(run.exitCode(), 0);
    // The start goes on after this single box and ends with code 0. The CR LF in the text travels
    // escaped on one line and is put back by unescape().
    EXPECT_EQ(run.boxes(), QStringList{QStringLiteral("設定ファイルは、最新のルミナリスで保存されていません\r\n"
                                                      "各設定情報をデフォルト値に戻してルミナリスを起動します")});
    CVorlanSettings defaults;
    defaults.SetDefaultSettings();
    EXPECT_EQ(testsupport::ReadBytes(folder.file("vlf_bsc_env.vle")),
              withWindowStateOf(defaults, folder.file("vlf_bsc_env.vle")));
}

TEST(ProgramEnd, TerminationSignalsTakeTheClosingRoad) {
    // Each signal gets a fresh folder and process, so files left by the first round cannot satisfy
    // the checks of the second.
    for (int sig : {SIGTERM, SIGINT}) {
        ProgramFolder folder;
        Program run(folder);
        ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
        run.signal(sig);
        ASSERT_TRUE(run.finish()) << sig;
        // A program that simply died from the signal would give -1 here; 0 shows that it caught
        // the signal and left by its own exit.
        EXPECT_EQ(run.exitCode(), 0) << sig;
        EXPECT_TRUE(run.boxes().isEmpty()) << run.errors().toStdString();
        EXPECT_FALSE(platform::FileExists(folder.file("vlf_ex_fg.tmp"))) << sig;
        // The window's place and the bars were saved as when the window is closed.
        ASSERT_TRUE(platform::FileExists(folder.file("vlf_bsc_env.vle"))) << sig;
        CVorlanSettings saved;
        LoadSettingsFile(folder.file("vlf_bsc_env.vle"), saved);
        // The file merely being there is not enough: window and main bar need a left edge other
        // than -1, and the bar must be stored as visible.
        EXPECT_NE(saved.GetMainWndRect().left, -1) << sig;
        EXPECT_NE(saved.m_env.barMain.rcWindow.left, -1) << sig;
        EXPECT_NE(saved.m_env.barMain.dwStyle & kBarVisibleStyle, 0u) << sig;
    }
}
