/*
 * Builds an Offer for each player action from the record and, for machines and merging, the
 * level's factory controller. The record is only read here; paying is left to the caller. Cash
 * actions go through Priced, while the boosts fill their Offer directly because they have no
 * price.
 */
#include "game/hud/action_gates.h"

#include "game/factory/game_controller.h"

namespace hud {
namespace {

Offer Priced(bool shown, bool grants, int32_t price, int32_t cash) {
    Offer o;
    o.shown = shown;
    o.grants = grants;
    o.price = price;
    // Cash equal to the price is enough.
    o.cashShort = cash < price;
    return o;
}

}  // namespace

int MachineTypes(const GameController* factory) {
    return factory ? static_cast<int>(factory->machinesPrefab.size()) : LevelsData::kMachineTypes;
}

Offer AddMachineOffer(const GameConstants& record, const GameController* factory) {
    const int32_t slots = factory ? factory->totalMachines : LevelsData::kMachineSlots;
    const bool free = record.GetMachineCount() < slots;
    // Without a controller the offer can still show but grants nothing, so PaysCash stays false.
    return Priced(free, free && factory, record.GetAddMachineCash(), record.totalCash);
}

Offer MergeOffer(const GameConstants& record, const GameController* factory) {
    // The last type never merges.
    const bool threeAlike = record.CanMergeMachines(MachineTypes(factory) - 1);
    const bool idle = factory && factory->canMergeMachines;
    return Priced(threeAlike, threeAlike && idle, record.GetMergeMachinePrice(), record.totalCash);
}

Offer InvestmentOffer(const GameConstants& record) {
    return Priced(true, true, record.GetInvestmentCash(), record.totalCash);
}

Offer NextLevelOffer(const GameConstants& record) {
    const size_t next = static_cast<size_t>(record.selectedLevel) + 1;
    // The sign test is needed: a selectedLevel of -1 would wrap to next = 0 and pass the size
    // test. With three levels, selectedLevel 2 gives next = 3, so there is none.
    const bool hasNext = record.selectedLevel >= 0 && next < record.levelData.size();
    const bool bought = record.selectedLevel < record.unlockedLevel;
    // The price is looked up only when there is a next level still to buy.
    return Priced(hasNext, hasNext, bought || !hasNext ? 0 : record.GetNextLevelPrice(),
                  record.totalCash);
}

Offer SellOffer(const GameConstants& record) {
    const bool something = record.sellCashAmount > 0;
    return Priced(true, something, 0, record.totalCash);
}

Offer BoostOffer(const GameConstants& record, Boost boost, bool running) {
    Offer o;
    o.advertOnly = true;
    switch (boost) {
        case Boost::Speed:
            o.shown = record.doubleSpeedBtn;
            o.grants = !running;
            break;
        case Boost::Price:
            o.shown = record.doublePriceBtn;
            o.grants = true;  // a running price boost does not block another
            break;
        case Boost::AutoTap:
            o.shown = record.autoTapBtn;
            o.grants = !running;
            break;
    }
    return o;
}

}  // namespace hud
