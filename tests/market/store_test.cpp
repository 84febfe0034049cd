/*
 * Runs a StoreManager against a hand-built screen, a factory whose packing box it replaces, and
 * scripted adverts. The tests call the tab and item methods in place of taps, then read labels,
 * highlights, sprites and the counts in GameConstants. With an advert manager, a tap on a locked
 * item asks for an advert and its reward adds one to the count; a tap on a full one chooses the
 * box or takes the gift. Build has to come before Open, and a test that watches adverts also adds
 * the manager and lets frames pass until one is loaded.
 */
#include <gtest/gtest.h>

#include "game/factory/game_controller.h"
#include "game/market/store_manager.h"
#include "rewarded_fixture.h"

using engine::GameObject;

namespace {

// The store screen as the level lays it out: three tabs, a panel each, item
// buttons with their advert overlays and counters; and a factory with a
// packing box per box number.
struct StoreTest : RewardedFixture {
    StoreManager* store = nullptr;
    GameController* factory = nullptr;
    GameObject* screen = nullptr;

    void SetUp() override {
        // The base goes first: it installs the services and loads the scene that the factory is
        // then created in.
        RewardedFixture::SetUp();
        GameObject* level = e.CreateObject("Factory");
        factory = level->AddComponent<GameController>();
        factory->SetEnabled(false);  // only its packing box is wanted here
        // Twelve prefabs match the six sweet and six luxury boxes that Build lays out: 0 to 5 are
        // sweet, 6 to 11 luxury. An entry is a name and a function that fills in a fresh object.
        for (int i = 0; i < 12; ++i)
            factory->boxPrefab.push_back(
                {"Box " + std::to_string(i), [](GameObject& box) { box.CreateChild("Catch"); }});
        // Carries a name no prefab has, so reading "Box 0" later proves that this box was
        // replaced.
        GameObject* box = level->CreateChild("Box start");
        box->CreateChild("Catch");
        factory->Box = box;
    }

    // Returns the overlay, not the button, because the store's lists hold overlays. The button is
    // reached as the overlay's parent, and the counter is the overlay's first child; Background
    // and Counter rely on that layout.
    GameObject* BoxItem(GameObject* panel, const std::string& name) {
        GameObject* button = panel->CreateChild(name);
        button->AddComponent<engine::Image>();
        button->AddComponent<engine::Button>();
        GameObject* overlay = button->CreateChild("Ad");
        overlay->CreateChild("Count")->AddComponent<engine::Text>();
        return overlay;
    }
    void Build() {
        engine::Engine::BuildScope scope(e);
        screen = e.CreateObject("Store");
        // Inactive from the start, so that the store's opening code runs at Open, after a test has
        // set up its counts, and not while the screen is being built.
        screen->SetActive(false);
        store = screen->AddComponent<StoreManager>();
        store->selectedItemRender = screen->CreateChild("Preview")->AddComponent<engine::Image>();
        store->spacialGiftRenders = screen->CreateChild("GiftPicture");
        store->selectedBtnBg = {"selected", {200, 200}};
        store->normalBtnBg = {"normal", {200, 200}};
        store->sweetBtn = screen->CreateChild("SweetTab")->AddComponent<engine::RectTransform>();
        store->luxuaryBtn = screen->CreateChild("LuxuryTab")->AddComponent<engine::RectTransform>();
        store->spacialBtn =
            screen->CreateChild("SpecialTab")->AddComponent<engine::RectTransform>();
        store->sweetPanelBtns = screen->CreateChild("SweetPanel");
        store->luxuaryPanelBtns = screen->CreateChild("LuxuryPanel");
        store->spacialPanelBtns = screen->CreateChild("SpecialPanel");
        for (int i = 0; i < 6; ++i) {
            // Each sprite gets a width of its own, so a size read from the preview also tells
            // which picture it was made for: 401 by 400 can only be luxury picture 1.
            store->sweetRenders.push_back(
                {"sweet" + std::to_string(i), {300.0f + static_cast<float>(i), 300}});
            store->luxuaryRenders.push_back(
                {"luxury" + std::to_string(i), {400.0f + static_cast<float>(i), 400}});
            store->sweetAdBtns.push_back(
                BoxItem(store->sweetPanelBtns.get(), "Sweet " + std::to_string(i)));
            store->luxuaryAdBtns.push_back(
                BoxItem(store->luxuaryPanelBtns.get(), "Luxury " + std::to_string(i)));
        }
        for (int i = 0; i < 2; ++i) {
            GameObject* gift = store->spacialPanelBtns->CreateChild("Gift " + std::to_string(i));
            gift->AddComponent<engine::Button>();
            // The icon has to stay the first child and the counter the second, since GiftCounter
            // finds the text by position: child 1, then its child 0.
            gift->CreateChild("Icon");
            gift->CreateChild("Counter")->CreateChild("Text")->AddComponent<engine::Text>();
            store->spacialAdBtns.push_back(gift);
        }
    }
    void Open() { screen->SetActive(true); }
    // Goes through a full close and open, so what shows afterwards comes from the stored state and
    // not from the last tap.
    void Reopen() {
        screen->SetActive(false);
        screen->SetActive(true);
    }

    static std::string Counter(const engine::Handle<GameObject>& overlay) {
        return overlay->GetChild(0)->GetComponent<engine::Text>()->text;
    }
    std::string GiftCounter(int i) const {
        return store->spacialAdBtns[static_cast<size_t>(i)]
            ->GetChild(1)
            ->GetChild(0)
            ->GetComponent<engine::Text>()
            ->text;
    }
    bool GiftInteractable(int i) const {
        return store->spacialAdBtns[static_cast<size_t>(i)]
            ->GetComponent<engine::Button>()
            ->interactable;
    }
    // The highlight is on the button, one level above the overlay, and so can be read while the
    // overlay itself is hidden.
    static std::string Background(const engine::Handle<GameObject>& overlay) {
        return overlay->Parent()->GetComponent<engine::Image>()->sprite;
    }
    std::string PackingBox() const { return factory->Box->name; }
    float TabHeight(const engine::Handle<engine::RectTransform>& tab) const {
        return tab->sizeDelta.y;
    }
};

}  // namespace

TEST_F(StoreTest, ANewGameOpensOnTheFirstSweetBoxChosen) {
    Build();
    Open();
    EXPECT_EQ(GameConstants::Instance().selectedBoxIndex, 0);
    EXPECT_EQ(PackingBox(), "Box 0");  // opening re-applies the chosen box
    EXPECT_TRUE(store->sweetPanelBtns->ActiveSelf());
    EXPECT_FALSE(store->luxuaryPanelBtns->ActiveSelf());
    // The tab in front is 280 high and the other two 220; the width of 490 is the same for both
    // states.
    EXPECT_EQ(store->sweetBtn->sizeDelta, glm::vec2(490, 280));
    EXPECT_EQ(store->luxuaryBtn->sizeDelta, glm::vec2(490, 220));
    EXPECT_FLOAT_EQ(TabHeight(store->spacialBtn), 220.0f);
    EXPECT_EQ(store->selectedItemRender->sprite, "sweet0");
    EXPECT_EQ(Background(store->sweetAdBtns[0]), "selected");
    EXPECT_FALSE(store->sweetAdBtns[0]->ActiveSelf());
    // The first box needs no adverts: a new game already counts it as fully paid, so its overlay
    // is hidden while the other five still show theirs.
    EXPECT_EQ(Counter(store->sweetAdBtns[0]), "2/2");
    for (int i = 1; i < 6; ++i) {
        EXPECT_TRUE(store->sweetAdBtns[static_cast<size_t>(i)]->ActiveSelf());
        EXPECT_EQ(Counter(store->sweetAdBtns[static_cast<size_t>(i)]), "0/2");
    }
    store->SetLuxuaryPanelBtns();
    EXPECT_FALSE(store->sweetPanelBtns->ActiveSelf());
    EXPECT_FLOAT_EQ(TabHeight(store->luxuaryBtn), 280.0f);
    EXPECT_FLOAT_EQ(TabHeight(store->sweetBtn), 220.0f);
    for (auto& overlay : store->luxuaryAdBtns) {
        EXPECT_TRUE(overlay->ActiveSelf());
        EXPECT_EQ(Counter(overlay), "0/2");
    }
    store->SetSpacialPanelBtns();
    // The gift tab swaps the box preview for the gift picture, and going back to a box tab swaps
    // them again, as the end of this test checks.
    EXPECT_FALSE(store->selectedItemRender->gameObject()->ActiveSelf());
    EXPECT_TRUE(store->spacialGiftRenders->ActiveSelf());
    EXPECT_TRUE(store->spacialPanelBtns->ActiveSelf());
    EXPECT_FLOAT_EQ(TabHeight(store->spacialBtn), 280.0f);
    EXPECT_EQ(GiftCounter(0), "0/5");
    EXPECT_EQ(GiftCounter(1), "0/10");
    EXPECT_TRUE(GiftInteractable(0));
    store->SetSweetPanelBtns();
    EXPECT_TRUE(store->selectedItemRender->gameObject()->ActiveSelf());
    EXPECT_FALSE(store->spacialGiftRenders->ActiveSelf());
}

TEST_F(StoreTest, TwoRewardsUnlockASweetBoxAndATapChoosesIt) {
    AddAdsManager();
    Build();
    Open();
    Settle();
    // The box is still locked, so this tap asks for an advert. EarnReward fails if none is on
    // screen, which makes it a check of the tap as well.
    store->SelectSweetBtn(3);
    EarnReward();
    EXPECT_EQ(Counter(store->sweetAdBtns[3]), "1/2");
    EXPECT_TRUE(store->sweetAdBtns[3]->ActiveSelf());
    store->SelectSweetBtn(3);
    EarnReward();
    EXPECT_EQ(Counter(store->sweetAdBtns[3]), "2/2");
    EXPECT_FALSE(store->sweetAdBtns[3]->ActiveSelf());
    // The reward unlocks; it does not choose.
    EXPECT_EQ(GameConstants::Instance().selectedBoxIndex, 0);
    EXPECT_EQ(PackingBox(), "Box 0");

    // The same call as before, but the count is now full: no advert comes up and the box is chosen
    // instead.
    store->SelectSweetBtn(3);
    EXPECT_FALSE(svc->ads.OnScreen().has_value());
    EXPECT_EQ(GameConstants::Instance().selectedBoxIndex, 3);
    EXPECT_EQ(PackingBox(), "Box 3");
    EXPECT_EQ(Background(store->sweetAdBtns[3]), "selected");
    EXPECT_EQ(Background(store->sweetAdBtns[0]), "normal");
    EXPECT_EQ(store->selectedItemRender->sprite, "sweet3");
}

TEST_F(StoreTest, ChoosingALuxuryBoxNumbersItAfterTheSweetOnes) {
    // Stored before the screen is built, so luxury box 1 counts as unlocked from the first opening
    // without any advert being watched.
    GameConstants::Instance().sLuxuary_rAds[1] = 2;
    Build();
    // Gives the preview a size to set. Choosing a box resizes it to the chosen picture, which is
    // checked below.
    store->selectedItemRender->gameObject()->AddComponent<engine::RectTransform>();
    Open();
    store->SetLuxuaryPanelBtns();
    EXPECT_FALSE(store->luxuaryAdBtns[1]->ActiveSelf());
    store->SelectLuxuaryBtn(1);
    // Sweet and luxury boxes share one numbering: six sweet ones come first, so luxury 1 is 6 + 1
    // = 7.
    EXPECT_EQ(GameConstants::Instance().selectedBoxIndex, 7);
    EXPECT_EQ(PackingBox(), "Box 7");
    EXPECT_EQ(store->selectedItemRender->sprite, "luxury1");
    EXPECT_EQ(
        store->selectedItemRender->gameObject()->GetComponent<engine::RectTransform>()->sizeDelta,
        glm::vec2(401, 400));

    // The screen opens on the tab of the chosen box: index 7 is past the sweet ones, so the luxury
    // tab comes up with its box highlighted.
    Reopen();
    EXPECT_TRUE(store->luxuaryPanelBtns->ActiveSelf());
    EXPECT_FALSE(store->sweetPanelBtns->ActiveSelf());
    EXPECT_FLOAT_EQ(TabHeight(store->luxuaryBtn), 280.0f);
    EXPECT_EQ(Background(store->luxuaryAdBtns[1]), "selected");
    EXPECT_EQ(store->selectedItemRender->sprite, "luxury1");

    // Back to a sweet box: every luxury highlight goes.
    store->SetSweetPanelBtns();
    store->SelectSweetBtn(0);
    EXPECT_EQ(GameConstants::Instance().selectedBoxIndex, 0);
    EXPECT_EQ(Background(store->sweetAdBtns[0]), "selected");
    store->SetLuxuaryPanelBtns();
    store->SelectLuxuaryBtn(1);
    for (int i = 0; i < 6; ++i) {
        // Box 1 was chosen again just above and keeps its highlight; the other five must have
        // none.
        if (i != 1) {
            EXPECT_EQ(Background(store->luxuaryAdBtns[static_cast<size_t>(i)]), "normal");
        }
    }
}

TEST_F(StoreTest, AnEarnedGiftSwitchesAdvertsOffForItsDays) {
    // One gift taken: which gift, the full count it needs, the end date stored beforehand, the end
    // expected afterwards and the duration the analytics must name.
    struct Case {
        int index;
        int count;
        const char* storedEnd;  // before the tap ("" = the record's own)
        const char* expectedEnd;
        const char* duration;
    };
    // The fixture's clock reads noon on 10 March 2026, so seven days end on the 17th and fourteen
    // on the 24th, at the same time of day.
    const Case cases[] = {
        {0, 5, "", "03/17/2026 12:00:00", "7 Day"},
        {1, 10, "", "03/24/2026 12:00:00", "14 Day"},
        {1, 10, "04/30/2026 08:00:00", "04/30/2026 08:00:00", "14 Day"},  // a later end stays
        {0, 5, "not a date", "03/17/2026 12:00:00", "7 Day"},
    };
    AddAdsManager();
    Build();
    Open();
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SCOPED_TRACE(c.storedEnd);
        GameConstants& gc = GameConstants::Instance();
        // Set straight to the full count, 5 or 10, so the next tap takes the gift instead of
        // asking for an advert.
        gc.sSpacial_rAds[static_cast<size_t>(c.index)] = c.count;
        if (*c.storedEnd) gc.nextDate = c.storedEnd;
        GameConstants::canShowAds = true;
        // Adverts are on and a banner is up before the tap; otherwise its absence afterwards would
        // prove nothing.
        ads->ShowBannerAds();
        store->SetSpacialPanelBtns();
        EXPECT_EQ(gc.sSpacial_rAds[static_cast<size_t>(c.index)], c.count);  // kept when opened
        EXPECT_TRUE(GiftInteractable(c.index));
        // Empties the record first, so the events searched below come from this gift and not from
        // an earlier case.
        svc->TakeAnalytics();
        store->SelectSpacialBtn(c.index);
        EXPECT_FALSE(svc->ads.OnScreen().has_value());
        EXPECT_FALSE(GiftInteractable(c.index));
        EXPECT_FALSE(GameConstants::canShowAds);
        EXPECT_FALSE(svc->ads.Banner().showing);
        EXPECT_EQ(gc.nextDate, c.expectedEnd);
        EXPECT_EQ(gc.sSpacial_rAds[static_cast<size_t>(c.index)], 0);  // used up as taken
        const std::string sent = svc->TakeAnalytics().dump();
        EXPECT_NE(sent.find(std::string(R"("name":"AdBlock","params":{"Duration":")") + c.duration +
                            "\"}"),
                  std::string::npos)
            << sent;
        EXPECT_NE(sent.find(std::string(R"("id":"AdBlock:Duration:)") + c.duration + "\""),
                  std::string::npos)
            << sent;
        // An end one hour before the clock. Without it, a case that stores no date of its own
        // would start from the end granted by the case before it.
        gc.nextDate = "03/10/2026 11:00:00";
    }
}

// Opening the tab never takes back a gift earned but not yet taken, whether
// adverts are on or off; a gift taken starts its count again at once.
TEST_F(StoreTest, OpeningTheTabKeepsAnEarnedGift) {
    AddAdsManager();
    Build();
    Open();
    Settle();
    GameConstants& gc = GameConstants::Instance();
    for (bool adsOn : {false, true}) {
        SCOPED_TRACE(adsOn);
        // One gift fully earned at 5 of 5 and one part of the way at 7 of 10, so both kinds have
        // to survive the opening.
        gc.sSpacial_rAds = {5, 7};
        GameConstants::canShowAds = adsOn;
        store->SetSpacialPanelBtns();
        EXPECT_EQ(gc.sSpacial_rAds, (std::vector<int32_t>{5, 7}));
        EXPECT_EQ(GiftCounter(0), "5/5");
        EXPECT_EQ(GiftCounter(1), "7/10");
        EXPECT_TRUE(GiftInteractable(0));
        // A gift short of its count stays tappable, because a tap is how its next advert is asked
        // for.
        EXPECT_TRUE(GiftInteractable(1));
    }
    store->SelectSpacialBtn(0);
    EXPECT_FALSE(GameConstants::canShowAds);
    EXPECT_FALSE(GiftInteractable(0));
    GameConstants::canShowAds = true;  // the period is over
    store->SetSpacialPanelBtns();
    // Only the gift that was taken starts again from 0; the 7 counted for the other one are
    // untouched.
    EXPECT_EQ(gc.sSpacial_rAds, (std::vector<int32_t>{0, 7}));
    EXPECT_EQ(GiftCounter(0), "0/5");
    EXPECT_TRUE(GiftInteractable(0));
}

TEST_F(StoreTest, RewardsCountTowardsAGiftWithoutGrantingIt) {
    AddAdsManager();
    Build();
    Open();
    Settle();
    store->SetSpacialPanelBtns();
    // This gift needs ten rewards, so the one earned here moves the count and leaves adverts on.
    store->SelectSpacialBtn(1);
    EarnReward();
    EXPECT_EQ(GiftCounter(1), "1/10");
    EXPECT_TRUE(GameConstants::canShowAds);
    store->SelectSpacialBtn(1);
    // The advert is closed before its reward, so neither the label nor the stored count moves.
    CloseEarly();
    EXPECT_EQ(GiftCounter(1), "1/10");
    EXPECT_EQ(GameConstants::Instance().sSpacial_rAds[1], 1);
}

// With no manager to show an advert, a tap on a locked item must neither add to its count nor
// choose it, and a gift tap must not switch adverts off.
TEST_F(StoreTest, LockedItemsDoNothingWithoutAnAdvertManager) {
    Build();
    Open();
    store->SelectSweetBtn(2);
    store->SelectLuxuaryBtn(0);
    store->SelectSpacialBtn(0);
    EXPECT_EQ(GameConstants::Instance().sSweet_rAds[2], 0);
    EXPECT_EQ(GameConstants::Instance().sLuxuary_rAds[0], 0);
    EXPECT_EQ(GameConstants::Instance().selectedBoxIndex, 0);
    EXPECT_TRUE(GameConstants::canShowAds);
}
