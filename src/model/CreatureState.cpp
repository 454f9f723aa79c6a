/*
 * Maps the creature's moods to their stored text and their accessibility label, and reads the text
 * back into a mood. It also picks a mood from the open-thread count and the user's idle time.
 * creatureStateFromText searches allCreatureStates through toText, so the list, the switches and
 * the enum must stay in step.
 */
#include "CreatureState.h"

namespace pw {

const QList<CreatureState>& allCreatureStates()
{
    // Function-local static, built once on first call, in enum order. A mood left out of this list
    // can never be read back by creatureStateFromText.
    static const QList<CreatureState> all{
        CreatureState::idle,     CreatureState::listening, CreatureState::carrying, CreatureState::backpack,
        CreatureState::full,     CreatureState::returning, CreatureState::quiet,    CreatureState::sleeping,
        CreatureState::celebrating, CreatureState::confused,
    };
    return all;
}

QString toText(CreatureState state)
{
    switch (state) {
    case CreatureState::idle: return QStringLiteral("idle");
    case CreatureState::listening: return QStringLiteral("listening");
    case CreatureState::carrying: return QStringLiteral("carrying");
    case CreatureState::backpack: return QStringLiteral("backpack");
    case CreatureState::full: return QStringLiteral("full");
    case CreatureState::returning: return QStringLiteral("returning");
    case CreatureState::quiet: return QStringLiteral("quiet");
    case CreatureState::sleeping: return QStringLiteral("sleeping");
    case CreatureState::celebrating: return QStringLiteral("celebrating");
    case CreatureState::confused: return QStringLiteral("confused");
    }
    // Reached only for a value outside the enum, such as one cast from an int, and gives an empty
    // string.
    return {};
}

std::optional<CreatureState> creatureStateFromText(const QString& text)
{
    // Exact, case-sensitive match, so "Idle" gives nullopt.
    for (auto state : allCreatureStates()) {
        if (toText(state) == text)
            return state;
    }
    return std::nullopt;
}

QString accessibilityDescription(CreatureState state)
{
    switch (state) {
    case CreatureState::idle: return QStringLiteral("Pocketwisp is ready");
    case CreatureState::listening: return QStringLiteral("Pocketwisp is listening");
    case CreatureState::carrying: return QStringLiteral("Pocketwisp saved a thread");
    case CreatureState::backpack: return QStringLiteral("Pocketwisp is carrying unfinished threads");
    case CreatureState::full: return QStringLiteral("Pocketwisp\u2019s backpack is full");
    case CreatureState::returning: return QStringLiteral("Pocketwisp is returning a thread");
    case CreatureState::quiet: return QStringLiteral("Pocketwisp is in quiet mode");
    case CreatureState::sleeping: return QStringLiteral("Pocketwisp is sleeping");
    case CreatureState::celebrating: return QStringLiteral("Pocketwisp is celebrating a completed thread");
    case CreatureState::confused: return QStringLiteral("Pocketwisp needs attention");
    }
    return {};
}

CreatureState moodForActiveCount(qsizetype activeThreads)
{
    // Zero or a negative count settles on idle. One to four open threads give backpack, and five
    // or more give full, so 4 gives backpack and 5 gives full.
    if (activeThreads <= 0)
        return CreatureState::idle;
    return activeThreads < 5 ? CreatureState::backpack : CreatureState::full;
}

CreatureState moodAfterInactivity(CreatureState current, double idleSeconds, qsizetype activeThreads)
{
    // Sleep overrides every mood once idle time reaches the threshold, including exactly 600.0
    // seconds.
    if (idleSeconds >= sleepAfterSeconds)
        return CreatureState::sleeping;
    // Only a sleeping creature is re-settled when the user is back. Any other mood under the
    // threshold, such as celebrating, is kept unchanged.
    if (current == CreatureState::sleeping)
        return moodForActiveCount(activeThreads);
    return current;
}

} // namespace pw
