#include "game/market/ad_free_dates.h"

#include "game/state/game_constants.h"

namespace ad_free {

engine::WallClock::TimePoint DaysFromNow(int days) {
    // Whole days on the local calendar: the same clock time, whatever the
    // daylight-saving change in between.
    std::tm local = engine::WallClock::ToLocal(engine::WallClock::Now());
    local.tm_mday += days;
    local.tm_isdst = -1;
    return engine::WallClock::FromLocal(local);
}

std::optional<engine::WallClock::TimePoint> StoredEnd() {
    return engine::WallClock::Parse(GameConstants::Instance().nextDate);
}

void SetStoredEnd(engine::WallClock::TimePoint end) {
    GameConstants::Instance().nextDate = engine::WallClock::Format(end);
}

}  // namespace ad_free
