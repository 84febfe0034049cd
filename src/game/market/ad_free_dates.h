#pragma once
// The end of an ad-free period, in the text form the game-state record keeps.
#include <optional>
#include <string>

#include "platform/engine/wall_clock.h"

namespace ad_free {

// The local date and time `days` whole days from now.
engine::WallClock::TimePoint DaysFromNow(int days);
// `GameConstants.nextDate` read back; nullopt when it is not a readable date.
std::optional<engine::WallClock::TimePoint> StoredEnd();
void SetStoredEnd(engine::WallClock::TimePoint end);

}  // namespace ad_free
