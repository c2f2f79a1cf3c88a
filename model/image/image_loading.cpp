/*
 * Brings an image file into memory as two global handles, one for the header and one for the bits.
 * OpenImageFile settles the resolution, loads the source, turns it if asked, saves it as a BMP
 * work copy and reads that copy back; OpenScanFile goes straight to the reading step. LoadScope
 * cleans up on each early return, so the work copy outlives the call only on success. The
 * resolution and file mode travel in the globals g_wImageDpi and g_wImageFileMode, and folder,
 * rotation and questions come from the installed environment.
 */
#include "model/image/image_loading.h"

#include "model/image/work_image.h"
#include "platform/message_box.h"
#include "platform/imaging/rastio.h"
#include "platform/temp_files.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <vector>

// The extern declarations in the header give these constants external linkage; a const pointer
// defined without one would be local to this file.
const char *const kMsgNoResolution = "解像度の指定がないために画像ファイルは開けません";
const char *const kMsgNoWorkFile = "作業用ファイルが作成できません";
const char *const kMsgUnsupportedFormat = "指定のファイルフォーマットはサポートしていません";
const char *const kMsgImageLoadError = "画像の読み込みでエラーが発生しました";
const char *const kMsgFileNotFound = "指定のファイルが見つかりません";
const char *const kMsgInvalidFile = "不当なファイルです";
const char *const kMsgFileReadError = "ファイルの読み込みでｴﾗｰが発生しました";
const char *const kMsgScanFileError = "スキャンデータを保持する一時ファイルが正しく作成できませんでした";

namespace {

class DefaultEnvironment : public ImageLoadEnvironment {
public:
    std::string WorkFolder() const override { return platform::TempFolder() + "/Work"; }
    int LoadRotation() const override { return 0; }
    // With dpi -1 and no usable resolution in the file, this 0 makes LookImageResolution report
    // kMsgNoResolution and fail.
    int AskResolution() override { return 0; }
};

DefaultEnvironment g_defaultEnvironment;
// Borrowed, never deleted here: an installed environment must stay alive until another one, or
// null, replaces it.
ImageLoadEnvironment *g_environment = &g_defaultEnvironment;

void Tell(const char *text) { platform::AfxMessageBox(QString::fromUtf8(text), MB_OK | MB_ICONEXCLAMATION); }

// Releases the descriptor and, unless kept, deletes the work copy.
class LoadScope {
public:
    LoadScope() { InitCPictInfo(&pict); }
    // The body runs before the members are destroyed, so pszFileName still points into name while
    // the descriptor is cleared.
    ~LoadScope() {
        ClearCPictInfo(&pict);
        if (!keep && !workPath.empty())
            platform::RemoveFile(workPath);
    }
    CPictInfo pict;
    // The descriptor keeps a pointer into this buffer, so its size stays fixed and setName writes
    // in place.
    std::vector<char> name = std::vector<char>(4096, 0);
    std::string workPath;
    bool keep = false;

    void setName(const std::string &path) {
        // Longer paths are cut to 4095 bytes to leave room for the terminating 0.
        const size_t n = std::min(path.size(), name.size() - 1);
        std::copy(path.begin(), path.begin() + long(n), name.begin());
        name[n] = 0;
        pict.pszFileName = name.data();
    }
};

// ReadDibFile on an open work file, under the wait cursor; `readError` is
// the message for a read error of the file.
int ReadWorkFile(QFile &file, HGLOBAL *phBits, HGLOBAL *phHeader, const char *readError) {
    ImageLoadEnvironment &env = CurrentImageLoadEnvironment();
    env.BeginWait();
    bool fileError = false;
    HGLOBAL hBits = nullptr;
    HGLOBAL hHeader = ReadDibFile(file, &hBits, &fileError);
    env.EndWait();
    // Closed before LoadScope can come to delete the work copy.
    file.close();
    if (fileError) {
        // A read may fail with one handle already allocated, so both are released and the caller
        // gets nulls.
        FreeGlobal(&hHeader);
        FreeGlobal(&hBits);
        *phBits = *phHeader = nullptr;
        Tell(readError);
        return 0;
    }
    if (!hHeader) {
        *phBits = *phHeader = nullptr;
        Tell(kMsgInvalidFile);
        return 0;
    }
    *phBits = hBits;
    *phHeader = hHeader;
    // The caller owns both handles from here on.
    return 1;
}

} // namespace

void SetImageLoadEnvironment(ImageLoadEnvironment *env) {
    g_environment = env ? env : &g_defaultEnvironment;
}

ImageLoadEnvironment &CurrentImageLoadEnvironment() { return *g_environment; }

bool CheckImageFile(const std::string &path, int16_t format) {
    // Which is wrong comes first: a missing file or one that is no image
    // is never asked for a resolution.
    if (!QFile::exists(QFile::decodeName(QByteArray::fromStdString(path)))) {
        Tell(kMsgFileNotFound);
        return false;
    }
    if (format != PICT_FMT_TIFF && format != PICT_FMT_BMP) {
        Tell(kMsgUnsupportedFormat);
        return false;
    }
    return true;
}

int16_t LookImageResolution(CPictInfo &pict, int dpi) {
    const int16_t format = LookImageInfo(&pict);
    if (!CheckImageFile(pict.pszFileName ? pict.pszFileName : "", format))
        return kNoImageResolution;
    int resolution = pict.nDpi;
    // A file marked 400 dpi is opened at 400 whatever dpi says; one marked 96 takes dpi, which is
    // only checked for being above 0.
    if (resolution < 200 || resolution > 600) {
        resolution = dpi != -1 ? dpi : CurrentImageLoadEnvironment().AskResolution();
        if (resolution <= 0) {
            Tell(kMsgNoResolution);
            return kNoImageResolution;
        }
    }
    // Set only on success, so a refused file leaves the previous resolution in place.
    g_wImageDpi = WORD(resolution);
    return format;
}

int OpenImageFile(const std::string &sourcePath, std::string &workPath, HGLOBAL *phBits,
                  HGLOBAL *phHeader, BOOL rotate, int dpi) {
    // Cleared before sourcePath is read, so the two must not be the same string.
    workPath.clear();
    if (!phBits || !phHeader)
        return 0;
    *phBits = *phHeader = nullptr;
    ImageLoadEnvironment &env = CurrentImageLoadEnvironment();
    LoadScope scope;
    scope.setName(sourcePath);
    const int16_t format = LookImageResolution(scope.pict, dpi);
    if (format == kNoImageResolution) {
        g_wImageFileMode = IMAGE_FILE_BMP;
        return 0;
    }
    // The reader follows the content, not the name: a TIFF called ".bmp" is
    // converted like any other TIFF.
    g_wImageFileMode = format == PICT_FMT_TIFF ? IMAGE_FILE_TIFF : IMAGE_FILE_BMP;

    // Handing the name to scope at once means the returns below delete the temporary file.
    scope.workPath = platform::CreateTempFile(env.WorkFolder(), "Temp", ".tmp");
    if (scope.workPath.empty()) {
        g_wImageFileMode = IMAGE_FILE_BMP;
        Tell(kMsgNoWorkFile);
        return 0;
    }
    if (format != PICT_FMT_TIFF && format != PICT_FMT_BMP) {
        g_wImageFileMode = IMAGE_FILE_BMP;
        Tell(kMsgUnsupportedFormat);
        return 0;
    }
    if (scope.pict.nPageCount > 1)
        scope.pict.nPage = 1;
    if (LoadImageFileProc(&scope.pict, PICT_LOAD_BILEVEL, 0) != 1) {
        g_wImageFileMode = IMAGE_FILE_BMP;
        Tell(kMsgImageLoadError);
        return 0;
    }
    if (rotate) {
        // The setting counts left, right, half turn, hence 270, 90 and 180 degrees. Turning before
        // the save puts the rotation into the work copy too.
        switch (env.LoadRotation()) {
        case 1:
            Make270DegreeRotatedImage(&scope.pict);
            break;
        case 2:
            Make90DegreeRotatedImage(&scope.pict);
            break;
        case 3:
            Make180DegreeRotatedImage(&scope.pict);
            break;
        default:
            break;
        }
    }
    // The work copy is always the BMP the working-image reader takes.
    scope.pict.nFormat = PICT_FMT_BMP;
    // Redirects the save to the work copy; until here the descriptor still names the source file.
    scope.setName(scope.workPath);
    // The copy carries the resolution settled above, which may differ from the one in the source
    // file.
    scope.pict.nDpi = int16_t(g_wImageDpi);
    const bool saved = SaveImageFileProc(&scope.pict) == 1;
    g_wImageFileMode = IMAGE_FILE_BMP;
    // The image is on disk now, so its memory is released before the copy is read back.
    ClearCPictInfo(&scope.pict);
    if (!saved)
        return 0;

    QFile file(QFile::decodeName(scope.workPath.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        Tell(kMsgFileNotFound);
        return 0;
    }
    if (!ReadWorkFile(file, phBits, phHeader, kMsgFileReadError))
        return 0;
    // Only now is the copy kept and its name handed out; the caller then has the file to look
    // after.
    scope.keep = true;
    workPath = scope.workPath;
    return 1;
}

int OpenScanFile(const std::string &path, int dpi, HGLOBAL *phBits, HGLOBAL *phHeader) {
    if (!phBits || !phHeader)
        return 0;
    *phBits = *phHeader = nullptr;
    // Both globals are set before the file is opened, so they change even when the scan cannot be
    // read.
    g_wImageDpi = WORD(dpi);
    g_wImageFileMode = IMAGE_FILE_BMP;
    // No name: the scanner link could not save the page.
    QFile file(QFile::decodeName(path.c_str()));
    if (path.empty() || !file.open(QIODevice::ReadOnly)) {
        Tell(kMsgScanFileError);
        return 0;
    }
    // The scan file is not deleted here, whether or not the read succeeds.
    return ReadWorkFile(file, phBits, phHeader, kMsgScanFileError);
}
