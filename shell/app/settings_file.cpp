/*
 * Turns the settings into a byte image and back, and moves that image to and from disk. Loading
 * passes the file's bytes to ParseSettings, which fills the caller's object on success; every
 * other outcome ends in the defaults. Saving builds the whole image in memory before any of it is
 * written. Load and save show their own messages, so callers have nothing to report.
 */
#include "shell/app/settings_file.h"

#include "platform/atomic_file.h"
#include "platform/byte_io.h"
#include "platform/message_box.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

const char *const kMsgSettingsUnreadable = "初期設定ファイルが読み込めません\r\n各設定情報はデフォルト値に設定されます";
const char *const kMsgSettingsBroken = "初期設定ファイルが壊れています\r\n各設定情報はデフォルト値に設定されます";
// Shown for every Damaged result, not just an old version: a wrong magic, a cut block or an
// unusable rectangle brings it up too.
const char *const kMsgSettingsOutdated =
    "設定ファイルは、最新のルミナリスで保存されていません\r\n各設定情報をデフォルト値に戻してルミナリスを起動します";
const char *const kMsgSettingsCannotCreate = "初期設定ファイルを作成できません";
const char *const kMsgSettingsCannotSave = "初期設定ファイルに設定情報を保存できませんでした";

namespace {

constexpr char kMagic[4] = {'M', 'F', 'L', 'V'};
// Each number is the first version whose image holds that block. A version 257 image is read up to
// the import block, and the find and Ime members get their defaults.
constexpr int32_t kVersionImport = 257;
constexpr int32_t kVersionFind = 258;
constexpr int32_t kVersionIme = 259;
// Far beyond any real settings file, small enough to read whole.
constexpr size_t kMaxSettingsFileSize = size_t(64) << 20;
// A history entry takes its 4-byte length and at least its terminating zero.
constexpr size_t kMinHistoryEntrySize = 5;

void showMessage(const char *text) { platform::AfxMessageBox(QString::fromUtf8(text), MB_OK | MB_ICONEXCLAMATION); }

// Reads a count, then for each entry a length that includes the terminating zero, and that many
// bytes. On failure the entries read so far stay in the list; ParseSettings drops them with its
// copy.
bool readHistory(platform::ByteReader &r, std::vector<std::string> &history) {
    history.clear();
    int32_t count = r.i32();
    if (!r.ok())
        return false;
    if (count <= 0)
        return true; // a negative count has always meant no entries
    // Bounds the count by the bytes left before memory is reserved: with 20 bytes left at most 4
    // entries fit, so a count of 5 fails here.
    if (size_t(count) > r.remaining() / kMinHistoryEntrySize)
        return false;
    history.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = r.i32();
        if (length < 1 || !r.has(size_t(length)))
            return false;
        std::string entry;
        r.bytes(entry, size_t(length));
        if (entry.back() != '\0')
            return false; // every entry carries its terminating zero
        // Cuts the entry at its first zero, so 6 bytes holding "ab", a zero, "cd" and a zero
        // become "ab".
        entry.resize(std::strlen(entry.c_str()));
        history.push_back(std::move(entry));
    }
    return r.ok();
}

void writeHistory(platform::ByteWriter &w, const std::vector<std::string> &history) {
    w.i32(int32_t(history.size()));
    for (const std::string &entry : history) {
        // Stops at the first zero, as readHistory does; an empty entry still takes 5 bytes, the
        // length 1 and its zero.
        size_t length = std::strlen(entry.c_str());
        w.i32(int32_t(length + 1));
        w.bytes(entry.c_str(), length + 1);
    }
}

bool readImportBlock(platform::ByteReader &r, CVorlanSettings &s) {
    s.m_nImportMethod = r.i32();
    s.m_nImportDelimiter = r.i32();
    s.m_nImportQualifier = r.i32();
    s.m_nImportStartKind = r.i32();
    s.m_bImportFirstLine = r.i32();
    if (!r.bytes(s.m_szImportStartField, kImportStartFieldSize))
        return false;
    // A text that fills the array without a terminating zero is refused, so code that treats it as
    // a C string stays inside the array.
    return std::memchr(s.m_szImportStartField, 0, kImportStartFieldSize) != nullptr;
}

} // namespace

SettingsParseResult ParseSettings(const std::vector<uint8_t> &bytes, CVorlanSettings &settings) {
    // The magic and version reads below are not checked one by one; this test guarantees their 8
    // bytes.
    if (bytes.size() < 8)
        return SettingsParseResult::TooShort;
    platform::ByteReader r(bytes);
    char magic[4];
    r.bytes(magic, sizeof magic);
    int32_t version = r.i32();
    if (std::memcmp(magic, kMagic, sizeof magic) != 0)
        return SettingsParseResult::Damaged;

    CVorlanSettings parsed = settings;
    bool good = ReadEnvSettings(r, parsed.m_env) && ReadFieldAttrRec(r, parsed.m_defFieldAttr) &&
                ReadRect(r, parsed.m_rcMainWnd);
    parsed.m_bMaximized = r.i32();
    good = good && r.ok();

    // After an earlier failure the else branches run as well, but their defaults go no further:
    // good stays false and the copy is dropped.
    if (good && version >= kVersionImport)
        good = readImportBlock(r, parsed);
    else
        parsed.SetDefaultImportSettings();

    if (good && version >= kVersionFind) {
        parsed.m_bFindMatchCase = r.i32();
        parsed.m_bFindCurField = r.i32();
        good = r.ok() && readHistory(r, parsed.m_saFindHistory) && readHistory(r, parsed.m_saReplaceHistory);
    } else {
        parsed.SetDefaultFindSettings();
    }

    if (good && version >= kVersionIme) {
        parsed.m_nImeOpen = r.i32();
        parsed.m_nImeConversion = r.i32();
        parsed.m_nImeSentence = r.i32();
        good = r.ok();
    } else {
        parsed.SetDefaultImeSettings();
    }

    if (!good || !IsUsableEnvSettings(parsed.m_env) || !IsUsableWindowRect(parsed.m_rcMainWnd))
        return SettingsParseResult::Damaged;
    settings = std::move(parsed);
    return SettingsParseResult::Ok;
}

// The order of the writes is the file format, as the image carries no tags or offsets.
// ParseSettings must read the same values in the same sequence, so a new member needs a higher
// version and a version branch there.
std::vector<uint8_t> SerializeSettings(const CVorlanSettings &s) {
    platform::ByteWriter w;
    w.reserve(kSettingsFixedSize);
    w.bytes(kMagic, sizeof kMagic);
    w.i32(kSettingsVersion);
    WriteEnvSettings(w, s.m_env);
    WriteFieldAttrRec(w, s.m_defFieldAttr);
    WriteRect(w, s.m_rcMainWnd);
    w.i32(s.m_bMaximized);
    for (int32_t v : {s.m_nImportMethod, s.m_nImportDelimiter, s.m_nImportQualifier, s.m_nImportStartKind,
                      s.m_bImportFirstLine})
        w.i32(v);
    w.fixedString(s.m_szImportStartField, kImportStartFieldSize);
    w.i32(s.m_bFindMatchCase);
    w.i32(s.m_bFindCurField);
    writeHistory(w, s.m_saFindHistory);
    writeHistory(w, s.m_saReplaceHistory);
    w.i32(s.m_nImeOpen);
    w.i32(s.m_nImeConversion);
    w.i32(s.m_nImeSentence);
    return w.take();
}

void LoadSettingsFile(const std::string &path, CVorlanSettings &settings) {
    struct stat st;
    // Only an absent file or folder counts as a first start and stays silent. Any other stat error
    // goes on to the read, which shows the message if it fails too.
    if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        settings.SetDefaultSettings();
        return;
    }
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes, kMaxSettingsFileSize)) {
        showMessage(kMsgSettingsUnreadable);
        settings.SetDefaultSettings();
        return;
    }
    // Ok leaves the function at once; the other results leave only the switch and fall to the
    // defaults below.
    switch (ParseSettings(bytes, settings)) {
    case SettingsParseResult::Ok: return;
    case SettingsParseResult::TooShort: showMessage(kMsgSettingsBroken); break;
    case SettingsParseResult::Damaged: showMessage(kMsgSettingsOutdated); break;
    }
    settings.SetDefaultSettings();
}

bool SaveSettingsFile(const std::string &path, const CVorlanSettings &settings) {
    platform::AtomicFile file;
    if (!file.open(path)) {
        showMessage(kMsgSettingsCannotCreate);
        return false;
    }
    std::vector<uint8_t> bytes = SerializeSettings(settings);
    if (!file.write(bytes) || !file.commit()) {
        // The old file stays as it was: the next start reads the last good settings.
        showMessage(kMsgSettingsCannotSave);
        return false;
    }
    return true;
}
