/*
 * Settles one folder from the environment variable, the executable's folder or the per-user data
 * folder, in that order, and returns it as an encoded path to which file names can be appended
 * directly.
 */
#include "shell/app/program_folder.h"

#include "platform/temp_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

std::string withSlash(const QString &folder) {
    std::string path = QFile::encodeName(QDir::cleanPath(folder)).toStdString();
    // cleanPath strips a trailing slash except from the root, so "/" stays as it is and "/opt/x"
    // becomes "/opt/x/".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

} // namespace

std::string FindProgramFolder() {
    QString chosen = qEnvironmentVariable(kProgramFolderVariable);
    if (chosen.isEmpty()) {
        QString exeDir = QCoreApplication::applicationDirPath();
        if (!exeDir.isEmpty() && platform::CanWriteInFolder(QFile::encodeName(exeDir).toStdString()))
            chosen = exeDir;
        else
            chosen = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    if (chosen.isEmpty() || !QDir().mkpath(chosen))
        return {};
    return withSlash(QDir(chosen).absolutePath());
}
