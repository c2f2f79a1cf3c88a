/*
 * Loads one image file in three modes, each with its own picture record, turns the bilevel result,
 * then passes the same file to the working-image reader. A refused file is a normal outcome and is
 * not reported to the caller.
 */
#include "fuzz_image.h"

#include "model/image/work_image.h"
#include "platform/imaging/rastio.h"

#include <QFile>

#include <vector>

namespace fuzzing {

void ReadImageFile(const std::string &path) {
    // The file name field takes a writable, null-terminated buffer, which a const string cannot
    // give.
    std::vector<char> name(path.begin(), path.end());
    name.push_back(0);
    for (int mode : {PICT_LOAD_ASIS, PICT_LOAD_GRAY, PICT_LOAD_BILEVEL}) {
        CPictInfo pi;
        InitCPictInfo(&pi);
        pi.pszFileName = name.data();
        if (LookImageInfo(&pi) > 0 && pi.nPageCount > 1)
            pi.nPage = 1;
        // A loaded image is also turned, as the load rotation does.
        if (LoadImageFileProc(&pi, mode, 0) == 1 && mode == PICT_LOAD_BILEVEL)
            Make90DegreeRotatedImage(&pi);
        ClearCPictInfo(&pi);
    }
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    HGLOBAL bits = nullptr;
    HGLOBAL header = ReadDibFile(file, &bits);
    FreeGlobal(&header);
    FreeGlobal(&bits);
}

} // namespace fuzzing
