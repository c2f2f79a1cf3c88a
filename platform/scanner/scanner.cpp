#include "platform/scanner/scanner.h"

#include "platform/process/termination_signals.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QMetaObject>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <cerrno>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// The scan's worker thread carries this name; a backend's reader thread,
// started from it, inherits it, which is how its end can be seen.
constexpr char kScanThreadName[] = "lum-scan";

// How many threads of this process, other than the calling one, carry the
// scan thread's name.
int OtherScanThreads() {
    const pid_t self = pid_t(::syscall(SYS_gettid));
    int count = 0;
    DIR *tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (const dirent *entry = ::readdir(tasks)) {
        const long tid = std::strtol(entry->d_name, nullptr, 10);
        if (tid <= 0 || tid == self)
            continue;
        char comm[32] = {};
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
        if (FILE *f = std::fopen(path.c_str(), "r")) {
            if (std::fgets(comm, sizeof comm, f))
                comm[std::strcspn(comm, "\n")] = 0;
            std::fclose(f);
        }
        count += std::strcmp(comm, kScanThreadName) == 0;
    }
    ::closedir(tasks);
    return count;
}

// Waits, for a few seconds at most, until the backend's reader threads have
// ended: stopped asynchronously by sane_cancel while still on their way out
// they can die holding a lock of the allocator or the loader, and every
// later allocation or thread start of the program then waits for ever.
void WaitForBackendReaders() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (OtherScanThreads() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool IsScanThread() {
    char name[16] = {};
    return ::pthread_getname_np(::pthread_self(), name, sizeof name) == 0 && std::strcmp(name, kScanThreadName) == 0;
}

} // namespace
} // namespace platform

// Backends that read in a thread of their own let sane_cancel stop that
// thread at any instruction (asynchronous cancellation). Stopped inside the
// dynamic loader or the allocator, it dies holding their lock, and the
// program's next thread start or allocation waits for ever. The threads of
// a scan (named after it, which the backend's reader inherits) are kept to
// deferred cancellation instead: they end at their next cancellation point,
// a read or write of the backend's pipe, where they hold no such lock. The
// definition is exported from the executable, so that the dynamically
// loaded backends are given it too.
extern "C" int pthread_setcanceltype(int type, int *oldtype) {
    using SetCancelType = int (*)(int, int *);
    static const auto real = reinterpret_cast<SetCancelType>(::dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (!real)
        return ENOSYS;
    if (type == PTHREAD_CANCEL_ASYNCHRONOUS && platform::IsScanThread())
        type = PTHREAD_CANCEL_DEFERRED;
    return real(type, oldtype);
}

namespace platform {
namespace {

// sane_init and sane_exit once for all Scanner objects alive.
std::mutex g_saneMutex;
int g_saneUsers = 0;
bool g_saneOk = false;

bool AcquireSane() {
    std::lock_guard lock(g_saneMutex);
    if (g_saneUsers++ == 0) {
        SANE_Int version = 0;
        g_saneOk = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        // Backends may set up the ending signals for themselves.
        ReassertTerminationSignals();
    }
    return g_saneOk;
}

void ReleaseSane() {
    std::lock_guard lock(g_saneMutex);
    // sane_exit may only follow a successful sane_init, hence the second test.
    if (--g_saneUsers == 0 && g_saneOk) {
        sane_exit();
        g_saneOk = false;
    }
}

SANE_Handle H(void *h) { return static_cast<SANE_Handle>(h); }

// A page block that frees itself unless the receiver took it (a page whose
// Scanner is gone before delivery must not leak).
struct PageHolder {
    HGLOBAL h = nullptr;
    ~PageHolder() {
        if (h)
            GlobalFree(h);
    }
};

} // namespace

// Builds a packed bitmap, a 40-byte header, two palette entries and the rows, from top-down rows
// where 1 is black. The caller owns the returned block; null means unusable measures or no memory.
HGLOBAL MakeLineArtDib(const uint8_t *rows, int width, int height, int bytesPerLine, int dpi) {
    if (!rows || width <= 0 || height <= 0 || bytesPerLine < (width + 7) / 8 || width > 0x7FFF || height > 0x7FFF)
        return nullptr;
    // Bitmap rows are padded to whole 32-bit words: width 33 gives 64 / 32 * 4 = 8 bytes.
    const size_t rowBytes = size_t(width + 31) / 32 * 4;
    const size_t header = 40 + 2 * 4;
    // GHND asks for zeroed memory, so the header fields not written below, the black palette entry
    // and the row padding are already right.
    HGLOBAL h = GlobalAlloc(GHND, header + rowBytes * size_t(height));
    if (!h)
        return nullptr;
    auto *p = static_cast<uint8_t *>(GlobalLock(h));
    // Stores the value low byte first, as the bitmap header requires, whatever the byte order of
    // the machine.
    auto put32 = [](uint8_t *d, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            d[i] = uint8_t(v >> (8 * i));
    };
    put32(p, 40);
    put32(p + 4, uint32_t(width));
    put32(p + 8, uint32_t(height));
    p[12] = 1; // planes
    p[14] = 1; // bits per pixel
    put32(p + 20, uint32_t(rowBytes * size_t(height)));
    // The header wants pixels per metre: 300 dpi / 0.0254 rounds to 11811. An unknown resolution
    // stays 0.
    const uint32_t ppm = dpi > 0 ? uint32_t(std::lround(dpi / 0.0254)) : 0;
    put32(p + 24, ppm);
    put32(p + 28, ppm);
    put32(p + 32, 2);
    // Palette: entry 0 black, entry 1 white.
    p[44] = p[45] = p[46] = 255;
    // SANE's 1 = black becomes the bitmap's 0 = black; padding stays 0.
    const int whole = width / 8;
    const int rest = width % 8;
    // Keeps the used bits of the last byte: for rest 3, 0xFF00 >> 3 is 0x1FE0, whose low byte 0xE0
    // covers the top three pixels.
    const uint8_t mask = uint8_t(0xFF00 >> rest);
    for (int y = 0; y < height; ++y) {
        const uint8_t *src = rows + size_t(y) * size_t(bytesPerLine);
        // The bitmap is stored bottom row first, so the top scan row goes to the end of the block.
        uint8_t *dst = p + header + size_t(height - 1 - y) * rowBytes;
        for (int x = 0; x < whole; ++x)
            dst[x] = uint8_t(~src[x]);
        if (rest)
            dst[whole] = uint8_t(~src[whole] & mask);
    }
    GlobalUnlock(h);
    return h;
}

Scanner::Scanner() { m_bInit = AcquireSane(); }

// Cancel comes first so that Join need not wait for the whole page. The worker must have ended
// before the object's members go, and ReleaseSane comes last because it may shut the library down.
Scanner::~Scanner() {
    Cancel();
    Join();
    Close();
    ReleaseSane();
}

std::vector<ScanDevice> Scanner::Devices() const {
    std::vector<ScanDevice> out;
    if (!m_bInit)
        return out;
    const SANE_Device **list = nullptr;
    // SANE_FALSE includes devices on the network. The list belongs to SANE and ends with a null
    // pointer.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return out;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device *d = list[i];
        out.push_back({d->name ? d->name : "", d->vendor ? d->vendor : "", d->model ? d->model : "",
                       d->type ? d->type : ""});
    }
    return out;
}

bool Scanner::Open(const std::string &device) {
    if (!m_bInit || m_bScanning)
        return false;
    Close();
    SANE_Handle h = nullptr;
    const SANE_Status st = sane_open(device.c_str(), &h);
    ReassertTerminationSignals();
    if (st != SANE_STATUS_GOOD) {
        m_strError = sane_strstatus(st);
        return false;
    }
    m_handle = h;
    return true;
}

void Scanner::Close() {
    // During a scan the worker still uses the handle, so the call does nothing then.
    if (m_handle && !m_bScanning) {
        Join();
        sane_close(H(m_handle));
        m_handle = nullptr;
    }
}

// Returns the number of an active option, or -1. Numbers are looked up afresh for each use because
// setting one option can make others appear or vanish.
int Scanner::FindOption(const char *name) const {
    if (!m_handle)
        return -1;
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so the search starts at 1.
    if (sane_control_option(H(m_handle), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(m_handle), i);
        if (d && d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap))
            return int(i);
    }
    return -1;
}

// Sets a numeric option in the type the device declares. SANE_FIX stores 16 fraction bits, so 210
// mm becomes 210 * 65536 = 13762560; an integer option gets the rounded value. The device may
// settle on a nearby value and still report success.
bool Scanner::SetFixedOrInt(const char *name, double value) {
    const int n = FindOption(name);
    if (n < 0)
        return false;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(m_handle), n);
    SANE_Word w = 0;
    if (d->type == SANE_TYPE_FIXED)
        w = SANE_FIX(value);
    else if (d->type == SANE_TYPE_INT)
        w = SANE_Word(std::lround(value));
    else
        return false;
    return sane_control_option(H(m_handle), n, SANE_ACTION_SET_VALUE, &w, nullptr) == SANE_STATUS_GOOD;
}

// Chooses line art if the device lists it, otherwise grey with a depth of 1 bit. Returns false if
// neither can be set.
bool Scanner::SetMode() {
    const int n = FindOption(SANE_NAME_SCAN_MODE);
    if (n < 0)
        return true; // a backend without modes: the parameters are checked at the start
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(m_handle), n);
    if (d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return false;
    const char *lineArt = nullptr;
    const char *gray = nullptr;
    for (const SANE_String_Const *s = d->constraint.string_list; *s; ++s) {
        if (std::strcmp(*s, SANE_VALUE_SCAN_MODE_LINEART) == 0)
            lineArt = *s;
        else if (std::strcmp(*s, SANE_VALUE_SCAN_MODE_GRAY) == 0)
            gray = *s;
    }
    const char *mode = lineArt ? lineArt : gray;
    if (!mode)
        return false;
    // SANE expects a string buffer of the option's full size, terminator included. "Lineart" needs
    // 8 bytes; if the option declares 16, the buffer gets 16, and the zero fill terminates the
    // text.
    std::vector<char> value(size_t(std::max<SANE_Int>(d->size, SANE_Int(std::strlen(mode) + 1))), '\0');
    std::memcpy(value.data(), mode, std::strlen(mode));
    if (sane_control_option(H(m_handle), n, SANE_ACTION_SET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    // Backends without a line-art mode give it as grey at one bit.
    if (!lineArt && !SetFixedOrInt(SANE_NAME_BIT_DEPTH, 1))
        return false;
    return true;
}

bool Scanner::Start(const ScanSettings &settings, std::function<void(int)> progress,
                    std::function<void(ScanOutcome)> done) {
    if (!m_handle || m_bScanning)
        return false;
    Join();
    if (!SetMode()) {
        m_strError = "line art is not offered";
        return false;
    }
    if (!SetFixedOrInt(SANE_NAME_SCAN_RESOLUTION, settings.dpi)) {
        m_strError = "resolution refused";
        return false;
    }
    m_nScanDpi = ReadResolution();
    if (settings.widthMm > 0)
        SetFixedOrInt(SANE_NAME_SCAN_BR_X, settings.widthMm);
    if (settings.heightMm > 0)
        SetFixedOrInt(SANE_NAME_SCAN_BR_Y, settings.heightMm);
    m_bCancel = false;
    m_bCancelRequested = false;
    m_bScanning = true;
    m_worker = std::thread([this, progress = std::move(progress), done = std::move(done)]() mutable {
        // Inherited from the user-interface thread already; said again so
        // that no path ever lets an ending signal land in this thread.
        BlockTerminationSignals();
        ::pthread_setname_np(::pthread_self(), kScanThreadName);
        Run(std::move(progress), std::move(done));
    });
    return true;
}

void Scanner::Run(std::function<void(int)> progress, std::function<void(ScanOutcome)> done) {
    // Everything the user-interface thread sees goes through queued calls
    // on this object, dropped when it is destroyed first.
    auto finish = [this, done](ScanStatus status, HGLOBAL dib, std::string error) {
        auto page = std::make_shared<PageHolder>();
        page->h = dib;
        QMetaObject::invokeMethod(
            this,
            [this, done, status, page, error] {
                Join();
                m_bScanning = false;
                ScanOutcome outcome;
                outcome.status = status;
                outcome.hDib = std::exchange(page->h, nullptr);
                if (m_bCancelRequested && outcome.status == ScanStatus::Done) {
                    GlobalFree(outcome.hDib);
                    outcome.hDib = nullptr;
                    outcome.status = ScanStatus::Cancelled;
                }
                m_bCancelRequested = false;
                outcome.error = error;
                if (done)
                    done(std::move(outcome));
                else if (outcome.hDib)
                    GlobalFree(outcome.hDib);
            },
            Qt::QueuedConnection);
    };
    SANE_Handle h = H(m_handle);
    SANE_Status st = sane_start(h);
    SANE_Parameters par{};
    if (st == SANE_STATUS_GOOD)
        st = sane_get_parameters(h, &par);
    if (st != SANE_STATUS_GOOD) {
        sane_cancel(h);
        finish(st == SANE_STATUS_CANCELLED ? ScanStatus::Cancelled : ScanStatus::Failed, nullptr,
               sane_strstatus(st));
        return;
    }
    if (par.format != SANE_FRAME_GRAY || par.depth != 1 || par.pixels_per_line <= 0 || par.bytes_per_line <= 0) {
        sane_cancel(h);
        finish(ScanStatus::Failed, nullptr, "the device does not give line art");
        return;
    }
    std::vector<uint8_t> data;
    const size_t expected = par.lines > 0 ? size_t(par.lines) * size_t(par.bytes_per_line) : 0;
    if (expected)
        data.reserve(expected);
    std::vector<SANE_Byte> buf(64 * 1024);
    int lastPercent = -1;
    // Backends that read in a thread of their own stop it asynchronously in
    // sane_cancel; stopped inside the allocator it leaves the allocator's lock
    // taken, and that thread's own end then waits for ever (so does the scan,
    // and the program's end with it). So a cancel first drops the page and
    // reads on to the end of the data, and only a device that goes on for
    // longer than a short while is stopped in the middle.
    bool cancelled = false;
    std::chrono::steady_clock::time_point drainUntil;
    while (true) {
        if (m_bCancel) {
            m_bCancel = false;
            cancelled = true;
            data.clear();
            drainUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
        if (cancelled && std::chrono::steady_clock::now() > drainUntil) {
            sane_cancel(h);
            drainUntil = std::chrono::steady_clock::time_point::max();
        }
        SANE_Int len = 0;
        st = sane_read(h, buf.data(), SANE_Int(buf.size()), &len);
        if (st != SANE_STATUS_GOOD)
            break;
        if (cancelled)
            continue;
        data.insert(data.end(), buf.begin(), buf.begin() + len);
        if (expected && progress) {
            const int percent = int(std::min<size_t>(100, data.size() * 100 / expected));
            if (percent != lastPercent) {
                lastPercent = percent;
                QMetaObject::invokeMethod(this, [progress, percent] { progress(percent); }, Qt::QueuedConnection);
            }
        }
    }
    // The end of the data comes as the backend's reader closes its side; the
    // cancel that ends every scan waits until that reader has ended as well,
    // for the same reason as above.
    WaitForBackendReaders();
    sane_cancel(h);
    if (cancelled || st == SANE_STATUS_CANCELLED) {
        finish(ScanStatus::Cancelled, nullptr, {});
        return;
    }
    if (st != SANE_STATUS_EOF) {
        finish(ScanStatus::Failed, nullptr, sane_strstatus(st));
        return;
    }
    const int lines = int(data.size() / size_t(par.bytes_per_line));
    HGLOBAL dib = MakeLineArtDib(data.data(), par.pixels_per_line, lines, par.bytes_per_line,
                                 m_nScanDpi);
    finish(dib ? ScanStatus::Done : ScanStatus::Failed, dib, dib ? std::string() : "the page is empty or too large");
}

void Scanner::Cancel() {
    if (m_bScanning) {
        // m_bCancel is used up by the worker, while m_bCancelRequested lasts until delivery, so
        // that a late cancel still counts.
        m_bCancel = true;
        m_bCancelRequested = true;
    }
}

void Scanner::Join() {
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) {
        m_worker.join();
        // The backend's reader thread resets the handler of SIGTERM when it
        // starts; an ignored disposition would lose the signal.
        ReassertTerminationSignals();
    }
}

// Returns the resolution the device has settled on, or 0 if it cannot be read; the bitmap then
// carries no resolution.
int Scanner::ReadResolution() const {
    const int n = FindOption(SANE_NAME_SCAN_RESOLUTION);
    if (n < 0)
        return 0;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(m_handle), n);
    SANE_Word w = 0;
    if (sane_control_option(H(m_handle), n, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return d->type == SANE_TYPE_FIXED ? int(std::lround(SANE_UNFIX(w))) : int(w);
}

// Returns the option number of the device's scan button, or of the first other button if none is
// named "scan", or -1 without any.
int Scanner::ButtonOption() const {
    if (!m_handle)
        return -1;
    SANE_Int count = 0;
    if (sane_control_option(H(m_handle), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    // A hardware button is a read-only boolean the device sets; prefer the
    // one named after scanning.
    int any = -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(m_handle), i);
        if (!d || d->type != SANE_TYPE_BOOL || !(d->cap & SANE_CAP_HARD_SELECT) || !d->name)
            continue;
        if (std::strcmp(d->name, "scan") == 0)
            return int(i);
        if (any < 0)
            any = int(i);
    }
    return any;
}

bool Scanner::HasButton() const { return ButtonOption() >= 0; }

// Asks the device at each call, so the caller has to poll. During a scan it returns false without
// touching the handle the worker is using.
bool Scanner::ButtonPressed() const {
    const int n = ButtonOption();
    if (n < 0 || m_bScanning)
        return false;
    SANE_Bool pressed = SANE_FALSE;
    return sane_control_option(H(m_handle), n, SANE_ACTION_GET_VALUE, &pressed, nullptr) == SANE_STATUS_GOOD &&
           pressed == SANE_TRUE;
}

} // namespace platform
