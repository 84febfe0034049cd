/*
 * Keeps the end of the advert-free period as date text in GameConstants; text that yields no date
 * counts as no stored end.
 */
#include "game/market/ad_free_dates.h"

#include "game/state/game_constants.h"

namespace ad_free {

Date DaysFromNow(int days) {
    using engine::WallClock;
    return WallClock::AddLocalDays(WallClock::ToSeconds(WallClock::Now()), days);
}

std::optional<Date> StoredEnd() {
    return engine::WallClock::ParseDate(GameConstants::Instance().nextDate);
}

void SetStoredEnd(Date end) {
    GameConstants::Instance().nextDate = engine::WallClock::FormatDate(end);
}

void GrantUntil(Date end) {
    const auto stored = StoredEnd();
    // A later end already stored is kept, so a grant can never shorten the period.
    if (!stored || *stored < end) SetStoredEnd(end);
}

std::optional<bool> StoredEndPassed() {
    const auto stored = StoredEnd();
    if (!stored) return std::nullopt;
    return engine::WallClock::IsBefore(*stored, engine::WallClock::Now());
}

}  // namespace ad_free
