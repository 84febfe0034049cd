/*
 * Switches the store between its sweet, luxury and special tabs and turns taps into adverts, box
 * choices or ad-free periods. Each tab's panel method starts from DisableAllPanels and fills its
 * counters from the lists in GameConstants. A tap on a box goes to SelectBox, which asks for an
 * advert while the count is short and selects the box afterwards; SelectSpacialBtn follows the
 * same pattern for gifts. Both box tabs share one selectedBoxIndex, with the sweet boxes numbered
 * first and the luxury ones after them.
 */
#include "game/market/store_manager.h"

#include <string>

#include "game/ads/ads_manager.h"
#include "game/ads/game_analytics.h"
#include "game/factory/game_controller.h"
#include "game/market/ad_free_dates.h"
#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"

using engine::GameObject;
using engine::Handle;

const engine::TypeInfo& StoreManager::StaticType() {
    static const engine::TypeInfo type{
        "StoreManager",
        {engine::Op("SetSweetPanelBtns", &StoreManager::SetSweetPanelBtns),
         engine::Op("SetLuxuaryPanelBtns", &StoreManager::SetLuxuaryPanelBtns),
         engine::Op("SetSpacialPanelBtns", &StoreManager::SetSpacialPanelBtns),
         engine::Op("SelectSweetBtn", &StoreManager::SelectSweetBtn, 0, 5),
         engine::Op("SelectLuxuaryBtn", &StoreManager::SelectLuxuaryBtn, 0, 5),
         engine::Op("SelectSpacialBtn", &StoreManager::SelectSpacialBtn, 0, 1)},
        {engine::Field("selectedItemRender", &StoreManager::selectedItemRender),
         engine::Field("spacialGiftRenders", &StoreManager::spacialGiftRenders),
         engine::Field("sweetBtn", &StoreManager::sweetBtn),
         engine::Field("luxuaryBtn", &StoreManager::luxuaryBtn),
         engine::Field("spacialBtn", &StoreManager::spacialBtn),
         engine::Field("sweetAdBtns", &StoreManager::sweetAdBtns),
         engine::Field("luxuaryAdBtns", &StoreManager::luxuaryAdBtns),
         engine::Field("spacialAdBtns", &StoreManager::spacialAdBtns),
         engine::Field("sweetPanelBtns", &StoreManager::sweetPanelBtns),
         engine::Field("luxuaryPanelBtns", &StoreManager::luxuaryPanelBtns),
         engine::Field("spacialPanelBtns", &StoreManager::spacialPanelBtns)}};
    return type;
}

namespace {

// The entry at `index`, or nullptr when the list does not reach it.
template <typename List>
auto At(List& list, int index) -> decltype(&list[0]) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(index)];
}

GameObject* Entry(const std::vector<Handle<GameObject>>& list, int index) {
    const Handle<GameObject>* h = At(list, index);
    return h ? h->get() : nullptr;
}

// Returns the game state's own list by reference, so a count raised through it is raised in the
// game state.
std::vector<int32_t>& BoxCounts(bool luxury) {
    GameConstants& gc = GameConstants::Instance();
    return luxury ? gc.sLuxuary_rAds : gc.sSweet_rAds;
}

void SetActive(const Handle<GameObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

void SetText(GameObject* holder, const std::string& text) {
    if (!holder) return;
    if (auto* label = holder->GetComponent<engine::Text>()) label->text = text;
}

// The counter of a box item sits in the first child of its advert overlay.
void SetBoxCounter(GameObject* overlay, int32_t count) {
    if (overlay)
        SetText(overlay->GetChild(0),
                std::to_string(count) + "/" + std::to_string(StoreManager::kAdsPerBox));
}

// A special item's counter sits in the first child of its second child.
void SetGiftCounter(GameObject* button, int32_t count, int required) {
    if (!button) return;
    if (GameObject* second = button->GetChild(1))
        SetText(second->GetChild(0), std::to_string(count) + "/" + std::to_string(required));
}

// The item button whose image carries the background is the overlay's parent.
void SetButtonBackground(GameObject* overlay, const StorePicture& picture) {
    if (!overlay || !overlay->Parent()) return;
    if (auto* image = overlay->Parent()->GetComponent<engine::Image>())
        image->sprite = picture.sprite;
}

void SetTabSize(const Handle<engine::RectTransform>& tab, float height) {
    if (tab) tab->SetSizeWithCurrentAnchors(StoreManager::kTabWidth, height);
}

// Gifts are numbered from 0: gift 0 costs 5 adverts and gives 7 days through GiftDays, gift 1
// costs 10 and gives 14.
int GiftRequirement(int index) {
    return 5 * (index + 1);
}
int GiftDays(int index) {
    return 7 * (index + 1);
}

}  // namespace

// Opens the tab that holds the chosen box and ends in the same call a tap makes. With 6 sweet
// pictures, a selectedBoxIndex of 4 opens the sweet tab at item 4, and 7 opens the luxury tab at
// item 7 - 6 = 1.
void StoreManager::OnEnable() {
    const int b = GameConstants::Instance().selectedBoxIndex;
    if (b < SweetCount()) {
        if (auto* picture = At(sweetRenders, b)) ShowPreview(*picture, false);
        SetSweetPanelBtns();
        SelectSweetBtn(b);
    } else {
        if (auto* picture = At(luxuaryRenders, b - SweetCount())) ShowPreview(*picture, false);
        SetLuxuaryPanelBtns();
        SelectLuxuaryBtn(b - SweetCount());
    }
}

void StoreManager::ShowPreview(const StorePicture& picture, bool nativeSize) {
    if (!selectedItemRender) return;
    selectedItemRender->sprite = picture.sprite;
    selectedItemRender->nativeSize = picture.size;
    if (nativeSize) selectedItemRender->SetNativeSize();
}

// Brings the store to a neutral state that each panel method builds on, so a caller has to open
// its own panel and tab afterwards. The large preview is switched back on here because the special
// tab turns it off.
void StoreManager::DisableAllPanels() {
    if (selectedItemRender) selectedItemRender->gameObject()->SetActive(true);
    SetActive(spacialGiftRenders, false);
    SetTabSize(sweetBtn, kClosedTabHeight);
    SetTabSize(luxuaryBtn, kClosedTabHeight);
    SetTabSize(spacialBtn, kClosedTabHeight);
    SetActive(sweetPanelBtns, false);
    SetActive(luxuaryPanelBtns, false);
    SetActive(spacialPanelBtns, false);
}

void StoreManager::SetBoxPanel(const Handle<GameObject>& panel,
                               const Handle<engine::RectTransform>& tab,
                               const std::vector<Handle<GameObject>>& overlays,
                               const std::vector<int32_t>& counts) {
    DisableAllPanels();
    SetActive(panel, true);
    SetTabSize(tab, kOpenTabHeight);
    // The counts decide how many items are handled, and an item without an overlay is passed over.
    // A count of 1 leaves the overlay showing 1/2, and a count of 2 hides it.
    for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
        GameObject* overlay = Entry(overlays, i);
        if (!overlay) continue;
        const int32_t count = counts[static_cast<size_t>(i)];
        overlay->SetActive(count < kAdsPerBox);
        SetBoxCounter(overlay, count);
    }
}

void StoreManager::SetSweetPanelBtns() {
    SetBoxPanel(sweetPanelBtns, sweetBtn, sweetAdBtns, GameConstants::Instance().sSweet_rAds);
}

void StoreManager::SetLuxuaryPanelBtns() {
    SetBoxPanel(luxuaryPanelBtns, luxuaryBtn, luxuaryAdBtns,
                GameConstants::Instance().sLuxuary_rAds);
}

void StoreManager::SelectSweetBtn(int index) {
    SelectBox(false, index);
}
void StoreManager::SelectLuxuaryBtn(int index) {
    SelectBox(true, index);
}

// Handles a tap on a box in either tab; index counts within that tab. From a count of 0, two taps
// each ask for an advert and, once both rewards are in, the third selects the box. An index
// outside the count list does nothing.
void StoreManager::SelectBox(bool luxury, int index) {
    int32_t* count = At(BoxCounts(luxury), index);
    if (!count) return;
    if (*count < kAdsPerBox) {
        RequestBoxAdvert(luxury, index);
        return;
    }
    const int S = SweetCount();
    const int b = GameConstants::Instance().selectedBoxIndex;
    const bool sweetChosen = b < S;
    // Clear the highlight of the box chosen so far.
    const auto& own = luxury ? luxuaryAdBtns : sweetAdBtns;
    const bool chosenOnThisTab = luxury ? !sweetChosen : sweetChosen;
    if (chosenOnThisTab) {
        // The chosen box is on this tab, so its button is the only one to reset. A luxury number
        // is first brought back to its place in the tab, such as 7 - 6 = 1.
        SetButtonBackground(Entry(own, luxury ? b - S : b), normalBtnBg);
    } else {
        // The choice is on the other tab, but this one may still show a highlight from an earlier
        // choice, since selecting touches the buttons of its own tab only. That earlier index is
        // no longer known, so every button is reset.
        for (auto& overlay : own) SetButtonBackground(overlay.get(), normalBtnBg);
    }
    SetButtonBackground(Entry(own, index), selectedBtnBg);

    // Stored before UpdateBox and SaveSoon so that both are called with the new choice in place.
    GameConstants::Instance().selectedBoxIndex = luxury ? index + S : index;
    if (auto* picture = At(luxury ? luxuaryRenders : sweetRenders, index))
        ShowPreview(*picture, true);
    if (GameController::Instance) GameController::Instance->UpdateBox();
    SaveDataProgress::SaveSoon();
}

void StoreManager::RequestBoxAdvert(bool luxury, int index) {
    if (!AdsManager::Instance) return;
    Handle<StoreManager> self(this);
    AdsManager::Instance->ShowRewardedAds([self, luxury, index] {
        // The count is looked up again when the reward arrives; a captured pointer would dangle if
        // the list had been resized meanwhile.
        int32_t* count = At(BoxCounts(luxury), index);
        if (!count) return;
        *count = OneMore(*count);
        // The reward is counted even if the store is gone by now; only the widgets need the
        // component.
        if (!self) return;
        GameObject* overlay = Entry(luxury ? self->luxuaryAdBtns : self->sweetAdBtns, index);
        SetBoxCounter(overlay, *count);
        if (overlay) overlay->SetActive(*count < kAdsPerBox);
    });
}

void StoreManager::SetSpacialPanelBtns() {
    DisableAllPanels();
    // Must follow DisableAllPanels, which switches the preview on: this tab shows the gift
    // pictures in its place.
    if (selectedItemRender) selectedItemRender->gameObject()->SetActive(false);
    SetActive(spacialGiftRenders, true);
    SetActive(spacialPanelBtns, true);
    SetTabSize(spacialBtn, kOpenTabHeight);
    auto& counts = GameConstants::Instance().sSpacial_rAds;
    for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
        const int r = GiftRequirement(i);
        int32_t& count = counts[static_cast<size_t>(i)];
        GameObject* button = Entry(spacialAdBtns, i);
        if (!button) continue;
        // Earning (below r) a tap asks for an advert; earned, a tap takes the
        // gift: either way the button answers.
        if (auto* b = button->GetComponent<engine::Button>()) b->interactable = true;
        SetGiftCounter(button, count, r);
    }
}

// Takes an earned gift or asks for one more advert towards it. For gift 0, five rewards bring the
// count to 5 and the next tap takes the 7 days.
void StoreManager::SelectSpacialBtn(int index) {
    int32_t* count = At(GameConstants::Instance().sSpacial_rAds, index);
    if (!count) return;
    const int r = GiftRequirement(index);
    GameObject* button = Entry(spacialAdBtns, index);
    if (*count >= r) {
        // The button stays off until SetSpacialPanelBtns enables it when the tab is opened again.
        if (button)
            if (auto* b = button->GetComponent<engine::Button>()) b->interactable = false;
        ad_free::GrantUntil(ad_free::DaysFromNow(GiftDays(index)));
        // The gift is used up as it is taken: the count starts again, so
        // opening the tab later never takes back a gift earned but not taken.
        *count = 0;
        game_analytics::SendAdBlockStoreItem(index);
        GameConstants::canShowAds = false;
        if (AdsManager::Instance) AdsManager::Instance->HideBannerAds();
        SaveDataProgress::SaveSoon();
        return;
    }
    if (!AdsManager::Instance) return;
    Handle<StoreManager> self(this);
    AdsManager::Instance->ShowRewardedAds([self, index, r] {
        int32_t* c = At(GameConstants::Instance().sSpacial_rAds, index);
        if (!c) return;
        *c = OneMore(*c);
        if (self) SetGiftCounter(Entry(self->spacialAdBtns, index), *c, r);
    });
}
