/*
 * Checks the CreatureState helpers without a store: text conversion for every state, the settled
 * mood for a count of active threads, and the mood after an inactivity poll.
 */
#include "model/CreatureState.h"

#include <gtest/gtest.h>

using namespace pw;
using namespace Qt::Literals::StringLiterals;

TEST(CreatureState, TextValuesRoundTripAndAreExact)
{
    // There are ten states, each round-trips through text, parsing is case-sensitive, and empty
    // text is rejected.
    ASSERT_EQ(allCreatureStates().size(), 10);
    for (auto state : allCreatureStates())
        EXPECT_EQ(creatureStateFromText(toText(state)), state);
    EXPECT_EQ(toText(CreatureState::celebrating), u"celebrating"_s);
    EXPECT_EQ(creatureStateFromText(u"Idle"_s), std::nullopt);
    EXPECT_EQ(creatureStateFromText(u""_s), std::nullopt);
}

TEST(CreatureState, SettledMoodFollowsTheNumberOfOpenThreads)
{
    // Zero gives idle, one to four backpack, and five or more full; the cases at 1, 4 and 5 sit on
    // each boundary.
    const std::pair<qsizetype, CreatureState> cases[] = {
        {0, CreatureState::idle}, {1, CreatureState::backpack}, {4, CreatureState::backpack},
        {5, CreatureState::full}, {12, CreatureState::full},
    };
    for (const auto& [count, mood] : cases)
        EXPECT_EQ(moodForActiveCount(count), mood) << count;
}

TEST(CreatureState, InactivityPoll)
{
    struct Case { CreatureState current; double seconds; qsizetype active; CreatureState expected; };
    // 600 seconds or more sends any mood to sleeping, even confused; a short poll wakes only a
    // sleeping creature, to the settled mood for its count, and leaves confused as it is.
    const Case cases[] = {
        {CreatureState::returning, 599.9, 3, CreatureState::returning},
        {CreatureState::returning, 600.0, 3, CreatureState::sleeping},
        {CreatureState::confused, 7200.0, 0, CreatureState::sleeping},
        {CreatureState::sleeping, 601.0, 0, CreatureState::sleeping},
        {CreatureState::sleeping, 3.0, 0, CreatureState::idle},
        {CreatureState::sleeping, 3.0, 6, CreatureState::full},
        {CreatureState::confused, 3.0, 6, CreatureState::confused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moodAfterInactivity(c.current, c.seconds, c.active), c.expected)
            << toText(c.current).toStdString() << " " << c.seconds;
}
