#pragma once
// The gameplay analytics catalogue: one function per reported moment. Each
// sends its event-analytics event under its gate, then its design event.
// The level number is GameConstants' selectedLevel + 1 at the moment of sending.
namespace game_analytics {

// Total cash passed 1/k of the level price (k = 4, 3, 2, 1). Gate: active.
void SendCashMilestone(int k);
// Total cash above the level price once every milestone is reported. Gate: active.
void SendCashAboveLevelPrice();
// Gate: loaded (SplashManager's firebaseLoaded).
void SendMachineAddedWithCash();
void SendMachineAddedByReward();
void SendMachineMergedWithCash();
void SendMachineMergedByReward();
void SendInvestmentWithCash();
void SendInvestmentByReward();
// After the selected level has been advanced to the level just bought.
void SendLevelCompleted();
void SendSpeedUpByReward();
void SendPriceUpByReward();
void SendAutoTapByReward();
// Special store item `itemIndex` (0, 1) switched adverts off for 7 × (index + 1) days. Gate:
// active.
void SendAdBlockStoreItem(int itemIndex);
// The ad-free offer completed. Gate: active.
void SendAdFreeOfferCompleted();

}  // namespace game_analytics
