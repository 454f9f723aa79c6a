#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pw {

// The creature's moods, in display order.
enum class CreatureState {
    idle,
    listening,
    carrying,
    backpack,
    full,
    returning,
    quiet,
    sleeping,
    celebrating,
    confused,
};

const QList<CreatureState>& allCreatureStates();
QString toText(CreatureState state);
std::optional<CreatureState> creatureStateFromText(const QString& text);
// What the creature's label says for each mood.
QString accessibilityDescription(CreatureState state);

// The settled mood for a number of open threads.
CreatureState moodForActiveCount(qsizetype activeThreads);

// Ten minutes without input puts the creature to sleep.
inline constexpr double sleepAfterSeconds = 600.0;

// The mood after an inactivity poll: asleep when the user has been away long enough,
// woken into the settled mood once they are back, otherwise unchanged.
CreatureState moodAfterInactivity(CreatureState current, double idleSeconds, qsizetype activeThreads);

} // namespace pw
