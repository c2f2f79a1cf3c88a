// Opening image files into the working image.
#include "image_test_support.h"
#include "model/image/image_loading.h"
#include "model/image/work_image.h"
#include "platform/atomic_file.h"
#include "platform/global_memory.h"
#include "platform/imaging/rastio.h"
#include "platform/temp_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <tiffio.h>

#include <cstring>

using imagetest::BmpSpec;
using synthetic::Form;
using synthetic::Rect;

namespace {

// Gives the loader canned answers and counts its calls. A test sets rotation and answer before
// opening a file and reads asked and waits afterwards.
class TestEnvironment : public ImageLoadEnvironment {
public:
    // Creates the work folder as a side effect, so a test that wants the folder missing has to
    // delete it after constructing this object.
    explicit TestEnvironment(std::string work) : m_work(std::move(work)) { QDir().mkpath(QString::fromStdString(m_work)); }
    std::string WorkFolder() const override { return m_work; }
    int LoadRotation() const override { return rotation; }
    int AskResolution() override {
        ++asked;
        return answer;
    }
    void BeginWait() override { ++waits; }
    int rotation = 0;
    // What the resolution question returns; 0 stands for a cancelled question.
    int answer = 0;
    int asked = 0;
    int waits = 0;

private:
    std::string m_work;
};

// Registers its environment globally for the length of one test and owns the two handles that the
// loader fills. The tests go through open(), which releases the previous image first, and then
// look at the result with info() and pixel().
class ImageLoading : public ::testing::Test {
protected:
    ImageLoading() : env(dir.file("Work")) { SetImageLoadEnvironment(&env); }
    ~ImageLoading() override {
        // The destructor body runs before the members are destroyed, so the global pointer is
        // cleared while env still exists.
        SetImageLoadEnvironment(nullptr);
        FreeGlobal(&bits);
        FreeGlobal(&header);
    }
    // Lists only names starting with Temp, the prefix of the loader's work copies, so an empty
    // list means that a failed open left none behind.
    QStringList workFiles() const {
        return QDir(QString::fromStdString(dir.file("Work"))).entryList({"Temp*"}, QDir::Files);
    }
    // The old handles are released before the loader overwrites them, otherwise repeated calls in
    // one test would leak. With dpi at -1 the resolution comes from the file or from the question;
    // a positive value replaces both.
    int open(const std::string &path, BOOL rotate = 1, int dpi = -1) {
        FreeGlobal(&bits);
        FreeGlobal(&header);
        return OpenImageFile(path, work, &bits, &header, rotate, dpi);
    }
    BITMAPINFOHEADER info() const {
        BITMAPINFOHEADER h{};
        // The 40 bytes are the size of BITMAPINFOHEADER. Copying them out lets the block be
        // unlocked at once.
        std::memcpy(&h, GlobalLock(header), 40);
        GlobalUnlock(header);
        return h;
    }
    // Reads the working image with row 0 at the top and the leftmost pixel in the highest bit: x =
    // 79 is byte 9, bit 0. There is no range check, so callers must stay inside the image.
    bool pixel(int x, int y) const {
        const BITMAPINFOHEADER h = info();
        const auto *p = static_cast<const uint8_t *>(GlobalLock(bits));
        const bool v = (p[size_t(y) * size_t(WorkRowBytes(h)) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
        GlobalUnlock(bits);
        return v;
    }
    // The format argument decides what is written and the name is used as given, which lets tests
    // store a TIFF under a ".bmp" name or the reverse.
    std::string save(const Form &f, const std::string &name, int16_t format, int dpi,
                     int16_t compression = PICT_COMP_G4) {
        imagetest::Pict p(f);
        p.pi.nDpi = int16_t(dpi);
        p.setFile(dir.file(name));
        p.pi.nFormat = format;
        p.pi.nCompression = compression;
        EXPECT_EQ(SaveImageFileProc(&p.pi), 1);
        return dir.file(name);
    }

    // Members are built in the order of declaration: dir has to come before env, whose constructor
    // receives a path inside it.
    testsupport::TempDir dir;
    TestEnvironment env;
    testsupport::MessageBoxRecorder boxes;
    std::string work;
    HGLOBAL bits = nullptr;
    HGLOBAL header = nullptr;
};

// The mark sits in one corner and is wider than high, so each quarter or half turn puts it in a
// different place.
Form Marked() {
    Form f(120, 80, 300);
    f.fill(Rect(0, 0, 9, 4)); // top-left corner mark, 10 x 5
    return f;
}

} // namespace

TEST_F(ImageLoading, TiffAt300TurnedRightWithoutAQuestion) {
    // Cleared so that the 300 expected below can only come from the file.
    g_wImageDpi = 0;
    env.rotation = 2;
    const std::string src = save(Marked(), "form.tif", PICT_FMT_TIFF, 300);
    ASSERT_EQ(open(src), 1);
    EXPECT_EQ(env.asked, 0);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(g_wImageDpi, 300);
    EXPECT_EQ(g_wImageFileMode, IMAGE_FILE_BMP);
    // A quarter to the right: 80 wide (rounded to 96), 120 high, mark top right.
    EXPECT_EQ(info().biWidth, 96);
    EXPECT_EQ(info().biHeight, 120);
    // Turned right, the 10 x 5 mark becomes 5 wide and 10 high. It covers columns 75..79 and rows
    // 0..9, so these two checks are its opposite corners.
    EXPECT_TRUE(pixel(79, 0));
    EXPECT_TRUE(pixel(75, 9));
    EXPECT_FALSE(pixel(0, 0));
    // The work copy is a BMP at 300 dpi in the Work folder.
    EXPECT_EQ(platform::FolderOf(work), dir.file("Work"));
    EXPECT_EQ(platform::FileNameOf(work).rfind("Temp", 0), 0u);
    imagetest::Pict look;
    // Only the name is set; the descriptor's format and resolution are then filled in from the
    // file itself.
    look.setFile(work);
    EXPECT_EQ(LookImageInfo(&look.pi), PICT_FMT_BMP);
    EXPECT_EQ(look.pi.nDpi, 300);
    EXPECT_GT(env.waits, 0);
}

TEST_F(ImageLoading, RotationSettingsTurnTheStatedWay) {
    const std::string src = save(Marked(), "form.bmp", PICT_FMT_BMP, 300);
    // The image is 120 x 80. Setting 1 turns left, so the corner lands in the last of 120 rows; 2
    // turns right, into the last of 80 columns; 3 is the half turn to (119, 79).
    struct Case {
        int rotation;
        int x, y; // where the corner mark's corner pixel lands
    } cases[] = {{0, 0, 0}, {1, 0, 119}, {2, 79, 0}, {3, 119, 79}};
    for (const Case &c : cases) {
        env.rotation = c.rotation;
        ASSERT_EQ(open(src), 1) << c.rotation;
        EXPECT_TRUE(pixel(c.x, c.y)) << c.rotation;
    }
    env.rotation = 2;
    ASSERT_EQ(open(src, 0), 1); // a stored form is never turned
    EXPECT_TRUE(pixel(0, 0));
}

TEST_F(ImageLoading, ResolutionQuestionCancelAndOk) {
    const std::string src = save(Marked(), "low.bmp", PICT_FMT_BMP, 72);
    // A value that is neither the file's 72 nor an answer, so that a cancelled question can be
    // seen to leave the global untouched.
    g_wImageDpi = 250;
    env.answer = 0;
    EXPECT_EQ(open(src), 0);
    EXPECT_EQ(env.asked, 1);
    EXPECT_EQ(g_wImageDpi, 250);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(header, nullptr);
    EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(kMsgNoResolution)});
    EXPECT_TRUE(workFiles().isEmpty());

    // The answer must reach both the global and the header of the work copy, since later steps can
    // read the resolution from either.
    env.answer = 400;
    boxes.clear();
    ASSERT_EQ(open(src), 1);
    EXPECT_EQ(g_wImageDpi, 400);
    imagetest::Pict look;
    look.setFile(work);
    LookImageInfo(&look.pi);
    EXPECT_EQ(look.pi.nDpi, 400);

    // A resolution passed in is used without asking.
    env.asked = 0;
    ASSERT_EQ(open(src, 1, 600), 1);
    EXPECT_EQ(env.asked, 0);
    EXPECT_EQ(g_wImageDpi, 600);
}

TEST_F(ImageLoading, PixelsPerMetreAreRoundedSo200DpiNeedsNoQuestion) {
    Form f = Marked();
    BmpSpec spec;
    spec.width = 120;
    spec.height = 80;
    // 7874 pixels per metre x 0.0254 is 199.9996 dpi; cutting off the fraction would give 199
    // instead of 200.
    spec.ppm = 7874;
    testsupport::WriteBytes(dir.file("a.bmp"), imagetest::MakeBmp(f, spec));
    ASSERT_EQ(open(dir.file("a.bmp")), 1);
    EXPECT_EQ(env.asked, 0);
    EXPECT_EQ(g_wImageDpi, 200);
}

TEST_F(ImageLoading, FormatComesFromTheFileNotTheName) {
    // A ".tif" that holds a BMP is read.
    const std::string bmpInTif = save(Marked(), "really_bmp.tif", PICT_FMT_BMP, 300);
    ASSERT_EQ(open(bmpInTif), 1);
    EXPECT_TRUE(pixel(0, 0));
    // A ".bmp" that holds a TIFF is converted like any TIFF: its work copy is
    // a BMP the reader takes.
    const std::string tifInBmp = save(Marked(), "really_tiff.bmp", PICT_FMT_TIFF, 300);
    ASSERT_EQ(open(tifInBmp), 1);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_TRUE(pixel(0, 0));
    // Column 10 is the first one past the mark, so this check would catch an inverted picture as
    // well as a shifted one.
    EXPECT_FALSE(pixel(10, 0));
    imagetest::Pict look;
    look.setFile(work);
    EXPECT_EQ(LookImageInfo(&look.pi), PICT_FMT_BMP);
    // ".tmp" is a BMP too.
    const std::string tmp = save(Marked(), "scan.TMP", PICT_FMT_BMP, 300);
    ASSERT_EQ(open(tmp), 1);
}

TEST_F(ImageLoading, AFileThatIsGoneOrNoImageIsToldSoBeforeAnyResolutionQuestion) {
    testsupport::WriteBytes(dir.file("notes.tif"), {'h', 'e', 'l', 'l', 'o', '\n'});
    const struct {
        std::string path;
        const char *said;
    } cases[] = {{dir.file("notes.tif"), kMsgUnsupportedFormat}, {dir.file("gone.tif"), kMsgFileNotFound}};
    for (const auto &c : cases) {
        boxes.clear();
        env.asked = 0;
        // If the question were asked after all, this answer would let the load go on and set the
        // global to 300, which the checks for asked and 200 would show.
        env.answer = 300;
        g_wImageDpi = 200;
        EXPECT_EQ(open(c.path), 0);
        EXPECT_EQ(env.asked, 0) << c.path;
        EXPECT_EQ(g_wImageDpi, 200);
        EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(c.said)}) << c.path;
        EXPECT_TRUE(workFiles().isEmpty());
    }
}

TEST_F(ImageLoading, DamagedFilesGiveTheirMessagesAndLeaveNoWorkFile) {
    const Form f = Marked();
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *message;
    };
    BmpSpec cut;
    cut.width = 120;
    cut.height = 80;
    // The full file would be 62 bytes of headers and palette plus 80 rows of 16 bytes, 1342 in
    // all, so the cut at 200 falls within the rows.
    cut.truncate = 200;
    BmpSpec rle = cut;
    // Copied from the cut case, so the truncation has to be switched off again to leave the
    // compression as the only thing wrong.
    rle.truncate = -1;
    rle.compression = 1;
    std::vector<uint8_t> badTiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0, 1, 4, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    // Tags out of range are refused with the header; tiles far beyond the
    // image pass the header and fail the load.
    using imagetest::kAtData;
    // Tag 258 is bits per sample and 277 samples per pixel: 50689 x 65025 is 3,296,052,225, beyond
    // a signed 32-bit integer before the width even comes in.
    const std::vector<uint8_t> overflowingTags = imagetest::MakeTiff(
        {{256, 4, 1, 16}, {257, 4, 1, 16}, {258, 3, 1, 50689}, {259, 3, 1, 1}, {262, 3, 1, 1},
         {273, 4, 1, kAtData}, {277, 3, 1, 65025}, {278, 4, 1, 16}, {279, 4, 1, 32}},
        std::vector<uint8_t>(32, 0x55));
    // Tags 322 and 323 are the tile's width and height. One bi-level tile of 262144 x 262144
    // pixels takes 32768 x 262144 bytes, or 8 GiB, for a 16 x 16 image with 32 bytes of data.
    const std::vector<uint8_t> hugeTiles = imagetest::MakeTiff(
        {{256, 4, 1, 16}, {257, 4, 1, 16}, {258, 3, 1, 1}, {259, 3, 1, 1}, {262, 3, 1, 0}, {277, 3, 1, 1},
         {322, 4, 1, 0x40000}, {323, 4, 1, 0x40000}, {324, 4, 1, kAtData}, {325, 4, 1, 32}},
        std::vector<uint8_t>(32, 0x55));
    const std::vector<Case> cases = {
        {"cut.bmp", imagetest::MakeBmp(f, cut), kMsgUnsupportedFormat},
        {"rle.bmp", imagetest::MakeBmp(f, rle), kMsgUnsupportedFormat},
        {"bad.tif", badTiff, kMsgUnsupportedFormat},
        {"empty.bmp", {}, kMsgUnsupportedFormat},
        {"overflowing.tif", overflowingTags, kMsgUnsupportedFormat},
        {"tiles.tif", hugeTiles, kMsgImageLoadError},
    };
    // With a usable answer in place, a file without a resolution cannot end at the cancelled
    // question, whose message would hide the one under test.
    env.answer = 300;
    for (const Case &c : cases) {
        testsupport::WriteBytes(dir.file(c.name), c.bytes);
        boxes.clear();
        EXPECT_EQ(open(dir.file(c.name)), 0) << c.name;
        EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_TRUE(workFiles().isEmpty()) << c.name;
        EXPECT_EQ(bits, nullptr);
    }
}

TEST_F(ImageLoading, FailedLoadsAndSavesLeaveNoWorkFile) {
    const std::string src = save(Marked(), "form.tif", PICT_FMT_TIFF, 300);
    // The image cannot be loaded (its rows exceed what may be allocated).
    const size_t cap = platform::GlobalAllocCap();
    // The picture needs 80 rows of 16 bytes, 1280 in all, so a cap of 100 refuses it. The source
    // file is saved beforehand, and the cap is restored at once because it is global to the
    // process.
    platform::SetGlobalAllocCap(100);
    EXPECT_EQ(open(src), 0);
    platform::SetGlobalAllocCap(cap);
    EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(kMsgImageLoadError)});
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(bits, nullptr);
    // The work copy cannot be written: no message, nothing left behind.
    boxes.clear();
    // The failure switch is global too: 0 arms it and -1 turns it off again before the checks.
    platform::SetWriteFailureAfter(0);
    EXPECT_EQ(open(src), 0);
    platform::SetWriteFailureAfter(-1);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_TRUE(workFiles().isEmpty());
    // Looks at hidden files and other names as well, so a half-written file that does not start
    // with Temp would also be noticed.
    EXPECT_TRUE(QDir(QString::fromStdString(dir.file("Work"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(work.empty());
    EXPECT_EQ(header, nullptr);
}

TEST_F(ImageLoading, NoWorkFolderNoWorkFile) {
    TestEnvironment missing(dir.file("Work"));
    // Has to follow the construction of the second environment, which creates the folder again.
    QDir(QString::fromStdString(dir.file("Work"))).removeRecursively();
    SetImageLoadEnvironment(&missing);
    const std::string src = save(Marked(), "form.tif", PICT_FMT_TIFF, 300);
    QDir(QString::fromStdString(dir.file("Work"))).removeRecursively();
    EXPECT_EQ(open(src), 0);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgNoWorkFile));
}

TEST_F(ImageLoading, SeveralPagesLoadTheFirst) {
    // Two pages: the first carries the corner mark.
    Form one = Marked(), two(120, 80, 300);
    // The second page's mark lies in the opposite corner, so ink at (110, 70) would mean that the
    // wrong page, or both, had been loaded.
    two.fill(Rect(100, 60, 119, 79));
    const std::string multi = dir.file("multi.tif");
    imagetest::WriteTiffDirect(multi, {one, two}, PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, COMPRESSION_CCITTFAX4,
                               RESUNIT_INCH, 300);
    env.rotation = 0;
    ASSERT_EQ(open(multi), 1);
    EXPECT_TRUE(pixel(0, 0));
    EXPECT_FALSE(pixel(110, 70));
}

TEST_F(ImageLoading, ScanFileReadsAtTheGivenResolution) {
    // The file carries a resolution of 0, so the 400 can only come from the argument.
    const std::string src = save(Marked(), "scan.tmp", PICT_FMT_BMP, 0);
    ASSERT_EQ(OpenScanFile(src, 400, &bits, &header), 1);
    EXPECT_EQ(g_wImageDpi, 400);
    EXPECT_TRUE(pixel(0, 0));
    // These calls bypass open(), so the test itself releases the handles before using them again.
    FreeGlobal(&bits);
    FreeGlobal(&header);
    EXPECT_EQ(OpenScanFile(dir.file("missing.tmp"), 300, &bits, &header), 0);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgScanFileError));
    // Starts with the BMP signature but stops after 5 bytes, short of the 14-byte file header. The
    // file exists, so the message differs from that for a missing one.
    testsupport::WriteBytes(dir.file("junk.tmp"), {'B', 'M', 1, 2, 3});
    EXPECT_EQ(OpenScanFile(dir.file("junk.tmp"), 300, &bits, &header), 0);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgInvalidFile));
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(header, nullptr);
}

TEST_F(ImageLoading, DamagedWorkFilesAreInvalid) {
    const Form f = Marked();
    struct Case {
        const char *name;
        BmpSpec spec;
    };
    // Starts from the same valid 120 x 80 description and applies one change, so each case is
    // refused for a single reason.
    auto spec = [](auto change) {
        BmpSpec s;
        s.width = 120;
        s.height = 80;
        change(s);
        return s;
    };
    // The declared size of 1 << 24 claims 16,777,216 bytes for a file of 1342, and the cut at 500
    // bytes ends within the rows. In the last case the first palette entry is blue, not black or
    // white.
    const std::vector<Case> cases = {
        {"rle", spec([](BmpSpec &s) { s.compression = 2; })},
        {"top down", spec([](BmpSpec &s) { s.topDown = true; })},
        {"declared size", spec([](BmpSpec &s) { s.declaredSize = 1 << 24; })},
        {"truncated", spec([](BmpSpec &s) { s.truncate = 500; })},
        {"colour", spec([](BmpSpec &s) { s.palette = {0x0000FF, 0xFFFFFF}; })},
    };
    for (const Case &c : cases) {
        testsupport::WriteBytes(dir.file("w.tmp"), imagetest::MakeBmp(f, c.spec));
        boxes.clear();
        EXPECT_EQ(OpenScanFile(dir.file("w.tmp"), 300, &bits, &header), 0) << c.name;
        EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(kMsgInvalidFile)}) << c.name;
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(header, nullptr);
    }
}

TEST_F(ImageLoading, ImagesAtTheWidthLimitRoundTripThroughTheWorkFile) {
    // Rows are padded to 32 pixels: from 32737 pixels up the working image
    // is 32768 wide, and every reader and writer must take that width back.
    for (const int width : {32736, 32737, 32750, 32767}) {
        SCOPED_TRACE(width);
        Form f(width, 4, 300);
        f.setPixel(0, 0);
        f.setPixel(width - 1, 0);
        f.setPixel(width - 1, 3);
        ASSERT_EQ(open(save(f, "wide.tif", PICT_FMT_TIFF, 300)), 1);
        const LONG padded = (width + 31) / 32 * 32;
        EXPECT_EQ(info().biWidth, padded);
        EXPECT_TRUE(pixel(width - 1, 0));
        EXPECT_TRUE(pixel(width - 1, 3));
        // The white neighbour of the last column shows a picture shifted by a single pixel.
        EXPECT_FALSE(pixel(width - 2, 0));

        // Written back and read again (an image correction's round trip).
        const std::string joined = dir.file("joined.tmp");
        {
            // The inner block ends the file object's life, which closes the file and flushes its
            // data before it is read again below.
            QFile out(QString::fromStdString(joined));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(JoinDibRows(header, bits, out), 1);
        }
        const auto *locked = static_cast<const uint8_t *>(GlobalLock(bits));
        // The rows are copied because the handles are released before the second load; the copy is
        // what that load is compared with.
        const std::vector<uint8_t> rows(locked, locked + GlobalSize(bits));
        GlobalUnlock(bits);
        FreeGlobal(&bits);
        FreeGlobal(&header);
        ASSERT_EQ(OpenScanFile(joined, 300, &bits, &header), 1);
        EXPECT_EQ(info().biWidth, padded);
        ASSERT_EQ(GlobalSize(bits), rows.size());
        EXPECT_EQ(std::memcmp(GlobalLock(bits), rows.data(), rows.size()), 0);
        GlobalUnlock(bits);

        // The image library takes the work file too, and its form image
        // (".vlp", G4) opens again.
        imagetest::Pict work;
        work.setFile(joined);
        ASSERT_EQ(LookImageInfo(&work.pi), PICT_FMT_BMP);
        ASSERT_EQ(LoadImageFileProc(&work.pi, PICT_LOAD_BILEVEL, 0), 1);
        EXPECT_EQ(work.pi.nWidth, padded);
        // Name, format and compression change only after the load, so the same descriptor now
        // writes the loaded picture to a second file.
        work.setFile(dir.file("form.vlp"));
        work.pi.nFormat = PICT_FMT_TIFF;
        work.pi.nCompression = PICT_COMP_G4;
        ASSERT_EQ(SaveImageFileProc(&work.pi), 1);
        ASSERT_EQ(open(dir.file("form.vlp")), 1);
        EXPECT_EQ(info().biWidth, padded);
        EXPECT_TRUE(pixel(width - 1, 3));
        EXPECT_TRUE(boxes.texts().empty());
    }
}
