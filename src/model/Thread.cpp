/*
 * Helpers for thread data: trimming text to an optional, the UUID text form, status names and
 * their reverse lookup. The attachment accessors read whichever of file or link the variant holds.
 */
#include "Thread.h"

namespace pw {

std::optional<QString> nonEmpty(const QString& text)
{
    // Whitespace-only text counts as absent, so "  " gives nullopt and " a " gives "a".
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    return text ? nonEmpty(*text) : std::nullopt;
}

QString uuidText(const QUuid& id)
{
    // Upper-case and without braces, the form the stored JSON uses and uuidFromText accepts.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString toText(ThreadStatus status)
{
    switch (status) {
    case ThreadStatus::active: return QStringLiteral("active");
    case ThreadStatus::completed: return QStringLiteral("completed");
    case ThreadStatus::archived: return QStringLiteral("archived");
    case ThreadStatus::deleted: return QStringLiteral("deleted");
    }
    return {};
}

std::optional<ThreadStatus> threadStatusFromText(const QString& text)
{
    // Exact, case-sensitive name match. An unknown name gives nullopt.
    for (auto s : {ThreadStatus::active, ThreadStatus::completed, ThreadStatus::archived, ThreadStatus::deleted}) {
        if (toText(s) == text)
            return s;
    }
    return std::nullopt;
}

QUuid ThreadAttachment::id() const
{
    return std::visit([](const auto& a) { return a.id; }, m_value);
}

QString ThreadAttachment::displayName() const
{
    if (const auto* f = file())
        return f->displayName;
    // Without a file, the attachment is read as a link. A blank or missing title falls back to the
    // fully encoded URL.
    const auto* l = link();
    if (auto title = nonEmpty(l->title))
        return *title;
    return l->url.toString(QUrl::FullyEncoded);
}

} // namespace pw
