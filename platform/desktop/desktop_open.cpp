/*
 * Hands a URL to the installed opener, or to QDesktopServices when none is set, and returns the
 * answer it gets.
 */
#include "platform/desktop/desktop_open.h"

#include <QDesktopServices>

namespace platform {
namespace {
UrlOpener &Opener() {
    static UrlOpener opener;
    return opener;
}
} // namespace

void SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

bool OpenUrl(const QUrl &url) {
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace platform
