#pragma once
// Turning an image file into the working image.
#include "platform/global_memory.h"
#include "platform/win_types.h"

#include <string>

// What image loading needs from the rest of the program: the "Work" folder,
// the load rotation of the environment settings and the resolution question.
// The shell installs its own; until then a default one answers.
class ImageLoadEnvironment {
public:
    virtual ~ImageLoadEnvironment() = default;
    // The "Work" folder under the program folder, without a trailing '/'.
    virtual std::string WorkFolder() const = 0;
    // EnvSettings::nLoadRotation: 0 none, 1 left, 2 right, 3 half turn.
    virtual int LoadRotation() const = 0;
    // Asks the user for a resolution (200, 300, 400 or 600); 0 for Cancel.
    virtual int AskResolution() = 0;
    // Shown around the reads (the wait cursor).
    virtual void BeginWait() {}
    virtual void EndWait() {}
};

// The environment in use; never null. Passing null restores the default,
// which uses "<temporary folder>/Work", no rotation, and cancels the
// resolution question.
void SetImageLoadEnvironment(ImageLoadEnvironment *env);
ImageLoadEnvironment &CurrentImageLoadEnvironment();

// Messages shown by image loading.
extern const char *const kMsgNoResolution;
extern const char *const kMsgNoWorkFile;
extern const char *const kMsgUnsupportedFormat;
extern const char *const kMsgImageLoadError;
extern const char *const kMsgFileNotFound;
extern const char *const kMsgInvalidFile;
extern const char *const kMsgFileReadError;
extern const char *const kMsgScanFileError;

// Reads the header of the image file pict names and settles the resolution
// it is opened at (g_wImageDpi): the file's own when 200 to 600 dpi, else
// dpi, or asked when dpi is -1. The file's format as LookImageInfo gives it,
// or kNoImageResolution without a resolution, or when the file is missing or
// no BMP or TIFF (the user has been told which).
constexpr int16_t kNoImageResolution = -32768;
struct CPictInfo;
int16_t LookImageResolution(CPictInfo &pict, int dpi);

// Whether the file at path, whose header LookImageInfo read as format, is
// there and is an image the program reads; false after telling the user
// which it is not.
bool CheckImageFile(const std::string &path, int16_t format);

// Loads any BMP or TIFF into a new working image through a BMP work copy in
// the "Work" folder. dpi: the resolution to use when the file's own is not
// 200 to 600, or -1 to ask. 1 loaded (workPath names the work copy), 0 failed
// (the user has been told; no work copy is left and workPath is empty).
int OpenImageFile(const std::string &sourcePath, std::string &workPath, HGLOBAL *phBits,
                  HGLOBAL *phHeader, BOOL rotate, int dpi);

// Reads a 1-bit BMP work file at a known resolution. 1 loaded, 0 failed.
int OpenScanFile(const std::string &path, int dpi, HGLOBAL *phBits, HGLOBAL *phHeader);
