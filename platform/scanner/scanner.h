#pragma once
// The scanner link over SANE, so that the program and its tests do not
// depend on a particular device: the list of devices, a line-art scan at a
// chosen resolution read in a worker thread with progress and Cancel, and
// the scanner's own button where the backend exposes one.
//
// A finished page is handed back on the thread that owns the Scanner (the
// user-interface thread) as a packed 1-bit bitmap in a global block: a
// 40-byte info header, two palette entries (0 black, 1 white, as scanners
// hand line art to the program) and the rows bottom-up, each
// (width + 31) / 32 x 4 bytes, padding bits 0. The receiver owns the block.
#include "platform/global_memory.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {

struct ScanDevice {
    std::string name; // what Open takes
    std::string vendor;
    std::string model;
    std::string type;
};

struct ScanSettings {
    int dpi = 300;
    // The scan area from the top left corner in millimetres; 0: the whole area.
    double widthMm = 0;
    double heightMm = 0;
};

enum class ScanStatus { Done, Cancelled, Failed };

struct ScanOutcome {
    ScanStatus status = ScanStatus::Failed;
    HGLOBAL hDib = nullptr; // Done only: the page, the receiver's
    std::string error;      // Failed: SANE's text
};

class Scanner : public QObject {
public:
    Scanner();
    ~Scanner() override; // cancels a running scan and waits for it

    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    // SANE could be started (sane_init).
    bool IsAvailable() const { return m_bInit; }
    std::vector<ScanDevice> Devices() const;

    bool Open(const std::string &device);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }

    // Starts a line-art scan; progress (0..100) and done arrive later on
    // this object's thread. false (nothing called back) when no device is
    // open, a scan runs already or the options or the start are refused.
    bool Start(const ScanSettings &settings, std::function<void(int)> progress,
               std::function<void(ScanOutcome)> done);
    // Stops a running scan; its done reports Cancelled.
    void Cancel();
    bool IsScanning() const { return m_bScanning; }

    // The scanner's own scan button: true when the backend exposes one.
    bool HasButton() const;
    // Reads the button; false when there is none or it is not pressed.
    bool ButtonPressed() const;

    // SANE's last error text of Open or Start.
    const std::string &LastError() const { return m_strError; }

private:
    int FindOption(const char *name) const;
    bool SetMode();
    bool SetFixedOrInt(const char *name, double value);
    int ReadResolution() const;
    int ButtonOption() const;
    void Run(std::function<void(int)> progress, std::function<void(ScanOutcome)> done);
    void Join();

    bool m_bInit = false;
    void *m_handle = nullptr; // SANE_Handle
    std::thread m_worker;
    std::atomic<bool> m_bScanning{false};
    std::atomic<bool> m_bCancel{false};
    // Set by Cancel until the outcome is delivered: a page that was read in
    // full before the worker saw the request is still dropped.
    bool m_bCancelRequested = false;
    std::string m_strError;
    int m_nScanDpi = 0; // as the device reports it for the running scan
};

// The packed bitmap of a line-art page given as SANE delivers it: rows top
// first, bytesPerLine each, 1 = black. Null when the sizes do not fit.
HGLOBAL MakeLineArtDib(const uint8_t *rows, int width, int height, int bytesPerLine, int dpi);

} // namespace platform
