/*
 * Registers the event catalogue's two record types, pairing each listed member with the name that
 * content descriptions use for it.
 */
#include "game/profile/burnout_event.h"

#include "engine/core/reflection.h"

// The names are strings separate from the member pointers, so renaming a member alone leaves its
// registered name unchanged.
ENGINE_REGISTER_RECORD(BurnoutEventDetails) {
    record.Name("BurnoutEventDetails")
        .Field<&BurnoutEventDetails::SubName>("SubName")
        .Field<&BurnoutEventDetails::SceneName>("SceneName")
        .Field<&BurnoutEventDetails::QualifierSceneName>("QualifierSceneName")
        .Field<&BurnoutEventDetails::LeaderboardID>("LeaderboardID")
        .Field<&BurnoutEventDetails::LeaderboardIDAndroid>("LeaderboardIDAndroid")
        .Field<&BurnoutEventDetails::ClassEnabled>("ClassEnabled")
        .Field<&BurnoutEventDetails::RewardGold>("RewardGold")
        .Field<&BurnoutEventDetails::RewardSilver>("RewardSilver")
        .Field<&BurnoutEventDetails::RewardBronze>("RewardBronze")
        .Field<&BurnoutEventDetails::StarsToUnlock>("StarsToUnlock")
        .Field<&BurnoutEventDetails::TotalStarsAvailable>("TotalStarsAvailable");
}

// The "Events" field holds a vector of the record described above, so a series nests its events.
// EventPoster is left out, so it keeps its null default unless code sets it.
ENGINE_REGISTER_RECORD(BurnoutEvent) {
    record.Name("BurnoutEvent")
        .Field<&BurnoutEvent::EventName>("EventName")
        .Field<&BurnoutEvent::EventGroup>("EventGroup")
        .Field<&BurnoutEvent::TotalStarsAvailable>("TotalStarsAvailable")
        .Field<&BurnoutEvent::StarsToUnlockFinal>("StarsToUnlockFinal")
        .Field<&BurnoutEvent::Events>("Events");
}
