/*
 * Moves a pair of work file names along with the image: an edit shifts the names on by one, and an
 * undo loads the older file and exchanges the names, so a second undo brings the edit back.
 */
#include "model/image_correction/work_file_change.h"

#include "platform/temp_files.h"

#include <QFile>

#include <utility>

void ChangeOverWorkFiles(std::string &current, std::string &previous, const std::string &newFile) {
    if (!previous.empty() && previous != current && previous != newFile)
        platform::RemoveFile(previous);
    previous = std::move(current);
    current = newFile;
}

bool LoadWorkFile(const std::string &path, WorkImage &out) {
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const WORD mode = g_wImageFileMode;
    // The mode is global, so the caller's value is put back before either return below can leave.
    g_wImageFileMode = IMAGE_FILE_BMP;
    HGLOBAL hBits = nullptr;
    bool fileError = false;
    HGLOBAL hHeader = ReadDibFile(file, &hBits, &fileError);
    g_wImageFileMode = mode;
    if (!hHeader || fileError) {
        FreeGlobal(&hHeader);
        FreeGlobal(&hBits);
        return false;
    }
    out.hHeader = hHeader;
    out.hBits = hBits;
    return true;
}

bool SwapToPreviousWorkFile(std::string &current, std::string &previous, WorkImage &image) {
    if (previous.empty())
        return false;
    WorkImage fresh;
    if (!LoadWorkFile(previous, fresh))
        return false;
    // The old image is freed only after the load succeeded, so a failed undo keeps it.
    FreeWorkImage(image);
    image = fresh;
    std::swap(current, previous);
    return true;
}
