// Version information, the help guide and the update command.
#include "platform/desktop/desktop_open.h"
#include "shell/help/help_file.h"
#include "shell/help/update_check.h"
#include "shell/help/version_info.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// StringKey() writes the translation as eight lowercase hex digits, so 0x041103A4 becomes
// "041103a4" in the key. /proc/self/exe is the running test binary itself, so the tag must be
// built into this executable for Load() and the queries to succeed.
TEST(VersionInfoTest, KeyStringAndTheCompiledInBuildTag) {
    EXPECT_EQ(CVersionInfo::StringKey(0x041103A4, "SpecialBuild"), "\\StringFileInfo\\041103a4\\SpecialBuild");
    CVersionInfo info;
    EXPECT_EQ(info.QueryString("SpecialBuild"), ""); // nothing loaded
    ASSERT_TRUE(info.Load(std::string("/proc/self/exe")));
    EXPECT_EQ(info.m_dwTranslation, 0x041103A4u);
    EXPECT_EQ(info.QueryString("SpecialBuild"), "R1a");
    // An explicit translation replaces the loaded one. There is no fallback to the 041103a4
    // strings, so a block the binary lacks gives an empty string.
    EXPECT_EQ(info.QueryString("SpecialBuild", 0x040904B0), "");
    EXPECT_EQ(ProgramBuildTag(), "R1a");
}

TEST(UpdateCheckTest, BuildWithoutTagDoesNothingAtAll) {
    CVersionInfo info;
    // The resource holds only FileVersion, so the SpecialBuild query yields an empty tag. A server
    // name is still passed below, which leaves the empty tag as the sole reason to stop before the
    // first message box.
    ASSERT_TRUE(info.Load(VersionResource{0x041103A4, {{"FileVersion", "1.0.0"}}}));
    testsupport::MessageBoxRecorder boxes;
    int fetches = 0;
    // The comma counts the call and then returns nullopt. The return type is spelled out because
    // deduction would give nullopt_t instead of the optional.
    const auto fetch = [&](const std::string &) -> std::optional<std::string> { return ++fetches, std::nullopt; };
    EXPECT_EQ(RunUpdateCheck(info.QueryString("SpecialBuild"), "updates.example.org", fetch),
              UpdateOutcome::NoBuildTag);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(fetches, 0);
}

TEST(UpdateCheckTest, NoServerSetSaysSoWithoutConnecting) {
    testsupport::MessageBoxRecorder boxes;
    // OK accepts the confirmation, so the run gets as far as the server check. The question
    // therefore comes first and the missing server is reported second, which makes two texts.
    boxes.answer(IDOK);
    int fetches = 0;
    const auto fetch = [&](const std::string &) -> std::optional<std::string> { return ++fetches, std::nullopt; };
    EXPECT_EQ(RunUpdateCheck("R1a", "", fetch), UpdateOutcome::NoServer);
    EXPECT_EQ(fetches, 0);
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[0], QString::fromUtf8(kMsgUpdateConfirm));
    EXPECT_EQ(boxes.texts()[1], QString::fromUtf8(kMsgNoUpdateServer));
    // Cancel contacts nothing either.
    boxes.answer(IDCANCEL);
    // A server is given this time, so Cancel alone ends the run. The counter still carries over
    // from the first run, and zero covers both.
    EXPECT_EQ(RunUpdateCheck("R1a", "updates.example.org", fetch), UpdateOutcome::Declined);
    EXPECT_EQ(fetches, 0);
}

TEST(UpdateCheckTest, TellsWhichBuildAndWhereWhenNewer) {
    // Each row is answered to a program whose own tag is R1a, so R1b is newer and R1a is up to
    // date.
    const struct {
        const char *file;
        UpdateOutcome outcome;
    } cases[] = {
        {"build=R1b\nurl=https://example.org/get\n", UpdateOutcome::NewerBuild},
        {"build=R1a\nurl=https://example.org/get\n", UpdateOutcome::UpToDate},
        {"build=R2\nurl=http://example.org/get\n", UpdateOutcome::Failed}, // not https
        {"garbage", UpdateOutcome::Failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh recorder per row keeps back() from reading a message left by the row before.
        testsupport::MessageBoxRecorder boxes;
        boxes.answer(IDOK);
        std::string asked;
        // The row's text stands in for the downloaded file, so nothing touches the network; the
        // requested address is kept for the check below.
        const auto fetch = [&](const std::string &url) -> std::optional<std::string> {
            asked = url;
            return std::string(c.file);
        };
        EXPECT_EQ(RunUpdateCheck("R1a", "updates.example.org", fetch), c.outcome);
        // The caller passes a bare host name; the scheme and path are added to it. This holds for
        // the failing rows too, because the file is fetched before its content is judged.
        EXPECT_EQ(asked, "https://updates.example.org/download/archive/online/lumi1upinfo.txt");
        if (c.outcome == UpdateOutcome::NewerBuild) {
            EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("R1b")));
            EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("https://example.org/get")));
        }
    }
    // The number counts before the letter: R2a beats R1z although a sorts before z. With equal
    // numbers the letter decides.
    EXPECT_GT(CompareBuildTags("R2a", "R1z"), 0);
    EXPECT_LT(CompareBuildTags("R1a", "R1b"), 0);
}

TEST(UpdateCheckTest, EnabledOnlyWhileNothingIsUnsaved) {
    EXPECT_TRUE(UpdateCommandEnabled(0, 0));
    EXPECT_FALSE(UpdateCommandEnabled(1, 0));
    EXPECT_FALSE(UpdateCommandEnabled(0, 1));
}

// A prefix laid out as `cmake --install` lays it out, with or without a
// guide beside the program and under share/.
struct InstallPrefix {
    testsupport::TempDir dir;
    std::string bin() const { return dir.file("bin"); }
    std::string besideExe() const { return dir.file("bin/help/index.html"); }
    std::string shared() const { return dir.file("share/luminaris/help/index.html"); }
    // Creates the parent folders first, since QFile::open() does not make them. The function
    // returns void because ASSERT_TRUE needs that, and a failed assertion leaves only put(), not
    // the calling test.
    void put(const std::string &page) const {
        QDir().mkpath(QFileInfo(QString::fromStdString(page)).path());
        QFile f(QString::fromStdString(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
};

TEST(HelpTest, FindsTheGuideOfAnInstalledOrCopiedProgram) {
    const struct {
        const char *what;
        bool besideExe, shared;
        bool wantBeside; // else the shared one
    } cases[] = {
        {"installed", false, true, false},
        {"copied with its guide", true, false, true},
        {"both: the copy beside the program wins", true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        InstallPrefix prefix;
        // In the installed row put() creates only the share branch, so the program's folder has to
        // be made here.
        QDir().mkpath(QString::fromStdString(prefix.bin()));
        if (c.besideExe)
            prefix.put(prefix.besideExe());
        if (c.shared)
            prefix.put(prefix.shared());
        // canonicalFilePath() resolves symbolic links, for example in the temporary folder's path,
        // and returns an empty string for a missing file. It must therefore run after the pages
        // are written.
        const std::string want = QFileInfo(QString::fromStdString(c.wantBeside ? prefix.besideExe() : prefix.shared()))
                                     .canonicalFilePath()
                                     .toStdString();
        EXPECT_EQ(FindHelpFile(prefix.bin()), want);
    }
}

TEST(HelpTest, MissingGuideNamesEveryFolderLookedIn) {
    InstallPrefix prefix;
    QDir().mkpath(QString::fromStdString(prefix.bin()));
    const std::vector<std::string> folders = HelpFolders(prefix.bin());
    // Outside the build tree the source tree is not a place to look.
    EXPECT_EQ(std::find(folders.begin(), folders.end(), std::string(LUMINARIS_SOURCE_DIR) + "/res/help"),
              folders.end());
    // The order is the search order: for a program in <prefix>/bin, first <prefix>/bin/help, then
    // <prefix>/share/luminaris/help. Further folders may follow.
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders[0], prefix.dir.file("bin/help"));
    EXPECT_EQ(folders[1], prefix.dir.file("share/luminaris/help"));
    // This prefix holds no page, so one found here lies outside it and would make the search below
    // succeed. The skip leaves the test before the URL opener is replaced.
    for (const std::string &f : folders)
        if (QFileInfo::exists(QString::fromStdString(f + "/index.html")))
            GTEST_SKIP() << "a guide is installed on this machine at " << f;

    std::vector<QUrl> opened;
    // Records the address and reports success, so a false result from OpenHelp() below cannot come
    // from the opener.
    platform::SetUrlOpener([&](const QUrl &u) { return opened.push_back(u), true; });
    testsupport::MessageBoxRecorder boxes;
    EXPECT_EQ(FindHelpFile(prefix.bin()), "");
    EXPECT_FALSE(OpenHelp(prefix.bin()));
    // The opener refers to the local vector, so it is taken out before that goes out of scope.
    platform::SetUrlOpener(nullptr);
    EXPECT_TRUE(opened.empty());
    // One text for two calls: FindHelpFile() reports a missing guide only through its empty
    // result, while OpenHelp() shows the message.
    ASSERT_EQ(boxes.texts().size(), 1u);
    const QString text = boxes.texts()[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("ヘルプファイルが見つかりません")));
    for (const std::string &f : folders)
        EXPECT_TRUE(text.contains(QString::fromStdString(f))) << f;
}

TEST(HelpTest, BuildTreeProgramOpensTheSourceGuide) {
    std::vector<QUrl> opened;
    platform::SetUrlOpener([&](const QUrl &u) { return opened.push_back(u), true; });
    testsupport::MessageBoxRecorder boxes;
    // The test binary runs from the build tree, where the source tree's res/help is among the
    // places searched.
    const std::string exeFolder = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_TRUE(OpenHelp(exeFolder));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(),
              QFileInfo(QStringLiteral(LUMINARIS_SOURCE_DIR "/res/help/index.html")).canonicalFilePath());
    EXPECT_TRUE(boxes.shown().empty());
    // A desktop without a viewer for it is told, not ignored.
    platform::SetUrlOpener([](const QUrl &) { return false; });
    // The guide is found as before, but the opener's refusal becomes OpenHelp()'s result and
    // brings up a different message from the one for a missing guide.
    EXPECT_FALSE(OpenHelp(exeFolder));
    EXPECT_EQ(boxes.texts().back(), QString::fromUtf8(kMsgHelpNotOpened));
    platform::SetUrlOpener(nullptr);
}

} // namespace
