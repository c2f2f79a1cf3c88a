/*
 * Finds the HTML guide by trying a list of folders in order and hands the first hit to the
 * desktop. OpenHelp drives it: FindHelpFile walks HelpFolders, and when that yields nothing the
 * same list is built again for the message. Paths travel as std::string in the file system's
 * encoding and become QString only for Qt calls, through fromLocal and toLocal.
 */
#include "shell/help/help_file.h"

#include "platform/desktop/desktop_open.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

const char *const kMsgHelpNotOpened = "ヘルプを表示できません\r\nHTML を表示するアプリケーションを確認してください";

namespace {

const char kHelpPage[] = "index.html";

QString fromLocal(const std::string &path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string toLocal(const QString &path) {
    return QFile::encodeName(path).toStdString();
}

// Resolves "..", keeps the folder readable in the message even when it does
// not exist.
std::string cleanFolder(const QString &folder) {
    return toLocal(QDir::cleanPath(QDir(folder).absolutePath()));
}

// Compares canonical paths, so links and ".." do not mislead it; a path that does not exist counts
// as outside. The added slash keeps "/src/build2" from passing as inside "/src/build".
bool insideFolder(const QString &path, const QString &folder) {
    const QString p = QFileInfo(path).canonicalFilePath();
    const QString f = QFileInfo(folder).canonicalFilePath();
    return !p.isEmpty() && !f.isEmpty() && (p == f || p.startsWith(f + QLatin1Char('/')));
}

} // namespace

std::vector<std::string> HelpFolders(const std::string &exeFolder) {
    const QString exe = fromLocal(exeFolder);
    std::vector<std::string> folders{
        cleanFolder(exe + QStringLiteral("/help")),
        // The share folder of the prefix the program was installed into,
        // wherever that prefix was moved or chosen at install time.
        cleanFolder(exe + QStringLiteral("/" LUMINARIS_HELP_FROM_BINDIR)),
        cleanFolder(QStringLiteral(LUMINARIS_INSTALLED_HELP_DIR)),
    };
    if (insideFolder(exe, QStringLiteral(LUMINARIS_BUILD_TREE)))
        folders.push_back(cleanFolder(QStringLiteral(LUMINARIS_SOURCE_HELP_DIR)));
    // Different rules can lead to the same folder. Only its first place is kept, so the search
    // order holds and the message names it once.
    std::vector<std::string> unique;
    for (const std::string &f : folders)
        if (std::find(unique.begin(), unique.end(), f) == unique.end())
            unique.push_back(f);
    return unique;
}

std::string FindHelpFile(const std::string &exeFolder) {
    for (const std::string &folder : HelpFolders(exeFolder)) {
        const QFileInfo page(fromLocal(folder) + QLatin1Char('/') + QLatin1String(kHelpPage));
        // A folder called index.html does not count, and the search goes on.
        if (page.isFile())
            return toLocal(page.canonicalFilePath());
    }
    return {};
}

std::string HelpMissingMessage(const std::vector<std::string> &folders) {
    std::string text = "ヘルプファイルが見つかりません\r\n次のフォルダーに index.html がありません:";
    // Converted to UTF-8 here, because the message is text rather than a path.
    for (const std::string &f : folders)
        text += "\r\n" + fromLocal(f).toStdString();
    return text;
}

std::string ExecutableFolder() {
    return toLocal(QCoreApplication::applicationDirPath());
}

bool OpenHelp(const std::string &exeFolder) {
    const std::string path = FindHelpFile(exeFolder);
    if (path.empty()) {
        platform::AfxMessageBox(QString::fromStdString(HelpMissingMessage(HelpFolders(exeFolder))));
        return false;
    }
    if (!platform::OpenUrl(QUrl::fromLocalFile(fromLocal(path)))) {
        platform::AfxMessageBox(QString::fromUtf8(kMsgHelpNotOpened));
        return false;
    }
    return true;
}
