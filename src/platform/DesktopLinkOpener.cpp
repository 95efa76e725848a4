/*
 * Hands a link to QDesktopServices after a strict parse, refusing malformed addresses and those
 * without a scheme.
 */
#include "platform/DesktopLinkOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace lumeno::platform {

bool DesktopLinkOpener::open(const QString &url)
{
    const QUrl link(url, QUrl::StrictMode);
    if (!link.isValid() || link.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(link);
}

} // namespace lumeno::platform
