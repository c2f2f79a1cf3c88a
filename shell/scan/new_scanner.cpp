/*
 * Drives one platform scanner, created on first need, and turns each page it delivers into a work
 * file that is announced to the form view. Startup or SelectSource creates the scanner,
 * SelectSource opens a device, and Scan refuses to start until a device is open. When a scan ends,
 * its callback passes the page to OnScanPage, frees the page block and then reports the outcome.
 * While no scanner exists, the queries answer empty or false.
 */
#include "shell/scan/new_scanner.h"

#include "platform/messages.h"
#include "platform/temp_files.h"
#include "shell/scan/scan_page.h"
#include "shell/app/vorlan_app.h"

#include <QPointer>

#include <cstring>

CNewScanner::CNewScanner() = default;
CNewScanner::~CNewScanner() = default;

bool CNewScanner::Startup() {
    if (!m_scanner)
        m_scanner = std::make_unique<platform::Scanner>();
    return m_scanner->IsAvailable();
}

void CNewScanner::SetWorkFolder(const std::string &folder) {
    // A folder longer than 259 bytes is cut, which leaves room for the terminating NUL.
    const size_t n = std::min(folder.size(), sizeof m_szWorkDir - 1);
    std::memcpy(m_szWorkDir, folder.data(), n);
    m_szWorkDir[n] = '\0';
}

std::vector<platform::ScanDevice> CNewScanner::Devices() const {
    return m_scanner ? m_scanner->Devices() : std::vector<platform::ScanDevice>{};
}

bool CNewScanner::SelectSource(const std::string &device) {
    if (!m_scanner && !Startup())
        return false;
    if (!m_scanner->Open(device))
        return false;
    // The name is stored after a successful open, so a refused device leaves the earlier choice in
    // Source().
    m_strSource = device;
    return true;
}

bool CNewScanner::Scan(platform::MessageTarget *view, int dpi, std::function<void(int)> progress,
                       std::function<void(platform::ScanStatus)> finished, platform::ScanSettings area) {
    if (!m_scanner || !m_scanner->IsOpen())
        return false;
    // The dpi argument replaces whatever resolution the passed settings carry.
    area.dpi = dpi;
    // The view may be gone when the page arrives: it is held weakly when it
    // is a widget.
    QPointer<QObject> guard = dynamic_cast<QObject *>(view);
    // A null guard at delivery could mean a destroyed view or one that never was a QObject. This
    // flag tells them apart, so the raw pointer is dropped in the first case and still used in the
    // second.
    const bool guarded = guard != nullptr;
    return m_scanner->Start(area, std::move(progress),
                            [this, view, guard, guarded, finished](platform::ScanOutcome outcome) {
                                if (outcome.hDib) {
                                    platform::MessageTarget *target = guarded && !guard ? nullptr : view;
                                    OnScanPage(outcome.hDib, target);
                                    // OnScanPage leaves the block with its caller, so it is freed
                                    // here even when the view has gone.
                                    GlobalFree(outcome.hDib);
                                }
                                if (finished)
                                    finished(outcome.status);
                            });
}

void CNewScanner::Cancel() {
    if (m_scanner)
        m_scanner->Cancel();
}

bool CNewScanner::IsScanning() const { return m_scanner && m_scanner->IsScanning(); }

bool CNewScanner::HasScanButton() const { return m_scanner && m_scanner->HasButton(); }

bool CNewScanner::ScanButtonPressed() const { return m_scanner && m_scanner->ButtonPressed(); }

int CNewScanner::LoadRotation() const {
    const CVorlanApp *app = AfxGetApp();
    return app ? int(app->m_env.nLoadRotation) : 0;
}

int CNewScanner::OnScanPage(HGLOBAL hDib, platform::MessageTarget *view) {
    std::string folder = m_szWorkDir;
    // Without a folder from SetWorkFolder, the application's work folder is used.
    if (folder.empty())
        if (const CVorlanApp *app = AfxGetApp())
            folder = app->WorkFolderPath();
    const ScannedPageFile page = SaveScannedPage(hDib, LoadRotation(), folder);
    if (!view) {
        if (!page.path.empty())
            platform::RemoveFile(page.path);
        return 0;
    }
    // A page that could not be saved still goes to the view, without a
    // name: the view says that the page's file could not be made and keeps
    // the form it shows.
    platform::SendMessage(view, UM_SCANNEDIMAGE, WPARAM(page.dpi), platform::ToLParam(page.path.c_str()));
    return page.path.empty() ? 0 : 1;
}
