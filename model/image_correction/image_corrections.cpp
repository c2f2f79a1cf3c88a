/*
 * Turns, deskews, erases and denoises a page on a private copy. The turn, erase and noise commands
 * load the current work file through LoadBilevel, while the deskew copies the working image from
 * memory after measuring its angle. All four end in WriteNewWorkFile, which saves the copy under a
 * new name and reads it back into the result. A failed step returns at once with a message and no
 * image, and Pict releases the copy's rows on the way out.
 */
#include "model/image_correction/image_corrections.h"

#include "model/image_correction/clear_image_rect.h"
#include "model/image_correction/correction_faults.h"
#include "model/image_correction/correction_messages.h"
#include "model/image_correction/level_turn.h"
#include "model/image_correction/reduce_image.h"
#include "model/image_correction/skew_detection.h"
#include "model/image_correction/work_file_change.h"
#include "platform/imaging/pict_pix.h"
#include "platform/imaging/rastio.h"
#include "platform/temp_files.h"

#include <cstring>
#include <utility>
#include <vector>

// The default member initialisers run before this body, so the assignment works on a complete,
// empty result.
CorrectionResult::CorrectionResult(CorrectionResult &&o) noexcept { *this = std::move(o); }

CorrectionResult &CorrectionResult::operator=(CorrectionResult &&o) noexcept {
    if (this != &o) {
        // The image held so far must go before its handles are overwritten, or it would leak. The
        // self-move test above keeps this from freeing the very image about to be taken.
        FreeWorkImage(image);
        ok = o.ok;
        newFile = std::move(o.newFile);
        // Leaves an empty image in `o`, whose destructor would otherwise free the one taken here.
        image = std::exchange(o.image, WorkImage{});
        message = o.message;
        code = o.code;
        angle = o.angle;
    }
    return *this;
}

// Ownership passes to the caller; the destructor then finds an empty image, and a second call
// returns one.
WorkImage CorrectionResult::takeImage() { return std::exchange(image, WorkImage{}); }

namespace {

// A descriptor that releases its rows and keeps its own name buffer.
struct Pict {
    Pict() { InitCPictInfo(&pi); }
    ~Pict() { ClearCPictInfo(&pi); }
    Pict(const Pict &) = delete;
    Pict &operator=(const Pict &) = delete;
    // `pszFileName` points into `name`, so each new name must also renew the pointer, and the
    // buffer has to live as long as the descriptor uses it.
    void setName(const std::string &path) {
        name.assign(path.begin(), path.end());
        name.push_back('\0');
        pi.pszFileName = name.data();
    }
    CPictInfo pi;
    std::vector<char> name;
};

CorrectionResult Failure(const char *message, int code = 0) {
    CorrectionResult r;
    r.message = message;
    r.code = code;
    return r;
}

int16_t LoadBilevel(Pict &p, const std::string &path) {
    p.setName(path);
    // A negative result is an error code and is passed on as it is; any other format than BMP or
    // TIFF becomes RI_ERR_FORMAT. Callers take 1 alone as success.
    const int16_t format = LookImageInfo(&p.pi);
    if (format != PICT_FMT_BMP && format != PICT_FMT_TIFF)
        return format < 0 ? format : RI_ERR_FORMAT;
    return LoadImageFileProc(&p.pi, PICT_LOAD_BILEVEL, 0);
}

// Writes the corrected descriptor as a new work file and reads it back.
CorrectionResult WriteNewWorkFile(Pict &p, const std::string &workFolder, WORD dpi, const char *fileMessage,
                                  const char *readMessage) {
    const std::string name = platform::CreateTempFile(workFolder, "Temp", ".tmp");
    if (name.empty())
        return Failure(fileMessage);
    // For a loaded page this replaces the name of the current work file, which the save must not
    // overwrite.
    p.setName(name);
    p.pi.nFormat = PICT_FMT_BMP;
    p.pi.nDpi = int16_t(dpi);
    // An injected failure takes the same path as a real one, including the removal of the file
    // just created.
    const int16_t saved = CorrectionStepFails(CorrectionStep::Write) ? RI_ERR_FILE : SaveImageFileProc(&p.pi);
    if (saved != 1) {
        platform::RemoveFile(name);
        return Failure(fileMessage, saved);
    }
    CorrectionResult r;
    if (!LoadWorkFile(name, r.image)) {
        platform::RemoveFile(name);
        return Failure(readMessage);
    }
    // Set only after the read-back, so a result that names a file also holds its image.
    r.ok = true;
    r.newFile = name;
    return r;
}

int16_t Turn(CPictInfo *pi, TurnKind kind, double angle) {
    // Asked before any turning, so an injected failure leaves the rows as they were.
    if (CorrectionStepFails(CorrectionStep::Turn))
        return RI_ERR_PARAM;
    switch (kind) {
    case TurnKind::Right:
        return Make90DegreeRotatedImage(pi);
    case TurnKind::Left:
        return Make270DegreeRotatedImage(pi);
    case TurnKind::Half:
        return Make180DegreeRotatedImage(pi);
    case TurnKind::Angle:
        // Bi-level pages are resampled so that straightened rules come out
        // level; grey ones keep the area-mapped turn.
        return pi->nBitCount == 1 ? TurnBilevelLevel(pi, angle) : RISimpleRotation(pi, angle);
    }
    return RI_ERR_PARAM;
}

// TurnWorkFile uses this for load errors too; only a memory shortage has a text of its own.
const char *TurnMessage(int16_t rc) { return rc == RI_ERR_MEMORY ? kMsgTurnMemory : kMsgTurnError; }

// The working image (top row first) as a bi-level descriptor (bottom row first).
int16_t PictFromWorkImage(const WorkImage &image, CPictInfo *pi) {
    if (!image.hHeader || !image.hBits || GlobalSize(image.hHeader) < kWorkHeaderBytes)
        return RI_ERR_PARAM;
    BITMAPINFOHEADER h;
    std::memcpy(&h, GlobalLock(image.hHeader), sizeof h);
    GlobalUnlock(image.hHeader);
    const int rowBytes = WorkRowBytes(h);
    const int rows = int(h.biHeight);
    // The block must hold all the rows the header announces, because the loop below reads rowBytes
    // x rows bytes.
    if (rowBytes <= 0 || rows <= 0 || GlobalSize(image.hBits) < size_t(rowBytes) * size_t(rows))
        return RI_ERR_PARAM;
    // The width is that of the whole stored row, padding bits included: 4 row bytes make 32
    // pixels, whatever biWidth says.
    if (int16_t rc = AllocatePictRows(pi, rowBytes * 8, rows, 1); rc != 1)
        return rc;
    const auto *src = static_cast<const uint8_t *>(GlobalLock(image.hBits));
    // The two row lengths may differ, so the shorter one bounds the copy.
    const size_t n = std::min(size_t(rowBytes), size_t(pi->nBytesPerRow));
    for (int y = 0; y < rows; ++y)
        std::memcpy(pi->pBits + size_t(rows - 1 - y) * size_t(pi->nBytesPerRow), src + size_t(y) * size_t(rowBytes), n);
    GlobalUnlock(image.hBits);
    return 1;
}

} // namespace

// The three fixed turns ignore `angle`.
CorrectionResult TurnWorkFile(const std::string &currentFile, const std::string &workFolder, TurnKind kind,
                              double angle, WORD dpi) {
    Pict p;
    if (int16_t rc = LoadBilevel(p, currentFile); rc != 1)
        return Failure(TurnMessage(rc), rc);
    if (int16_t rc = Turn(&p.pi, kind, angle); rc != 1)
        return Failure(TurnMessage(rc), rc);
    return WriteNewWorkFile(p, workFolder, dpi, kMsgTurnFile, kMsgTurnError);
}

CorrectionResult AutoDeskew(const WorkImage &image, const std::string &workFolder, WORD dpi) {
    if (!image.hHeader || !image.hBits)
        return Failure(SkewResultMessage(SKEW_NO_IMAGE), SKEW_NO_IMAGE);
    // The folder must take a new file before anything is measured.
    if (!platform::CanWriteInFolder(workFolder))
        return Failure(kMsgDeskewNoName);
    WorkImage reduced;
    if (!ReduceImage(image, 2, &reduced.hHeader, &reduced.hBits))
        return Failure(kMsgDeskewReduceFailed);
    double angle = 0;
    // From 1 to 449 dpi the full image is passed along for the fine search; otherwise the null
    // makes the half-size copy serve both searches.
    const int code = MeasureSkew(reduced, &angle, FineSearchOnFullImage(dpi) ? &image : nullptr);
    // Freed before the code is looked at, so a failed measurement releases it too.
    FreeWorkImage(reduced);
    if (code != 1)
        return Failure(SkewResultMessage(code), code);

    Pict p;
    // 0 selects the general text, while the result's `code` keeps the library's own value.
    if (int16_t rc = PictFromWorkImage(image, &p.pi); rc != 1)
        return Failure(SkewResultMessage(rc == RI_ERR_MEMORY ? SKEW_NO_MEMORY : 0), rc);
    p.pi.nDpi = int16_t(dpi);
    // The angle measured is that of the rules themselves, which TurnKind::Angle brings level, so
    // its sign stays.
    if (int16_t rc = Turn(&p.pi, TurnKind::Angle, angle); rc != 1)
        return Failure(SkewResultMessage(rc == RI_ERR_MEMORY ? SKEW_NO_MEMORY : 0), rc);
    CorrectionResult r = WriteNewWorkFile(p, workFolder, dpi, kMsgDeskewFile, kMsgDeskewFile);
    // Filled in even when the write failed; `ok` decides whether it was applied.
    r.angle = angle;
    return r;
}

CorrectionResult EraseBand(const std::string &currentFile, const std::string &workFolder, RECT band, WORD dpi) {
    Pict p;
    if (int16_t rc = LoadBilevel(p, currentFile); rc != 1)
        return Failure(kMsgEraseFile, rc);
    // A band outside the page succeeds here, so a new file with unchanged pixels is still written.
    if (!ClearImageRect(&p.pi, band))
        return Failure(kMsgEraseFile);
    return WriteNewWorkFile(p, workFolder, dpi, kMsgEraseFile, kMsgEraseFile);
}

CorrectionResult RemoveNoise(const std::string &currentFile, const std::string &workFolder, WORD dpi) {
    Pict p;
    if (int16_t rc = LoadBilevel(p, currentFile); rc != 1)
        return Failure(kMsgDenoiseFile, rc);
    p.pi.nDpi = int16_t(dpi);
    // A failed speck removal leaves the rows as they were; the copy is
    // written all the same, as the command has always done.
    RIAutoNoiseReduction(&p.pi);
    // One text covers a failed write and a failed read-back. `code` holds the save's result in the
    // first case and 0 in the second, or when no file could be created.
    return WriteNewWorkFile(p, workFolder, dpi, kMsgDenoiseFile, kMsgDenoiseFile);
}
