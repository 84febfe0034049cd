#pragma once
// The end of an ad-free period, in the text form the game-state record keeps.
#include <optional>
#include <string>

#include "platform/engine/wall_clock.h"

namespace ad_free {

using Date = engine::WallClock::Seconds;

// The local date and time `days` whole days from now.
Date DaysFromNow(int days);
// `GameConstants.nextDate` read back; nullopt when it is not a readable date.
std::optional<Date> StoredEnd();
void SetStoredEnd(Date end);
// An ad-free period granted up to `end`: a later end already stored stays (a
// shorter grant never cuts a longer period short); an unreadable one is replaced.
void GrantUntil(Date end);
// Adverts are due again: the stored end lies strictly before now. nullopt when
// the stored text is not a readable date.
std::optional<bool> StoredEndPassed();

}  // namespace ad_free
