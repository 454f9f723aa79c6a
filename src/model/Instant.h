#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <compare>

namespace pw {

// A point in time as seconds since 2001-01-01T00:00:00Z at double precision: the form the
// record files and backups store, kept as is so a value read back re-encodes identically.
class Instant {
public:
    // Seconds between the Unix epoch and 2001-01-01T00:00:00Z.
    static constexpr double referenceOffset = 978307200.0;

    constexpr Instant() = default;
    static constexpr Instant fromReferenceSeconds(double s) { return Instant(s); }
    static constexpr Instant fromUnixSeconds(double s) { return Instant(s - referenceOffset); }
    static Instant fromDateTime(const QDateTime& dt)
    {
        return fromUnixSeconds(static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0);
    }
    static Instant now()
    {
        using namespace std::chrono;
        const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
        return fromUnixSeconds(static_cast<double>(us) / 1e6);
    }

    [[nodiscard]] constexpr double referenceSeconds() const { return m_seconds; }
    [[nodiscard]] constexpr double unixSeconds() const { return m_seconds + referenceOffset; }
    [[nodiscard]] QDateTime toDateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unixSeconds() * 1000.0)), Qt::UTC);
    }

    [[nodiscard]] constexpr Instant addingSeconds(double s) const { return Instant(m_seconds + s); }
    [[nodiscard]] constexpr double secondsSince(Instant other) const { return m_seconds - other.m_seconds; }

    friend constexpr bool operator==(Instant, Instant) = default;
    friend constexpr auto operator<=>(Instant a, Instant b) { return a.m_seconds <=> b.m_seconds; }

private:
    constexpr explicit Instant(double s) : m_seconds(s) {}
    double m_seconds = 0.0;
};

} // namespace pw
