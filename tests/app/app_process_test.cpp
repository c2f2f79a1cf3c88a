// The program's start-up and shutdown as a process: run the real executable
// in a folder of its own and look at what it shows and leaves behind; and a
// form saved by the form view, opened from the command line.
#include "model/image/image_loading.h"
#include "model/template/template_access.h"
#include "model/image/work_image.h"
#include "platform/instance/instance_lock.h"
#include "platform/imaging/rastio.h"
#include "platform/sjis.h"
#include "platform/temp_files.h"
#include "shell/app/settings_file.h"
#include "shell/app/vorlan_app.h"
#include "support/saved_form.h"
#include "support/test_frame_stub.h"
#include "support/test_support.h"
#include "view/commands/command_ids.h"
#include "view/form_view/vorlan_view.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>

#include <gtest/gtest.h>

#include <map>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The limit applies to each single wait, not to a whole test: waitFor starts it afresh whenever
// output arrives, so a program that keeps writing can take longer than 60 seconds in all.
constexpr int kStartTimeoutMs = 60000;
// Matched as part of a line, because the program may add words after it: a maximised window gives
// the same text followed by " maximized".
const QString kShown = QStringLiteral("[MainWindow] shown");
const QString kBox = QStringLiteral("[MessageBox] ");

// A program folder with its own runtime and configuration folders, so runs
// never meet a real copy of the program or each other.
class ProgramFolder {
public:
    ProgramFolder() { std::ofstream(m_sane.file("dll.conf")) << "test\n"; }

    std::string path() const { return m_home.path(); }
    std::string file(const std::string &name) const { return m_home.file(name); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LUMINARIS_HOME"), QString::fromStdString(m_home.path()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtime.path()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(m_config.path()));
        env.insert(QStringLiteral("LUMINARIS_BOXES_TO_STDERR"), QStringLiteral("1"));
        env.insert(QStringLiteral("LUMINARIS_SPLASH_SECONDS"), QStringLiteral("0"));
        env.insert(QStringLiteral("LUMINARIS_QUIT_ON_STDIN"), QStringLiteral("1"));
        // Scanning reaches SANE's test device only, never a real scanner.
        env.insert(QStringLiteral("SANE_CONFIG_DIR"), QString::fromStdString(m_sane.path()));
        env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(m_tmp.path()));
        if (m_startCommand)
            env.insert(QStringLiteral("LUMINARIS_START_COMMAND"), QString::number(m_startCommand));
        if (!env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    // Every file below the folder with its content.
    std::map<QString, QByteArray> snapshot() const {
        std::map<QString, QByteArray> files;
        QString root = QString::fromStdString(path());
        // Hidden entries are included so that a stray dot file also counts as a change.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString entry = it.next();
            QFile f(entry);
            // The key is what follows the root in the path. Folders and files that cannot be read
            // get a marker instead of content, so an entry appearing, vanishing or changing its
            // kind still makes two snapshots differ.
            files[entry.mid(root.size())] = it.fileInfo().isDir() ? QByteArray("<dir>")
                                            : f.open(QIODevice::ReadOnly) ? f.readAll()
                                                                          : QByteArray("<unreadable>");
        }
        return files;
    }

    // The program's temporary folder.
    std::string temp(const std::string &name) const { return m_tmp.file(name); }
    // The command the program runs once its window is up.
    void setStartCommand(unsigned id) { m_startCommand = id; }

private:
    testsupport::TempDir m_home, m_runtime, m_config, m_sane, m_tmp;
    unsigned m_startCommand = 0;
};

// Undoes the escaping that keeps a box text on one line. A backslash and the character after it
// are consumed together, so an escaped backslash followed by the letter n gives a backslash and an
// n, not a line feed. A lone backslash at the end of the line is kept as it is.
QString unescape(const QString &line) {
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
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
    // Returns without waiting for the program to come up; a start that fails shows in the first
    // wait. An empty workingFolder leaves the program in the test's own current folder.
    explicit Program(const ProgramFolder &folder, const QStringList &arguments = {},
                     const std::string &workingFolder = {}) {
        m_process.setProcessEnvironment(folder.environment());
        // waitForReadyRead reports on the current read channel alone. With the default channel,
        // waitFor would wait for standard output and miss the lines it needs.
        m_process.setReadChannel(QProcess::StandardError);
        if (!workingFolder.empty())
            m_process.setWorkingDirectory(QString::fromStdString(workingFolder));
        m_process.start(QStringLiteral(LUMINARIS_EXE), arguments);
    }
    // A failed ASSERT leaves the test with the program still running. It is killed and waited for
    // here, so that it does not outlive the test or go on using its folders.
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Reads standard error until the main window is shown or the program ends.
    bool waitShown() { return waitFor(kShown); }
    // Reads standard error until a complete line holds text or the program ends.
    bool waitFor(const QString &text) {
        auto seen = [&] {
            const QString err = errors();
            const qsizetype at = err.indexOf(text);
            return at >= 0 && err.indexOf(QLatin1Char('\n'), at) >= 0;
        };
        while (!seen()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(kStartTimeoutMs))
                return seen();
        }
        return true;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    // For a run that stopped answering: each of its threads with its name,
    // state and the kernel function it waits in (a lock, a pipe read...).
    std::string threadStates() const {
        const qint64 pid = m_process.processId();
        if (pid <= 0)
            return {};
        std::string out = "threads of the stuck run:\n";
        const QString base = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            auto read = [&](const char *what) {
                QFile f(base + QLatin1Char('/') + tid + QLatin1Char('/') + QLatin1String(what));
                return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
            };
            const QString stat = read("stat");
            const qsizetype close = stat.lastIndexOf(QLatin1Char(')'));
            out += "  " + tid.toStdString() + " " + read("comm").toStdString() + " " +
                   (close >= 0 ? stat.mid(close + 2, 1).toStdString() : std::string("?")) + " " +
                   read("wchan").toStdString() + "\n";
        }
        // Their stacks too where a debugger is at hand.
        if (QFile::exists(QStringLiteral("/usr/bin/gdb"))) {
            QProcess gdb;
            gdb.start(QStringLiteral("/usr/bin/gdb"),
                      {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                       QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")});
            if (gdb.waitForFinished(30000))
                out += gdb.readAllStandardOutput().toStdString();
            else
                gdb.kill();
        }
        return out;
    }
    // The line of standard error that starts with prefix (empty when none).
    QString line(const QString &prefix) {
        for (const QString &l : errors().split(QLatin1Char('\n')))
            if (l.startsWith(prefix))
                return l;
        return {};
    }
    // Ends the program the normal way and waits for it.
    void quit() {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        finish();
    }
    // A signal from outside, as a desktop or a service manager sends it.
    void signal(int sig) { ::kill(static_cast<pid_t>(m_process.processId()), sig); }
    bool finish() {
        bool ended = m_process.waitForFinished(kStartTimeoutMs);
        errors();
        return ended;
    }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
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
    // A failed ASSERT leaves this helper alone; the checks the caller makes after it still run.
    ASSERT_TRUE(run.finish());
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_FALSE(run.errors().contains(kShown));
    EXPECT_EQ(run.boxes(), QStringList{message});
}

// What the settings file should hold: the expected settings with the main
// window's own record (its place and its bars, saved when it closes) taken
// from the file as written.
std::vector<uint8_t> withWindowStateOf(CVorlanSettings expected, const std::string &file) {
    // What is copied from the file below cannot make the comparison fail. Tests that care about
    // the window's place, its maximised state or the bars have to check those members themselves.
    CVorlanSettings written;
    LoadSettingsFile(file, written);
    expected.m_rcMainWnd = written.m_rcMainWnd;
    expected.m_bMaximized = written.m_bMaximized;
    // Each pointer to member picks the same bar in both settings, so a bar added to the program's
    // settings needs an entry here too if it is saved at closing.
    for (BarState EnvSettings::*bar : {&EnvSettings::barMain, &EnvSettings::barImage, &EnvSettings::barField,
                                       &EnvSettings::barFormat, &EnvSettings::barRecord})
        expected.m_env.*bar = written.m_env.*bar;
    // Whether the attribute pane is shown follows the view's mode at exit.
    expected.m_env.bAttrPanel = written.m_env.bAttrPanel;
    return SerializeSettings(expected);
}

} // namespace

TEST(ProgramStart, FirstStartMakesItsFoldersAndLeavesOnlyTheSettingsAtExit) {
    ProgramFolder folder;
    Program run(folder);
    ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
    for (const char *made : {"Work", "Image", "Sample", "Data", "Template"})
        EXPECT_TRUE(platform::IsDirectory(folder.file(made))) << made;
    EXPECT_TRUE(platform::FileExists(folder.file("vlf_ex_fg.tmp")));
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

TEST(ProgramStart, SecondStartEndsAtOnceAndChangesNoFile) {
    ProgramFolder folder;
    Program first(folder);
    ASSERT_TRUE(first.waitShown()) << first.errors().toStdString();
    // Taken once the first window is up, so the files made by the first start are already part of
    // it and any difference must come from the second start.
    auto before = folder.snapshot();

    // The same folder object gives the second run the same runtime and program folders. It ends
    // with code 0 and without a box, unlike the refusals checked by expectRefused.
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
    platform::StartFileLock otherUser;
    // The lock is held by the test process itself, while the runtime folder of the new
    // ProgramFolder is still unused. The program therefore gets past the check for a second copy
    // and is stopped by the start file.
    ASSERT_EQ(otherUser.lock(folder.file("vlf_ex_fg.tmp")), platform::StartFileLock::Result::Held);

    Program run(folder);
    expectRefused(run, QStringLiteral("ルミナリスは他のユーザによって起動されています"));
    // The refused run must leave the file to its holder and, having got no further, must not write
    // settings either.
    EXPECT_TRUE(platform::FileExists(folder.file("vlf_ex_fg.tmp")));
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_bsc_env.vle")));
}

TEST(ProgramStart, StartFileLeftByACrashedRunIsTakenOverSilentlyAndRemoved) {
    ProgramFolder folder;
    // An empty file that nobody has locked is what a crash leaves. The lock decides whether the
    // program is in use, not the presence of the file.
    testsupport::WriteBytes(folder.file("vlf_ex_fg.tmp"), {});
    Program run(folder);
    ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
    run.quit();
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(run.boxes().isEmpty()) << run.errors().toStdString();
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_ex_fg.tmp")));
}

TEST(ProgramStart, PlainFileNamedWorkStopsStartUpBeforeTheStartFile) {
    ProgramFolder folder;
    // The name is taken by a file, so the folder cannot be made. The last check of the test makes
    // sure that the program did not replace or empty that file to get its way.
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
    saved.m_bMaximized = 1;
    // The display scale and the find history are not among the members withWindowStateOf takes
    // from the file, so they must really travel through the program to be found again at the exit.
    saved.m_env.nDisplayScale = 3;
    saved.m_saFindHistory = {"abc"};
    const std::vector<uint8_t> bytes = SerializeSettings(saved);
    testsupport::WriteBytes(folder.file("vlf_bsc_env.vle"), bytes);

    Program run(folder);
    ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
    // No further wait is needed: the word stands on the same line as kShown, and waitShown returns
    // true once that line is complete.
    EXPECT_TRUE(run.errors().contains(kShown + QStringLiteral(" maximized")));
    run.quit();
    EXPECT_TRUE(run.boxes().isEmpty()) << run.errors().toStdString();
    EXPECT_EQ(testsupport::ReadBytes(folder.file("vlf_bsc_env.vle")),
              withWindowStateOf(saved, folder.file("vlf_bsc_env.vle")));
    CVorlanSettings written;
    LoadSettingsFile(folder.file("vlf_bsc_env.vle"), written);
    EXPECT_EQ(written.m_bMaximized, 1); // closed maximised, starts maximised next time
}

TEST(ProgramStart, DamagedSettingsFileIsReportedAndReplacedByTheDefaultsAtExit) {
    ProgramFolder folder;
    // The head is intact: the four letters, then version 3 + 1 * 256 = 259 with the low byte
    // first. Three bytes follow where the environment block should be, so the damage is found in
    // the body and the box names an outdated file.
    testsupport::WriteBytes(folder.file("vlf_bsc_env.vle"), {'M', 'F', 'L', 'V', 3, 1, 0, 0, 1, 2, 3});
    Program run(folder);
    ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
    run.quit();
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.boxes(), QStringList{QStringLiteral("設定ファイルは、最新のルミナリスで保存されていません\r\n"
                                                      "各設定情報をデフォルト値に戻してルミナリスを起動します")});
    CVorlanSettings defaults;
    defaults.SetDefaultSettings();
    EXPECT_EQ(testsupport::ReadBytes(folder.file("vlf_bsc_env.vle")),
              withWindowStateOf(defaults, folder.file("vlf_bsc_env.vle")));
}

namespace {

// What a run ended from outside must leave: status 0, no question asked
// after the signal, the settings with the window's place and bars, no start
// file and none of the program's work files.
void expectEndedCleanly(Program &run, const ProgramFolder &folder, qsizetype boxesBefore, int sig) {
    ASSERT_TRUE(run.finish()) << sig;
    EXPECT_EQ(run.exitCode(), 0) << sig << run.errors().toStdString();
    EXPECT_EQ(run.boxes().size(), boxesBefore) << run.errors().toStdString();
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_ex_fg.tmp"))) << sig;
    ASSERT_TRUE(platform::FileExists(folder.file("vlf_bsc_env.vle"))) << sig;
    CVorlanSettings saved;
    LoadSettingsFile(folder.file("vlf_bsc_env.vle"), saved);
    EXPECT_NE(saved.GetMainWndRect().left, -1) << sig;
    EXPECT_NE(saved.m_env.barMain.rcWindow.left, -1) << sig;
    EXPECT_TRUE(QDir(QString::fromStdString(folder.file("Work"))).isEmpty()) << sig;
}

} // namespace

TEST(ProgramEnd, TerminationSignalsTakeTheClosingRoad) {
    for (int sig : {SIGTERM, SIGINT}) {
        ProgramFolder folder;
        Program run(folder);
        ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
        run.signal(sig);
        expectEndedCleanly(run, folder, 0, sig);
        // The bars were saved as when the window is closed.
        CVorlanSettings saved;
        LoadSettingsFile(folder.file("vlf_bsc_env.vle"), saved);
        EXPECT_NE(saved.m_env.barMain.dwStyle & kBarVisibleStyle, 0u) << sig;
    }
}

namespace {

// Gives image loading fixed answers in place of the program's own environment, so nothing is asked
// while the sample form is built.
class WorkFolderEnv : public ImageLoadEnvironment {
public:
    explicit WorkFolderEnv(std::string work) : m_work(std::move(work)) {}
    std::string WorkFolder() const override { return m_work; }
    int LoadRotation() const override { return 0; }
    int AskResolution() override { return 0; }

private:
    std::string m_work;
};

// A form saved through the form view as the save command writes it: an
// 800 x 600 image, three fields and two records.
void SaveSampleForm(const std::string &doc) {
    testsupport::TempDir work;
    WorkFolderEnv env(work.path());
    // The pointer refers to a local object, so it is taken back with nullptr before this function
    // ends.
    SetImageLoadEnvironment(&env);
    testsupport::MessageBoxRecorder boxes;
    CVorlanApp app;
    // A global of the test process. It is put back at the end so that later tests do not depend on
    // whether this one ran first.
    const WORD savedDpi = g_wImageDpi;
    {
        TestFrameStub frame;
        auto *view = new CVorlanView;
        frame.SetCentral(view);
        view->OnInitialUpdate();

        const std::string source = work.file("source.tif");
        // One bit per pixel: 800 pixels need 100 bytes a row, so 600 rows take 60000 bytes. Four
        // bits are set in the first byte so that the image is not uniform.
        std::vector<uint8_t> bits(size_t(PictBytesPerRow(800, 1)) * 600, 0);
        bits[0] = 0xF0;
        CPictInfo pi;
        InitCPictInfo(&pi);
        // pszFileName takes a pointer to characters that may be changed, hence the copy. The
        // structure holds plain pointers, so name and bits must live until the image is saved.
        std::string name = source;
        pi.pszFileName = name.data();
        pi.pBits = bits.data();
        pi.nWidth = 800;
        pi.nHeight = 600;
        pi.nBitCount = 1;
        pi.nBytesPerRow = PictBytesPerRow(800, 1);
        pi.nDpi = 300;
        pi.nFormat = PICT_FMT_TIFF;
        pi.nCompression = PICT_COMP_G4;
        ASSERT_EQ(SaveImageFileProc(&pi), 1);
        ASSERT_EQ(view->LoadFormImage(source), 1);
        // Left, top, right, bottom: two fields one below the other, and a third to the right of
        // the second.
        for (const RECT &rc : {RECT{10, 10, 200, 60}, RECT{10, 100, 200, 150}, RECT{300, 100, 500, 150}}) {
            CField *field = create_fld(&view->m_tmpl.pFields);
            field->rcField = rc;
            // Raising the count first gives the fields the numbers 1, 2 and 3 and keeps
            // nFieldCount in step with the list.
            field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
            field->attr.nKind = 2;
            view->m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
        }
        view->m_records.Open();
        view->m_records.AppendRecord();
        view->m_records.AppendRecord();
        // Set by hand to match the two AppendRecord calls above, because the view holds this count
        // apart from the records.
        view->m_nRecordCount = 2;
        // This cell of the first record is the text that the command-line test expects back after
        // "first".
        view->m_records.SetCell(0, 1, platform::Sjis("請求書"));
        view->m_records.SetCell(1, 3, "abc");
        // SaveDocument takes no path, so the view must know it before the call.
        view->m_strDocPath = doc;
        EXPECT_EQ(view->SaveDocument(), 1);
    }
    g_wImageDpi = savedDpi;
    SetImageLoadEnvironment(nullptr);
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace

TEST(ProgramCommandLine, OpensTheFormNamedByItsBaseNameWithItsTitleAndRecords) {
    testsupport::TempDir forms;
    SaveSampleForm(forms.file("請求.vld"));
    ASSERT_TRUE(platform::FileExists(forms.file("請求.vlp")));

    ProgramFolder folder;
    // The argument has neither folder nor extension. The form lies in the working folder, which is
    // not the program folder, so the name has to be completed and looked up from there.
    Program run(folder, {QStringLiteral("請求")}, forms.path());
    ASSERT_TRUE(run.waitFor(QStringLiteral("[Form] "))) << run.errors().toStdString();
    // The counts and the text were written by SaveSampleForm in this process and read by another
    // one, so the line proves the trip through the saved files.
    EXPECT_EQ(run.line(QStringLiteral("[Form] ")),
              QStringLiteral("[Form] fields 3, records 2, first '請求書', title ルミナリス -請求"));
    EXPECT_TRUE(run.boxes().isEmpty()) << run.errors().toStdString();
    run.quit();
    EXPECT_EQ(run.exitCode(), 0);
}

TEST(ProgramCommandLine, AMissingFormShowsItsMessageAndTheProgramGoesOn) {
    testsupport::TempDir forms;
    ProgramFolder folder;
    Program run(folder, {QStringLiteral("nothing")}, forms.path());
    // The [Form] line comes even when nothing was loaded, then with zero counts and the bare
    // title. Waiting for it also makes sure that the box was reported by the time boxes() looks.
    ASSERT_TRUE(run.waitFor(QStringLiteral("[Form] "))) << run.errors().toStdString();
    EXPECT_EQ(run.boxes(), QStringList{QStringLiteral("データを読み込めません")});
    EXPECT_EQ(run.line(QStringLiteral("[Form] ")), QStringLiteral("[Form] fields 0, records 0, first '', title ルミナリス"));
    EXPECT_TRUE(run.running());
    run.quit();
    EXPECT_EQ(run.exitCode(), 0);
    // The failed opening must not leave a new, empty form under the name asked for.
    EXPECT_FALSE(platform::FileExists(forms.file("nothing.vld")));
}

// A form whose attribute file is one record short is refused with its
// message, and the program goes on to a normal end: status 0, the settings
// written and the start file gone.
TEST(ProgramCommandLine, AFormThatCannotBeOpenedStillEndsTheNormalWay) {
    testsupport::TempDir forms;
    testsupport::SavedFormSpec spec;
    spec.width = 1600;
    spec.height = 1200;
    spec.fields = 3;
    spec.ruled = true; // the image has cells, as a real form has
    ASSERT_TRUE(testsupport::WriteSavedForm(forms.file("請求"), spec));
    spec.fields = 2;
    ASSERT_TRUE(testsupport::WriteSavedForm(forms.file("short"), spec));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(forms.file("請求.vlf"))));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(forms.file("short.vlf")),
                            QString::fromStdString(forms.file("請求.vlf"))));

    ProgramFolder folder;
    Program run(folder, {QStringLiteral("請求")}, forms.path());
    ASSERT_TRUE(run.waitFor(QStringLiteral("[Form] "))) << run.errors().toStdString();
    EXPECT_EQ(run.boxes(), QStringList{QStringLiteral(
                               "テンプレートファイルの内容が正しくありません\r\nテンプレートファイルを読み込めませんでした")});
    EXPECT_TRUE(run.running());
    run.quit();
    EXPECT_EQ(run.exitCode(), 0) << run.errors().toStdString();
    EXPECT_FALSE(run.errors().contains(QStringLiteral("AddressSanitizer"))) << run.errors().toStdString();
    EXPECT_FALSE(platform::FileExists(folder.file("vlf_ex_fg.tmp")));
    EXPECT_TRUE(platform::FileExists(folder.file("vlf_bsc_env.vle")));
}

// SANE's reader thread resets the handler of SIGTERM when a scan starts; the
// scanned page makes the image a change the program would ask about.
TEST(ProgramEnd, EndingSignalsAfterAScanCloseWithoutAQuestion) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        ProgramFolder folder;
        folder.setStartCommand(ID_FILE_SCAN);
        Program run(folder);
        ASSERT_TRUE(run.waitFor(QStringLiteral("[Scan] ")))
            << run.errors().toStdString() << run.threadStates();
        ASSERT_EQ(run.line(QStringLiteral("[Scan] ")), QStringLiteral("[Scan] done")) << run.errors().toStdString();
        ASSERT_FALSE(QDir(QString::fromStdString(folder.file("Work"))).isEmpty()) << "the page is in the work folder";
        const qsizetype boxes = run.boxes().size();
        run.signal(sig);
        expectEndedCleanly(run, folder, boxes, sig);
    }
}

TEST(ProgramEnd, SigtermWithUnsavedChangesEndsAtOnceAndLeavesTheFormAsSaved) {
    testsupport::TempDir forms;
    SaveSampleForm(forms.file("請求.vld"));
    const std::vector<uint8_t> saved = testsupport::ReadBytes(forms.file("請求.vld"));

    ProgramFolder folder;
    folder.setStartCommand(ID_RECORD_DUPLICATE); // one record more: the form is changed
    Program run(folder, {QStringLiteral("請求")}, forms.path());
    ASSERT_TRUE(run.waitFor(QStringLiteral("[Command] ran"))) << run.errors().toStdString();
    const qsizetype boxes = run.boxes().size();
    run.signal(SIGTERM);
    expectEndedCleanly(run, folder, boxes, SIGTERM);
    EXPECT_EQ(testsupport::ReadBytes(forms.file("請求.vld")), saved);
}

// The signal comes while a modal dialog waits for the user: the dialog gives
// up and the run ends as from the main window.
TEST(ProgramEnd, SigtermWithADialogOpenEndsTheRun) {
    ProgramFolder folder;
    folder.setStartCommand(ID_SCANNER_SETUP);
    Program run(folder);
    ASSERT_TRUE(run.waitFor(QStringLiteral("[Dialog] ScannerSetup"))) << run.errors().toStdString();
    const qsizetype boxes = run.boxes().size();
    run.signal(SIGTERM);
    expectEndedCleanly(run, folder, boxes, SIGTERM);
}

// Working copies and scratch files of runs that were killed: the next start
// removes those of runs that no longer exist, and only those.
TEST(ProgramStart, TemporariesOfEndedRunsAreRemovedAtStart) {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    const std::string ended = std::to_string(long(child)) + "-";
    ProgramFolder folder;
    ::mkdir(folder.file("Work").c_str(), 0777);
    const struct {
        std::string path;
        bool removed;
    } files[] = {
        {folder.file("Work/Temp" + ended + "a1B2c3.bmp"), true},
        {folder.file("Work/Temp" + ended + "a1B2c3.tmp"), true},
        {folder.temp("vlf" + ended + "Zz09yx.tmp"), true},
        {folder.temp("vlf" + ended + "Zz09yx.tif"), true},
        {folder.file("Work/Temp1-a1B2c3.bmp"), false}, // a run that is alive
        {folder.temp("vlf1-Zz09yx.tmp"), false},
        {folder.file("Work/Temp" + ended + "a1B2c3.bmp.keep"), false}, // not a name of the program's
        {folder.temp("vlf" + ended + "toolong.tmp"), false},
        {folder.temp("vlfnotes.tmp"), false},
    };
    for (const auto &f : files)
        testsupport::WriteBytes(f.path, {'x'});
    Program run(folder);
    ASSERT_TRUE(run.waitShown()) << run.errors().toStdString();
    run.quit();
    EXPECT_EQ(run.exitCode(), 0);
    for (const auto &f : files)
        EXPECT_EQ(platform::FileExists(f.path), !f.removed) << f.path;
}
