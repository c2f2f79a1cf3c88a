/*
 * Looks for the guide in a fixed list of places and hands the first file found to the desktop as a
 * local URL. OpenHelp relies on the empty path from FindHelpFile to tell a missing guide from one
 * that could not be shown.
 */
#include "shell/help/help_file.h"

#include "platform/desktop/desktop_open.h"
#include "platform/message_box.h"

#include <QFileInfo>
#include <QUrl>

const char *const kMsgHelpMissing = "ヘルプファイルが見つかりません\r\nプログラムと同じフォルダーの help フォルダーを確認してください";
const char *const kMsgHelpNotOpened = "ヘルプを表示できません\r\nHTML を表示するアプリケーションを確認してください";

std::string FindHelpFile(const std::string &programFolder) {
    // The order is the priority: beside the program, then the shared folder, then the source tree.
    const std::string candidates[] = {
        programFolder + "/help/index.html",
        programFolder + "/../share/luminaris/help/index.html",
        std::string(LUMINARIS_SOURCE_HELP_DIR) + "/index.html",
    };
    for (const std::string &path : candidates)
        if (QFileInfo(QString::fromStdString(path)).isFile())
            return QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
    return {};
}

bool OpenHelp(const std::string &programFolder) {
    const std::string path = FindHelpFile(programFolder);
    if (path.empty()) {
        platform::AfxMessageBox(QString::fromUtf8(kMsgHelpMissing));
        return false;
    }
    if (!platform::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) {
        platform::AfxMessageBox(QString::fromUtf8(kMsgHelpNotOpened));
        return false;
    }
    return true;
}
