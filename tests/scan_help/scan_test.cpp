// Scanning through SANE's own test device (a configuration folder of the
// test's own listing only the `test` backend): pages arrive as bi-level
// images at the chosen resolution, inverted line art keeps its padding
// white, the load rotation turns them, no view leaves no file, and Cancel
// stops cleanly.
#include "platform/messages.h"
#include "platform/imaging/rastio.h"
#include "shell/scan/new_scanner.h"
#include "shell/scan/scan_page.h"
#include "shell/app/vorlan_app.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include <dlfcn.h>
#include <pthread.h>

namespace {

struct PageTarget : platform::MessageTarget {
    std::vector<std::pair<int, std::string>> pages;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == UM_SCANNEDIMAGE)
            pages.emplace_back(int(wParam), platform::FromLParam<const char>(lParam));
        return 0;
    }
};

struct Loaded {
    CPictInfo pi;
    std::string name;
    explicit Loaded(const std::string &path) : name(path) {
        InitCPictInfo(&pi);
        pi.pszFileName = name.data();
        LookImageInfo(&pi);
        ok = LoadImageFileProc(&pi, PICT_LOAD_BILEVEL, 0) == 1;
    }
    ~Loaded() {
        pi.pszFileName = nullptr;
        ClearCPictInfo(&pi);
    }
    // Row y from the bottom, as the descriptor keeps it.
    const uint8_t *row(int y) const { return pi.pBits + size_t(y) * size_t(pi.nBytesPerRow); }
    bool ok = false;
};

class ScanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static testsupport::TempDir config;
        std::ofstream(config.file("dll.conf")) << "test\n";
        setenv("SANE_CONFIG_DIR", config.path().c_str(), 1);
    }
    void SetUp() override {
        work = dir.path() + "/Work";
        QDir().mkpath(QString::fromStdString(work));
        scanner.SetWorkFolder(work);
        ASSERT_TRUE(scanner.Startup());
        ASSERT_TRUE(scanner.SelectSource("test:0")) << "SANE test backend missing";
    }

    // Scans and waits for the end; the outcome.
    platform::ScanStatus ScanAndWait(platform::MessageTarget *view, int dpi, double widthMm,
                                     const std::function<void(int)> &progress = {}) {
        bool done = false;
        platform::ScanStatus status = platform::ScanStatus::Failed;
        platform::ScanSettings area;
        area.widthMm = widthMm;
        area.heightMm = 20;
        EXPECT_TRUE(scanner.Scan(view, dpi, progress, [&](platform::ScanStatus s) { status = s, done = true; }, area));
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(done);
        return status;
    }

    size_t WorkFileCount() const { return QDir(QString::fromStdString(work)).entryList(QDir::Files).size(); }

    testsupport::TempDir dir;
    std::string work;
    CNewScanner scanner;
};

TEST_F(ScanTest, ListsTheTestDeviceAndReadsItsButton) {
    bool found = false;
    for (const auto &d : scanner.Devices())
        found |= d.name == "test:0";
    EXPECT_TRUE(found);
    // The test device offers a button option that nobody presses.
    EXPECT_TRUE(scanner.HasScanButton());
    EXPECT_FALSE(scanner.ScanButtonPressed());
}

TEST_F(ScanTest, PageArrivesAsBilevelImageAtTheChosenResolutionWithPaddingWhite) {
    PageTarget view;
    std::vector<int> progress;
    // 10 mm at 200 dpi is 78 or 79 pixels: not a multiple of 8.
    EXPECT_EQ(ScanAndWait(&view, 200, 10, [&](int p) { progress.push_back(p); }), platform::ScanStatus::Done);
    ASSERT_EQ(view.pages.size(), 1u);
    EXPECT_EQ(view.pages[0].first, 200);
    const std::string &path = view.pages[0].second;
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName().left(4), QStringLiteral("Temp"));
    EXPECT_TRUE(QString::fromStdString(path).endsWith(QStringLiteral(".bmp")));
    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);

    Loaded page(path);
    ASSERT_TRUE(page.ok);
    EXPECT_EQ(page.pi.nBitCount, 1);
    EXPECT_EQ(page.pi.nDpi, 200);
    const int w = page.pi.nWidth;
    EXPECT_NE(w % 8, 0);
    EXPECT_NEAR(w, 79, 1);
    // The test device's picture is solid black: every pixel ink, every
    // padding bit white.
    for (int y = 0; y < page.pi.nHeight; ++y) {
        const uint8_t *r = page.row(y);
        for (int x = 0; x < w; ++x)
            ASSERT_TRUE(r[x >> 3] & (0x80 >> (x & 7))) << x << "," << y;
        ASSERT_EQ(r[w >> 3] & uint8_t(0xFF >> (w & 7)), 0);
    }
}

TEST_F(ScanTest, LoadRotationTurnsThePage) {
    CVorlanApp app;
    app.m_env.nLoadRotation = 2;
    PageTarget view;
    EXPECT_EQ(ScanAndWait(&view, 300, 40), platform::ScanStatus::Done);
    ASSERT_EQ(view.pages.size(), 1u);
    Loaded page(view.pages[0].second);
    ASSERT_TRUE(page.ok);
    // 40 mm wide, 20 mm high comes out 20 mm wide, 40 mm high.
    EXPECT_NEAR(page.pi.nWidth, 236, 2);
    EXPECT_NEAR(page.pi.nHeight, 472, 2);
}

TEST_F(ScanTest, NoViewLeavesNoFile) {
    EXPECT_EQ(ScanAndWait(nullptr, 300, 10), platform::ScanStatus::Done);
    EXPECT_EQ(WorkFileCount(), 0u);
}

// The work folder removed while the program runs: the page cannot be saved,
// and the view still hears of it, without a name, so that it can say so.
TEST_F(ScanTest, APageThatCannotBeSavedReachesTheViewWithoutAName) {
    QDir(QString::fromStdString(work)).removeRecursively();
    PageTarget view;
    EXPECT_EQ(ScanAndWait(&view, 200, 10), platform::ScanStatus::Done);
    ASSERT_EQ(view.pages.size(), 1u);
    EXPECT_EQ(view.pages[0].second, "");
    EXPECT_FALSE(QDir(QString::fromStdString(work)).exists());
}

// (SANE's test device stops its reader thread with an asynchronous cancel;
// the scan waits for that thread's end, so this holds in the sanitizer
// build as well.)
TEST_F(ScanTest, CancelStopsTheScanCleanly) {
    PageTarget view;
    bool cancelled = false;
    const platform::ScanStatus status = ScanAndWait(&view, 600, 200, [&](int) {
        if (!cancelled) {
            cancelled = true;
            scanner.Cancel();
        }
    });
    EXPECT_EQ(status, platform::ScanStatus::Cancelled);
    EXPECT_TRUE(view.pages.empty());
    EXPECT_EQ(WorkFileCount(), 0u);
    EXPECT_FALSE(scanner.IsScanning());
    // The device takes the next scan.
    EXPECT_EQ(ScanAndWait(&view, 200, 10), platform::ScanStatus::Done);
}

// ---- the page steps on hand-made blocks

// A backend's reader thread, started from the scan's thread and so named
// after it, asks for asynchronous cancellation and is given deferred
// cancellation, through the definition the whole process (the dynamically
// loaded backends too) resolves the call to; other threads get what they
// ask for.
TEST(ScanThreadTest, TheScanThreadsAreCancelledOnlyAtCancellationPoints) {
    using SetCancelType = int (*)(int, int *);
    const auto global = reinterpret_cast<SetCancelType>(::dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
    const auto libc = reinterpret_cast<SetCancelType>(::dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    ASSERT_NE(global, nullptr);
    EXPECT_NE(global, libc) << "the backends would be given the C library's own";
    for (const char *name : {"lum-scan", "other"}) {
        int kept = -1;
        std::thread t([&] {
            ::pthread_setname_np(::pthread_self(), name);
            int old = 0;
            global(PTHREAD_CANCEL_ASYNCHRONOUS, &old);
            global(PTHREAD_CANCEL_DEFERRED, &kept);
        });
        t.join();
        EXPECT_EQ(kept, std::strcmp(name, "lum-scan") == 0 ? PTHREAD_CANCEL_DEFERRED : PTHREAD_CANCEL_ASYNCHRONOUS)
            << name;
    }
}

TEST(ScanPageTest, ResolutionAsReportedWithinRangeElseSnapped) {
    const struct {
        int dpi, expected;
    } cases[] = {{0, 400}, {100, 200}, {199, 200}, {200, 200}, {240, 240}, {301, 301}, {600, 600}, {601, 600},
                 {1200, 600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(ScannedPageDpi(c.dpi ? long(std::lround(c.dpi / 0.0254)) : 0), c.expected);
    }
}

TEST(ScanPageTest, ShortOrDamagedBlocksAreRefusedAndTheBlockIsNeverWritten) {
    testsupport::TempDir dir;
    const uint8_t rows[4] = {0x0F, 0xF0, 0xF0, 0x0F};
    HGLOBAL dib = platform::MakeLineArtDib(rows, 12, 2, 2, 300);
    ASSERT_TRUE(dib);
    const size_t size = GlobalSize(dib);
    std::vector<uint8_t> before(static_cast<uint8_t *>(GlobalLock(dib)), static_cast<uint8_t *>(GlobalLock(dib)) + size);
    GlobalUnlock(dib);
    GlobalUnlock(dib);
    EXPECT_FALSE(SaveScannedPage(dib, 0, dir.path()).path.empty());
    auto *p = static_cast<uint8_t *>(GlobalLock(dib));
    EXPECT_EQ(std::vector<uint8_t>(p, p + size), before);
    // A height beyond the block.
    p[8] = 200;
    EXPECT_TRUE(SaveScannedPage(dib, 0, dir.path()).path.empty());
    p[8] = 2;
    p[14] = 8; // not bi-level
    EXPECT_TRUE(SaveScannedPage(dib, 0, dir.path()).path.empty());
    GlobalUnlock(dib);
    GlobalFree(dib);
    HGLOBAL tiny = GlobalAlloc(GHND, 20);
    EXPECT_TRUE(SaveScannedPage(tiny, 0, dir.path()).path.empty());
    GlobalFree(tiny);
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).size(), 1u);
}

} // namespace
