#pragma once
// Opening a local file or an address in the desktop's own viewer. Tests
// install an opener that records the request, so that nothing is launched.
#include <QUrl>

#include <functional>

namespace platform {

using UrlOpener = std::function<bool(const QUrl &)>;
// Null restores the desktop's opener (QDesktopServices).
void SetUrlOpener(UrlOpener opener);

// true when the desktop took the request.
bool OpenUrl(const QUrl &url);

} // namespace platform
