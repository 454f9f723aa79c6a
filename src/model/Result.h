#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace pw {

// Which family of failures an Error belongs to. Each service has one family; the code
// inside it tells the cases apart, so callers compare (domain, code) and never messages.
enum class ErrorDomain {
    None,
    AppState,
    Encryption,
    KeyProvider,
    Json,
    File,
    Backup,
    Screenshot,
    HotKey,
    Resume,
    Attachment,
    Reminder,
    Context,
    Speech,
    Platform,
};

// A failure as a value: the family, a code within it, and the one message the user sees.
struct Error {
    ErrorDomain domain = ErrorDomain::None;
    int code = 0;
    QString message;

    [[nodiscard]] const QString& errorDescription() const { return message; }
    [[nodiscard]] bool is(ErrorDomain d, int c) const { return domain == d && code == c; }
    friend bool operator==(const Error& a, const Error& b) { return a.domain == b.domain && a.code == b.code; }
};

// Either a value or an Error. Default-constructible (QCoro::waitFor needs it); a default
// Result holds a default value, never an error.
template <typename T>
class [[nodiscard]] Result {
public:
    Result() = default;
    Result(T value) : m_state(std::move(value)) {}            // NOLINT(google-explicit-constructor)
    Result(Error error) : m_state(std::move(error)) {}        // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] T& value() & { return std::get<T>(m_state); }
    [[nodiscard]] const T& value() const& { return std::get<T>(m_state); }
    [[nodiscard]] T&& value() && { return std::get<T>(std::move(m_state)); }
    [[nodiscard]] const Error& error() const { return std::get<Error>(m_state); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    std::variant<T, Error> m_state;
};

struct Unit {
    friend bool operator==(Unit, Unit) { return true; }
};

// Result of an operation that gives nothing back on success.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}   // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const Error& error() const { return m_error; }

private:
    Error m_error;
    bool m_failed = false;
};

using VoidResult = Result<void>;

} // namespace pw
