/*
 * Hands a URL to QDesktopServices and returns whether it opened.
 */
#include "DesktopUrlOpener.h"

#include <QDesktopServices>

namespace pw::apps {

bool DesktopUrlOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace pw::apps
