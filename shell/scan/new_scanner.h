#pragma once
// The program's scanner: the chosen device, a line-art scan at a chosen
// resolution, and each page that arrives turned into a "Temp*.bmp" work file
// handed to the form view with UM_SCANNEDIMAGE (wParam the resolution,
// lParam the file name as a NUL-terminated char string valid during the
// send); with no view the file is deleted at once.
#include "platform/message_target.h"
#include "platform/scanner/scanner.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CNewScanner {
public:
    CNewScanner();
    ~CNewScanner();

    // Starts the scanner side (SANE); false when it is not available.
    bool Startup();
    // The folder pages are written to (the program's "Work" folder).
    void SetWorkFolder(const std::string &folder);

    // The devices for the source dialog, and the one chosen (remembered by
    // the caller's settings).
    std::vector<platform::ScanDevice> Devices() const;
    bool SelectSource(const std::string &device);
    const std::string &Source() const { return m_strSource; }

    // A scan at dpi; the page goes to `view` (or is deleted without one).
    // progress gets 0..100; finished gets the outcome once, after the page
    // was handed on. false when no scan could start.
    bool Scan(platform::MessageTarget *view, int dpi, std::function<void(int)> progress = {},
              std::function<void(platform::ScanStatus)> finished = {}, platform::ScanSettings area = {});
    void Cancel();
    bool IsScanning() const;

    // The scanner's own button, where the device has one.
    bool HasScanButton() const;
    bool ScanButtonPressed() const;

    // The steps on a received page (the scanner's block is not changed and
    // stays the caller's). Returns 1 when a saved page was handed to the
    // view; one that could not be saved goes to it with an empty name.
    int OnScanPage(HGLOBAL hDib, platform::MessageTarget *view);

    // The load rotation (EnvSettings::nLoadRotation) used for pages; read
    // from the application when it exists.
    int LoadRotation() const;

    char m_szWorkDir[260] = {};

private:
    std::unique_ptr<platform::Scanner> m_scanner;
    std::string m_strSource;
};
