/*
 * Fetches a small text from the configured server, reads a build tag and an address from it, and
 * compares the tag with the running build. RunUpdateCheck drives this in order: confirm, build the
 * address, fetch, parse, compare, report. Each step that cannot go on ends the run with its own
 * outcome. The fetcher is passed in, so the sequence does not depend on a real connection.
 */
#include "shell/help/update_check.h"

#include "platform/message_box.h"

#include <QSettings>
#include <QString>

#include <cctype>
#include <sstream>

#ifdef LUMINARIS_HAVE_QT_NETWORK
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#endif

const char *const kMsgUpdateConfirm =
    "インターネットに接続し、アップデート情報を取得します。\n接続には現在のインターネット設定が使用されます。\n\n"
    "自動アップデートを開始するには[OK]ボタンをクリックしてください。";
const char *const kMsgNoUpdateServer = "アップデートサーバーが設定されていません";
const char *const kMsgUpdateFailed = "アップデート情報を取得できませんでした";
const char *const kMsgUpdateNoNetwork = "このビルドはネットワークに接続できません";
const char *const kMsgUpToDate = "お使いのビルド %1 は最新です";
const char *const kMsgNewerBuild =
    "新しいビルド %1 があります\n入手先: %2\n\nインストールはシステムのパッケージマネージャーで行ってください";

namespace {
// QSettings cannot be copied; returning the temporary directly builds it in the caller. Reading
// and writing both come through here, so they use the same store.
QSettings Settings() { return QSettings(QStringLiteral("Corvenalia"), QStringLiteral("luminaris")); }

std::string Trim(const std::string &s) {
    size_t a = 0, b = s.size();
    // The cast is needed because isspace is undefined for negative char values, which UTF-8 bytes
    // can be. Trimming also drops the carriage return that getline leaves on CRLF lines.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// A number of -1 means the tag had no digits, which sorts it below every numbered tag.
struct Tag {
    long number = -1;
    std::string letters;
};

// Splits a tag into its number and the rest, with the leading R optional in either case: "R12b"
// gives 12 and "b", "beta" gives -1 and "beta".
Tag ParseTag(const std::string &t) {
    Tag tag;
    size_t i = 0;
    if (i < t.size() && (t[i] == 'R' || t[i] == 'r'))
        ++i;
    size_t digits = i;
    while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits])))
        ++digits;
    if (digits > i)
        tag.number = std::stol(t.substr(i, digits - i));
    tag.letters = t.substr(digits);
    return tag;
}

std::string InfoAddress(const std::string &server) {
    std::string base = server;
    if (base.rfind("https://", 0) != 0)
        base = "https://" + base;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + kUpdateInfoPath;
}
} // namespace

std::string UpdateServerSetting() {
    return Settings().value(QStringLiteral("Update/Server")).toString().trimmed().toStdString();
}

void SetUpdateServerSetting(const std::string &server) {
    Settings().setValue(QStringLiteral("Update/Server"), QString::fromStdString(server));
}

bool UpdateCommandEnabled(BOOL modified, BOOL imageModified) { return !modified && !imageModified; }

std::optional<UpdateInfo> ParseUpdateInfo(const std::string &text) {
    UpdateInfo info;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first equals sign splits the line, so an address with "=" in its query stays
        // whole. Lines without one are skipped, and a repeated key keeps its last value.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "build")
            info.build = value;
        else if (key == "url")
            info.url = value;
    }
    // Both values are required. The limits bound what the message box may later show: up to 32
    // bytes of build tag and 1000 of address, https only.
    if (info.build.empty() || info.build.size() > 32 || info.url.rfind("https://", 0) != 0 || info.url.size() > 1000)
        return std::nullopt;
    return info;
}

int CompareBuildTags(const std::string &candidate, const std::string &current) {
    const Tag a = ParseTag(candidate), b = ParseTag(current);
    // Numbers are compared as numbers, so "R10a" is later than "R9b", which plain text order would
    // reverse. The letters decide only between equal numbers, where "R1" comes before "R1a".
    if (a.number != b.number)
        return a.number > b.number ? 1 : -1;
    return a.letters.compare(b.letters) > 0 ? 1 : (a.letters == b.letters ? 0 : -1);
}

bool HaveNetworkSupport() {
#ifdef LUMINARIS_HAVE_QT_NETWORK
    return true;
#else
    return false;
#endif
}

std::optional<std::string> FetchOverHttps(const std::string &url) {
    if (url.rfind("https://", 0) != 0)
        return std::nullopt;
#ifdef LUMINARIS_HAVE_QT_NETWORK
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QString::fromStdString(url))};
    // Given in milliseconds. A stalled transfer is aborted, which also emits finished, so the
    // local event loop below ends.
    request.setTransferTimeout(15000);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    std::optional<std::string> out;
    // The information file is small; anything larger is not it.
    const QByteArray body = reply->readAll();
    // An error or a body of 65536 bytes or more leaves the result empty, which the caller treats
    // as a failed fetch.
    if (reply->error() == QNetworkReply::NoError && body.size() < 64 * 1024)
        out = body.toStdString();
    reply->deleteLater();
    return out;
#else
    return std::nullopt;
#endif
}

UpdateOutcome RunUpdateCheck(const std::string &buildTag, const std::string &server, const UpdateFetcher &fetch) {
    // Without a tag there is nothing to compare with, so the command ends before showing any
    // message.
    if (buildTag.empty())
        return UpdateOutcome::NoBuildTag;
    if (platform::AfxMessageBox(QString::fromUtf8(kMsgUpdateConfirm), MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return UpdateOutcome::Declined;
    if (server.empty()) {
        platform::AfxMessageBox(QString::fromUtf8(kMsgNoUpdateServer), MB_OK | MB_ICONINFORMATION);
        return UpdateOutcome::NoServer;
    }
    // An empty fetcher, a failed fetch and an unusable text all end up as an empty info.
    const std::optional<std::string> text = fetch ? fetch(InfoAddress(server)) : std::nullopt;
    const std::optional<UpdateInfo> info = text ? ParseUpdateInfo(*text) : std::nullopt;
    if (!info) {
        platform::AfxMessageBox(QString::fromUtf8(HaveNetworkSupport() || fetch != nullptr ? kMsgUpdateFailed
                                                                                        : kMsgUpdateNoNetwork));
        return UpdateOutcome::Failed;
    }
    // An older build on the server counts as up to date too, so a downgrade is not offered.
    if (CompareBuildTags(info->build, buildTag) <= 0) {
        platform::AfxMessageBox(QString::fromUtf8(kMsgUpToDate).arg(QString::fromStdString(buildTag)),
                                MB_OK | MB_ICONINFORMATION);
        return UpdateOutcome::UpToDate;
    }
    // Passing both strings to one arg call fills the places in a single pass, so a "%2" inside the
    // server's build text is not replaced.
    platform::AfxMessageBox(
        QString::fromUtf8(kMsgNewerBuild).arg(QString::fromStdString(info->build), QString::fromStdString(info->url)),
        MB_OK | MB_ICONINFORMATION);
    return UpdateOutcome::NewerBuild;
}
