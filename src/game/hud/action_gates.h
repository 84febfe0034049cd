#pragma once
// One gate per player action: may the player do it now, and at what price.
// The HUD's button states, its handlers and the balance simulator's player all
// ask these functions, so what a button shows, what a tap does and what the
// simulator counts on cannot disagree.
#include <cstdint>

#include "game/state/game_constants.h"

class GameController;

namespace hud {

struct Offer {
    // The control shows: there is something a tap could grant (a free slot,
    // three machines of a type that merges, a next level).
    bool shown = false;
    // A tap now would grant it (false while a merge is still animating).
    bool grants = false;
    // The cash a tap takes now (0: free).
    int32_t price = 0;
    // The cash does not cover the price: the control's overlay shows and a
    // tap on it asks for a rewarded advert, where the action has one.
    bool cashShort = false;
    // Never bought (the boosts): a tap asks for a rewarded advert whenever
    // the action would be granted, and pays nothing.
    bool advertOnly = false;

    // What a tap on the control does now.
    bool AsksForAdvert() const { return advertOnly ? grants : shown && cashShort; }
    bool PaysCash() const { return !advertOnly && shown && grants && !cashShort; }
};

// `factory` is the level's factory controller (null outside a level: the
// record's slot and type counts stand in).
Offer AddMachineOffer(const GameConstants& record, const GameController* factory);
Offer MergeOffer(const GameConstants& record, const GameController* factory);
Offer InvestmentOffer(const GameConstants& record);
// Moving on to a level already bought is free; buying the next one costs its
// price. No advert buys a level.
Offer NextLevelOffer(const GameConstants& record);
// The box's cash is credited at a tap; a sale costs nothing.
Offer SellOffer(const GameConstants& record);

// The three timed boosts, each bought with a rewarded advert only. The button
// shows once the boost's unlock flag is set; a tap asks for the advert unless
// the boost already runs (`running`), except that price boosts may overlap.
enum class Boost { Speed, Price, AutoTap };
Offer BoostOffer(const GameConstants& record, Boost boost, bool running);

// The machine types of the level (the factory's templates, else the record's table).
int MachineTypes(const GameController* factory);

}  // namespace hud
