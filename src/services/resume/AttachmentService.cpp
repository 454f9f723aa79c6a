#include "AttachmentService.h"

#include "services/resume/AttachmentError.h"
#include "services/resume/FileReference.h"

namespace pw {

VoidResult AttachmentService::open(const ThreadAttachment& attachment)
{
    if (const auto* file = attachment.file())
        return openFile(*file);
    return openLink(*attachment.link());
}

VoidResult AttachmentService::openFile(const FileAttachment& file)
{
    auto resolved = FileReference::resolve(file.bookmark);
    if (!resolved.ok())
        return resolved.error();
    // Opening whatever now sits at the path could show the user someone else's file.
    if (resolved->stale)
        return AttachmentError::staleBookmark();
    // No access grant is needed around the open: the reference is a plain path and the
    // file's own permissions decide.
    if (!m_opener.openUrl(QUrl::fromLocalFile(resolved->path)))
        return AttachmentError::couldNotOpen();
    return {};
}

VoidResult AttachmentService::openLink(const LinkAttachment& link)
{
    const QString scheme = link.url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return AttachmentError::unsupportedLink();
    // The desktop's answer for web links is not checked: a browser may open it later.
    m_opener.openUrl(link.url);
    return {};
}

} // namespace pw
