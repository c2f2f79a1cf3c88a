/*
 * Checks how settings become bytes and come back: a default file built by hand fixes the layout,
 * and a customised set of settings goes through writing and reading. The same bytes, cut or
 * patched at known offsets, then stand for older versions and damaged files, for which the reader
 * must fall back to defaults. Tests of the file functions also record the message boxes, since the
 * kind of failure shows in the text. The offsets hold while both histories are empty; later ones
 * shift with each entry.
 */
#include "platform/byte_io.h"
#include "platform/sjis.h"
#include "shell/app/settings_file.h"
#include "support/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

using Bytes = std::vector<uint8_t>;

const QString kOutdated = QStringLiteral(
    "設定ファイルは、最新のルミナリスで保存されていません\r\n各設定情報をデフォルト値に戻してルミナリスを起動します");
const QString kBroken = QStringLiteral("初期設定ファイルが壊れています\r\n各設定情報はデフォルト値に設定されます");
const QString kUnreadable = QStringLiteral("初期設定ファイルが読み込めません\r\n各設定情報はデフォルト値に設定されます");

// Offsets of the version-259 file with empty histories.
constexpr size_t kEnv = 8, kRec = 252, kRect = 740, kMax = 756, kImport = 760, kFind = 812, kFindCount = 820,
                 kReplaceCount = 824, kIme = 828, kDefaultSize = 840;

// The offset is not checked against the size, so the four bytes from at onward must lie inside the
// buffer.
void put32(Bytes &b, size_t at, int32_t v) { platform::StoreU32(&b[at], uint32_t(v)); }
void put16(Bytes &b, size_t at, int16_t v) { platform::StoreU16(&b[at], uint16_t(v)); }
int32_t get32(const Bytes &b, size_t at) { return int32_t(platform::LoadU32(&b[at])); }

CVorlanSettings defaults() {
    CVorlanSettings s;
    s.SetDefaultSettings();
    return s;
}

// Settings that differ from the defaults in every part of the file.
CVorlanSettings customised() {
    CVorlanSettings s = defaults();
    s.m_env.nLoadRotation = 3;
    s.m_env.nDisplayScale = 7;
    s.m_env.crFieldFill = 0x123456;
    s.m_env.nReserved44 = 77;
    s.m_env.barRecord = BarState{0, 1, kBarAlignBottom, RECT{10, 20, 300, 48}};
    s.m_defFieldAttr.nFontSize = 24;
    std::strcpy(s.m_defFieldAttr.lfFont.lfFaceName, platform::Sjis("ＭＳ 明朝").c_str());
    // A negative left edge is valid, as on a screen to the left of the main one, and must not be
    // mistaken for damage.
    s.m_rcMainWnd = RECT{-1200, 5, 100, 700};
    s.m_bMaximized = 1;
    s.m_nImportMethod = 1;
    s.m_nImportDelimiter = 2;
    s.m_nImportQualifier = 0;
    s.m_nImportStartKind = 2;
    s.m_bImportFirstLine = 0;
    std::strcpy(s.m_szImportStartField, platform::Sjis("品名").c_str());
    s.m_bFindMatchCase = 1;
    s.m_bFindCurField = 1;
    // The empty entry stands in the middle so that a reader that skips it or stops at it loses
    // "abc" as well.
    s.m_saFindHistory = {platform::Sjis("東京"), "", "abc"};
    s.m_saReplaceHistory = {"x"};
    s.m_nImeOpen = 0;
    s.m_nImeConversion = 9;
    s.m_nImeSentence = 8;
    return s;
}

// Members compared through the file image (which holds every stored member)
// and the state the image does not show.
void expectSameSettings(const CVorlanSettings &a, const CVorlanSettings &b) {
    EXPECT_EQ(SerializeSettings(a), SerializeSettings(b));
    EXPECT_EQ(a.m_env, b.m_env);
    EXPECT_EQ(a.m_saFindHistory, b.m_saFindHistory);
    EXPECT_EQ(a.m_saReplaceHistory, b.m_saReplaceHistory);
}

// The bytes of the default file, built from the layout table alone.
Bytes expectedDefaultFile() {
    // Starts as zeros, so the lines below list just what differs from zero; a stray value anywhere
    // else in the written file fails the comparison too.
    Bytes b(kDefaultSize, 0);
    std::memcpy(&b[0], "MFLV", 4);
    put32(b, 4, 259);
    const std::pair<size_t, int32_t> env[] = {
        {16, 1},        {20, 1},   {24, 0xFFFF00}, {28, 0x0000FF}, {32, 0x7F7F7F}, {52, 500}, {56, 500},
        {60, 500},      {64, 500}, {72, 1},        {76, 1},        {80, 1},        {92, 1},   {96, 1},
        {100, 1},
    };
    for (auto [at, v] : env)
        put32(b, kEnv + at, v);
    // Five bars of 28 bytes from offset 104 end at 104 + 5 * 28 = 244, which with kEnv = 8 is 252,
    // the start of the default record. Within a bar the rectangle begins at 12, so -1 goes into
    // its left edge alone.
    for (size_t bar = 0; bar < 5; ++bar) {
        put32(b, kEnv + 104 + bar * 28, 0x10000000); // visible
        put32(b, kEnv + 104 + bar * 28 + 12, -1);    // never laid out
    }
    put16(b, kRec + 98, 1);  // centred vertically
    put16(b, kRec + 100, 8); // line count given
    put32(b, kRec + 104, 1);
    put32(b, kRec + 108, 1);
    put32(b, kRec + 112, 11);
    // 11 * 96 / 72 is 14.67, rounded to 15; the minus sign marks a character height rather than a
    // cell height.
    put32(b, kRec + 120, -15); // 11 points at 96 dpi
    put32(b, kRec + 136, 400);
    b[kRec + 143] = 1; // default character set
    std::string face = platform::Sjis("ＭＳ ゴシック");
    std::memcpy(&b[kRec + 148], face.data(), face.size());
    put32(b, kRec + 208, 100); // figure line one point wide
    for (size_t i = 0; i < 4; ++i)
        put32(b, kRect + 4 * i, -1);
    put32(b, kImport + 4, 1);
    put32(b, kImport + 8, 1);
    put32(b, kImport + 16, 1);
    put32(b, kIme, 1);
    put32(b, kIme + 4, -1);
    return b;
}

// What a damaged file leaves: the settings held before, with every default
// put in. They differ from customised() in every member the file holds, so a
// member read from the file before the damage was found would show.
CVorlanSettings heldBefore() {
    CVorlanSettings s = defaults();
    s.m_env.barRecord = BarState{0, 0, kBarAlignTop, RECT{1, 2, 3, 4}};
    s.m_nImeSentence = 3;
    return s;
}

// SetDefaultSettings leaves some members alone, so the result is not the same as defaults(): the
// bar's rectangle {1, 2, 3, 4} becomes {-1, 2, 3, 4} and m_nImeSentence stays 3. Values of
// customised(), such as the 8 it has there, would give away a partly read file.
CVorlanSettings heldThenDefaults() {
    CVorlanSettings s = heldBefore();
    s.SetDefaultSettings();
    return s;
}

// Changes the number alone; the caller has to cut the body to the length that version had.
Bytes withVersion(Bytes b, int32_t version) {
    put32(b, 4, version);
    return b;
}

} // namespace

TEST(SettingsFile, DefaultFileIsByteExact) {
    Bytes bytes = SerializeSettings(defaults());
    EXPECT_EQ(bytes.size(), kSettingsFixedSize);
    EXPECT_EQ(bytes, expectedDefaultFile());

    testsupport::TempDir dir;
    ASSERT_TRUE(SaveSettingsFile(dir.file(kSettingsFileName), defaults()));
    EXPECT_EQ(testsupport::ReadBytes(dir.file(kSettingsFileName)), expectedDefaultFile());
}

TEST(SettingsFile, DefaultsLeaveUnnamedMembersAlone) {
    CVorlanSettings s;
    s.m_nImeSentence = 5;
    s.m_env.barField.dwBarStyle = kBarAlignLeft;
    // Of this rectangle the defaults touch the left edge only, which is enough to mark the bar as
    // not laid out.
    s.m_env.barField.rcWindow = RECT{3, 4, 5, 6};
    s.SetDefaultSettings();
    EXPECT_EQ(s.m_nImeSentence, 5);
    EXPECT_EQ(s.m_env.barField.dwBarStyle, kBarAlignLeft);
    EXPECT_EQ(s.m_env.barField.rcWindow, (RECT{-1, 4, 5, 6}));
}

TEST(SettingsFile, EveryStoredMemberSurvivesAWriteAndARead) {
    CVorlanSettings written = customised();
    Bytes bytes = SerializeSettings(written);
    // Each entry takes 4 bytes for its length and then its text with the closing zero: 5 for the
    // two double-byte characters, 1 for the empty string, 4 for "abc" and 2 for "x". That adds 28
    // bytes to 840, giving 868.
    EXPECT_EQ(bytes.size(), kDefaultSize + (4 + 5) + (4 + 1) + (4 + 4) + (4 + 2));
    // An empty string is stored as its terminating zero alone.
    EXPECT_EQ(get32(bytes, kFindCount), 3);
    // Skips the count, the first entry's length and its 5 bytes, which leads to the length of the
    // empty entry.
    EXPECT_EQ(get32(bytes, kFindCount + 4 + 4 + 5), 1);

    CVorlanSettings read = defaults();
    ASSERT_EQ(ParseSettings(bytes, read), SettingsParseResult::Ok);
    expectSameSettings(read, written);
    EXPECT_EQ(read.m_nImeSentence, 8);
    EXPECT_EQ(read.m_defFieldAttr.pFormula, nullptr);
}

TEST(SettingsFile, OlderVersionsGiveTheDefaultsOfWhatTheyLack) {
    const Bytes full = SerializeSettings(customised());
    // Each version added a block at the end: 256 stops at 760 after the maximised flag, 257 adds
    // the 52 bytes of the import block up to 812, 258 adds the find settings and histories, and
    // 259 the last 12 bytes. A number below 256, here -7, is read as the oldest layout and one
    // above 259, here 300, as the newest.
    struct Case {
        int32_t version;
        size_t size;
        bool import, find, ime;
    } cases[] = {
        {256, 760, false, false, false}, {-7, 760, false, false, false}, {257, 812, true, false, false},
        {258, full.size() - 12, true, true, false}, {259, full.size(), true, true, true},
        {300, full.size(), true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        Bytes bytes = withVersion(Bytes(full.begin(), full.begin() + long(c.size)), c.version);
        CVorlanSettings s = customised();
        // The settings start out customised, so a block the file lacks would keep values such as
        // import method 1 if the defaults were not put in first. The value 4 differs from the
        // file's 8 and shows which of the two survived.
        s.m_nImeSentence = 4; // what the file lacks must not come from what was held before
        ASSERT_EQ(ParseSettings(bytes, s), SettingsParseResult::Ok);
        EXPECT_EQ(s.m_env, customised().m_env);
        EXPECT_EQ(s.m_rcMainWnd, customised().m_rcMainWnd);
        EXPECT_EQ(s.m_nImportMethod, c.import ? 1 : 0);
        EXPECT_EQ(s.m_nImportDelimiter, c.import ? 2 : 1);
        EXPECT_EQ(s.m_bImportFirstLine, c.import ? 0 : 1);
        EXPECT_STREQ(s.m_szImportStartField, c.import ? platform::Sjis("品名").c_str() : "");
        EXPECT_EQ(s.m_bFindMatchCase, c.find ? 1 : 0);
        EXPECT_EQ(s.m_saFindHistory.size(), c.find ? 3u : 0u);
        EXPECT_EQ(s.m_saReplaceHistory.size(), c.find ? 1u : 0u);
        EXPECT_EQ(s.m_nImeOpen, c.ime ? 0 : 1);
        EXPECT_EQ(s.m_nImeConversion, c.ime ? 9 : -1);
        EXPECT_EQ(s.m_nImeSentence, c.ime ? 8 : 4); // never set by the defaults
    }
}

// Every damaged file ends in the defaults for all settings, with the message
// that names the damage; none leaves a part of the file behind.
TEST(SettingsFile, DamagedFilesGiveTheMessageAndOnlyDefaults) {
    const Bytes good = SerializeSettings(customised());
    // 820 + 4 + 9 + 5 + 8 = 846: the replace count lies behind the three find entries and not at
    // kReplaceCount, which holds for empty histories.
    const size_t replaceCount = kFindCount + 4 + (4 + 5) + (4 + 1) + (4 + 4);
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + long(n)); };
    auto patched = [&](size_t at, int32_t v) {
        Bytes b = good;
        put32(b, at, v);
        return b;
    };
    // A file of 7 bytes has no complete head of 8 and is the one case called broken. Most patches
    // sit just past a limit: the customised display scale 7 is accepted and 8 is not; a right edge
    // of -5000 lies left of the left edge -1200; a length of 2 ends the first entry inside its
    // text, before the zero. Offset 216 is the fifth bar, 104 + 4 * 28, whose left edge 5000
    // passes its right edge 300.
    struct Case {
        const char *what;
        Bytes bytes;
        QString message;
    } cases[] = {
        {"shorter than the head", cut(7), kBroken},
        {"wrong magic", patched(0, 0x564C464E), kOutdated},
        {"cut inside the environment block", cut(100), kOutdated},
        {"cut inside the default record", cut(500), kOutdated},
        {"cut inside the import block", cut(800), kOutdated},
        {"cut inside the find history", cut(kFindCount + 10), kOutdated},
        {"cut inside the replace history", cut(replaceCount + 5), kOutdated},
        {"cut inside the input-method values", cut(good.size() - 2), kOutdated},
        {"history count beyond the file", patched(kFindCount, 0x7FFFFFFF), kOutdated},
        {"entry of length 0", patched(kFindCount + 4, 0), kOutdated},
        {"entry longer than the file", patched(kFindCount + 4, 0x10000000), kOutdated},
        {"entry without its zero", patched(kFindCount + 4, 2), kOutdated},
        {"display scale out of range", patched(kEnv + 8, 8), kOutdated},
        {"negative display scale", patched(kEnv + 8, -1), kOutdated},
        {"window rectangle turned inside out", patched(kRect + 8, -5000), kOutdated},
        {"window rectangle far off any screen", patched(kRect, -2000000000), kOutdated},
        {"toolbar docked on two sides", patched(kEnv + 216 + 8, int32_t(kBarAlignTop | kBarAlignLeft)), kOutdated},
        {"toolbar rectangle inside out", patched(kEnv + 216 + 12, 5000), kOutdated},
        {"toolbar floating flag not a flag", patched(kEnv + 216 + 4, 2), kOutdated},
    };
    Bytes unterminatedField = good;
    // Fills the field to its last byte, 20 + 32 = 52 being the length of the import block. Reading
    // it as a string would run on into the find settings.
    std::memset(&unterminatedField[kImport + 20], 'A', 32);

    testsupport::TempDir dir;
    const std::string path = dir.file(kSettingsFileName);
    auto check = [&](const char *what, const Bytes &bytes, const QString &message) {
        SCOPED_TRACE(what);
        testsupport::WriteBytes(path, bytes);
        // Starts from fresh settings each time, so what one damaged file leaves cannot hide or
        // cause a failure in the next case.
        CVorlanSettings s = heldBefore();
        testsupport::MessageBoxRecorder boxes;
        LoadSettingsFile(path, s);
        EXPECT_EQ(boxes.texts(), std::vector<QString>{message});
        expectSameSettings(s, heldThenDefaults());
    };
    for (const Case &c : cases)
        check(c.what, c.bytes, c.message);
    check("import start field without its zero", unterminatedField, kOutdated);
}

TEST(SettingsFile, MissingFileGivesDefaultsSilentlyAndAnUnreadableOneSaysSo) {
    testsupport::TempDir dir;
    {
        CVorlanSettings s = heldBefore();
        testsupport::MessageBoxRecorder boxes;
        LoadSettingsFile(dir.file(kSettingsFileName), s);
        EXPECT_TRUE(boxes.texts().empty());
        expectSameSettings(s, heldThenDefaults());
    }
    // There, but no file to read: a folder, and a FIFO that would block an
    // ordinary open at start-up for ever.
    testsupport::TempDir other;
    ASSERT_EQ(::mkdir(dir.file(kSettingsFileName).c_str(), 0700), 0);
    // Needs a folder of its own, since the settings file's name is already taken by the directory
    // in the first one.
    ASSERT_EQ(::mkfifo(other.file(kSettingsFileName).c_str(), 0600), 0);
    for (const std::string &path : {dir.file(kSettingsFileName), other.file(kSettingsFileName)}) {
        SCOPED_TRACE(path);
        CVorlanSettings s = heldBefore();
        testsupport::MessageBoxRecorder boxes;
        LoadSettingsFile(path, s);
        EXPECT_EQ(boxes.texts(), std::vector<QString>{kUnreadable});
        expectSameSettings(s, heldThenDefaults());
    }
}

TEST(SettingsFile, FailedWriteKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file(kSettingsFileName);
    ASSERT_TRUE(SaveSettingsFile(path, customised()));
    // Customised content of 868 bytes, so even a write that replaced a part of the file by
    // defaults would show.
    const Bytes old = testsupport::ReadBytes(path);

    // Writing fails at once, part of the way through, and one byte before the end of the 840-byte
    // default file. The last case shows that the old file is not given up before the new one is
    // complete.
    for (long long failAfter : {0LL, 100LL, 839LL}) {
        SCOPED_TRACE(failAfter);
        testsupport::MessageBoxRecorder boxes;
        testsupport::FailWritesAfter fail(failAfter);
        EXPECT_FALSE(SaveSettingsFile(path, defaults()));
        EXPECT_EQ(boxes.texts(), std::vector<QString>{QStringLiteral("初期設定ファイルに設定情報を保存できませんでした")});
        EXPECT_EQ(testsupport::ReadBytes(path), old);
        // One entry means that no half-written helper file is left beside the settings; hidden
        // files are counted as well.
        EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST(SettingsFile, FolderThatTakesNoFileGivesTheCreateMessage) {
    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    // Here no file can be made at all, which has its own message, distinct from the one for a
    // write that fails after the file was created.
    EXPECT_FALSE(SaveSettingsFile(dir.file("missing/") + kSettingsFileName, defaults()));
    EXPECT_EQ(boxes.texts(), std::vector<QString>{QStringLiteral("初期設定ファイルを作成できません")});
}
