/*
 * Declares the thread record and its parts: the captured window context, file or link attachments
 * held in one variant, an optional reminder, and lifecycle timestamps. Every type compares member
 * by member through defaulted equality, so two threads are equal only when all fields match,
 * including the order of their attachments. ThreadAttachment converts implicitly from either
 * attachment kind, so code can put a FileAttachment or LinkAttachment straight into a thread's
 * list. The free functions turn status, UUIDs and optional strings into the text forms that other
 * code stores.
 */
#pragma once

#include "Instant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <variant>

namespace pw {

// Text trimmed of white space and line breaks at both ends, or nothing when none is left.
std::optional<QString> nonEmpty(const QString& text);
std::optional<QString> nonEmpty(const std::optional<QString>& text);

// Upper-case hyphenated form used in file names, JSON and notification identifiers.
QString uuidText(const QUuid& id);

enum class ThreadStatus { active, completed, archived, deleted };

QString toText(ThreadStatus status);
std::optional<ThreadStatus> threadStatusFromText(const QString& text);

struct CapturedContext {
    std::optional<QString> applicationName;
    std::optional<QString> bundleIdentifier;
    std::optional<std::int32_t> processIdentifier;
    std::optional<QString> windowTitle;

    // A context with all four members absent.
    static CapturedContext empty() { return {}; }
    friend bool operator==(const CapturedContext&, const CapturedContext&) = default;
};

struct FileAttachment {
    QUuid id;
    QString displayName;
    QByteArray bookmark;
    friend bool operator==(const FileAttachment&, const FileAttachment&) = default;
};

struct LinkAttachment {
    QUuid id;
    std::optional<QString> title;
    QUrl url;
    friend bool operator==(const LinkAttachment&, const LinkAttachment&) = default;
};

class ThreadAttachment {
public:
    // Left implicit so that either attachment kind converts wherever a ThreadAttachment is
    // expected.
    ThreadAttachment(FileAttachment file) : m_value(std::move(file)) {}   // NOLINT(google-explicit-constructor)
    ThreadAttachment(LinkAttachment link) : m_value(std::move(link)) {}   // NOLINT(google-explicit-constructor)

    [[nodiscard]] QUuid id() const;
    [[nodiscard]] QString displayName() const;

    // Null when the variant holds the other kind, so exactly one of file() and link() is non-null.
    [[nodiscard]] const FileAttachment* file() const { return std::get_if<FileAttachment>(&m_value); }
    [[nodiscard]] const LinkAttachment* link() const { return std::get_if<LinkAttachment>(&m_value); }

    friend bool operator==(const ThreadAttachment&, const ThreadAttachment&) = default;

private:
    std::variant<FileAttachment, LinkAttachment> m_value;
};

struct ThreadReminder {
    Instant scheduledAt;
    QString notificationIdentifier;
    friend bool operator==(const ThreadReminder&, const ThreadReminder&) = default;
};

struct Thread {
    QUuid id;
    Instant createdAt;
    Instant updatedAt;
    // A default-constructed thread is active, and all of its optional members start absent.
    ThreadStatus status = ThreadStatus::active;
    QString note;
    std::optional<QString> nextAction;
    std::optional<QString> project;
    CapturedContext context;
    QList<ThreadAttachment> attachments;
    std::optional<QUuid> screenshotID;
    std::optional<ThreadReminder> reminder;
    std::optional<Instant> completedAt;
    std::optional<Instant> deletedAt;

    friend bool operator==(const Thread&, const Thread&) = default;
};

} // namespace pw
