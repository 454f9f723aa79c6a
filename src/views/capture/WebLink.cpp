#include "WebLink.h"

#include <QUrl>

namespace pw {

std::optional<LinkAttachment> webLinkAttachment(const QString& text)
{
    // Strict parsing keeps surrounding spaces and stray characters from being repaired
    // into an address the user did not type.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    // "http:example.com" has a scheme but nowhere to go.
    const QString host = url.host();
    if (host.isEmpty())
        return std::nullopt;
    return LinkAttachment{QUuid::createUuid(), host, url};
}

QString incompleteLinkMessage()
{
    return QStringLiteral("Enter a complete http or https link.");
}

} // namespace pw
