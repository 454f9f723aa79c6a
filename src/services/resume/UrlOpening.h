#pragma once

#include <QUrl>

namespace pw {

// Hands a file or web address to the desktop's default application for it.
class UrlOpening {
public:
    virtual ~UrlOpening() = default;
    // False when the desktop reports that it could not open the address.
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace pw
