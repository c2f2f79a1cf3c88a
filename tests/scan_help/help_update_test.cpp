// Version information, the help guide and the update command.
#include "platform/desktop/desktop_open.h"
#include "shell/help/help_file.h"
#include "shell/help/update_check.h"
#include "shell/help/version_info.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionInfoTest, KeyStringAndTheCompiledInBuildTag) {
    // The translation becomes eight lower-case hex digits with the leading zero kept, so
    // 0x041103A4 gives 041103a4.
    EXPECT_EQ(CVersionInfo::StringKey(0x041103A4, "SpecialBuild"), "\\StringFileInfo\\041103a4\\SpecialBuild");
    CVersionInfo info;
    EXPECT_EQ(info.QueryString("SpecialBuild"), ""); // nothing loaded
    // The running test binary is loaded here, so the checks below hold only if the version
    // resource is built into it.
    ASSERT_TRUE(info.Load(std::string("/proc/self/exe")));
    EXPECT_EQ(info.m_dwTranslation, 0x041103A4u);
    EXPECT_EQ(info.QueryString("SpecialBuild"), "R1a");
    // Asking for a translation the resource lacks gives an empty string; there is no fallback to
    // the one that was loaded.
    EXPECT_EQ(info.QueryString("SpecialBuild", 0x040904B0), "");
    EXPECT_EQ(ProgramBuildTag(), "R1a");
}

TEST(UpdateCheckTest, BuildWithoutTagDoesNothingAtAll) {
    CVersionInfo info;
    // This resource has a FileVersion but no SpecialBuild, so the tag handed to the update check
    // is empty.
    ASSERT_TRUE(info.Load(VersionResource{0x041103A4, {{"FileVersion", "1.0.0"}}}));
    testsupport::MessageBoxRecorder boxes;
    int fetches = 0;
    // Counts its calls and returns nothing, so a count of zero proves that no download was even
    // tried.
    const auto fetch = [&](const std::string &) -> std::optional<std::string> { return ++fetches, std::nullopt; };
    EXPECT_EQ(RunUpdateCheck(info.QueryString("SpecialBuild"), "updates.example.org", fetch),
              UpdateOutcome::NoBuildTag);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(fetches, 0);
}

TEST(UpdateCheckTest, NoServerSetSaysSoWithoutConnecting) {
    testsupport::MessageBoxRecorder boxes;
    boxes.answer(IDOK);
    int fetches = 0;
    const auto fetch = [&](const std::string &) -> std::optional<std::string> { return ++fetches, std::nullopt; };
    EXPECT_EQ(RunUpdateCheck("R1a", "", fetch), UpdateOutcome::NoServer);
    EXPECT_EQ(fetches, 0);
    // The question comes first; only after OK does the second box report that no server is set.
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[0], QString::fromUtf8(kMsgUpdateConfirm));
    EXPECT_EQ(boxes.texts()[1], QString::fromUtf8(kMsgNoUpdateServer));
    // Cancel contacts nothing either.
    boxes.answer(IDCANCEL);
    EXPECT_EQ(RunUpdateCheck("R1a", "updates.example.org", fetch), UpdateOutcome::Declined);
    EXPECT_EQ(fetches, 0);
}

TEST(UpdateCheckTest, TellsWhichBuildAndWhereWhenNewer) {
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
        // A fresh recorder for each case, so that back() below can't return a box of an earlier
        // case.
        testsupport::MessageBoxRecorder boxes;
        boxes.answer(IDOK);
        std::string asked;
        const auto fetch = [&](const std::string &url) -> std::optional<std::string> {
            asked = url;
            return std::string(c.file);
        };
        EXPECT_EQ(RunUpdateCheck("R1a", "updates.example.org", fetch), c.outcome);
        // The address is asked for in every case, also where the answer is then refused: the
        // server name becomes the https host in front of a fixed path.
        EXPECT_EQ(asked, "https://updates.example.org/download/archive/online/lumi1upinfo.txt");
        if (c.outcome == UpdateOutcome::NewerBuild) {
            EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("R1b")));
            EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("https://example.org/get")));
        }
    }
    // The number outranks the letter: R2a is newer than R1z although a sorts before z. With equal
    // numbers the letter decides.
    EXPECT_GT(CompareBuildTags("R2a", "R1z"), 0);
    EXPECT_LT(CompareBuildTags("R1a", "R1b"), 0);
}

TEST(UpdateCheckTest, EnabledOnlyWhileNothingIsUnsaved) {
    // The command is on only when both arguments are zero; either one alone turns it off.
    EXPECT_TRUE(UpdateCommandEnabled(0, 0));
    EXPECT_FALSE(UpdateCommandEnabled(1, 0));
    EXPECT_FALSE(UpdateCommandEnabled(0, 1));
}

TEST(HelpTest, OpensTheGuideOrSaysItIsMissing) {
    std::vector<QUrl> opened;
    platform::SetUrlOpener([&](const QUrl &u) { return opened.push_back(u), true; });
    testsupport::MessageBoxRecorder boxes;
    testsupport::TempDir dir;
    // Found from the source tree in development.
    EXPECT_TRUE(OpenHelp(dir.path()));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("help/index.html")));
    EXPECT_TRUE(boxes.shown().empty());
    // An opener that reports failure must make OpenHelp return false and show the message, where
    // the successful run above showed none.
    platform::SetUrlOpener([](const QUrl &) { return false; });
    EXPECT_FALSE(OpenHelp(dir.path()));
    EXPECT_EQ(boxes.texts().back(), QString::fromUtf8(kMsgHelpNotOpened));
    // The opener outlives the test unless it is taken out, and later tests would then inherit one
    // that fails.
    platform::SetUrlOpener(nullptr);
}

} // namespace
