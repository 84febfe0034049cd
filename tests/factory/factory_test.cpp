// The factory floor through a real level scene: rebuild, add, merge, taps,
// production, the value rule, the conveyor scroll and the sale.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "content/scenes.h"
#include "content/templates_factory.h"
#include "game/factory/box_controller.h"
#include "game/factory/game_controller.h"
#include "game/factory/machine_controller.h"
#include "game/hud/ui_controller.h"
#include "game/state/game_constants.h"
#include "platform/engine/effects.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/renderable.h"
#include "platform/engine/wall_clock.h"
#include "platform/services/haptics.h"

using engine::Engine;
using engine::GameObject;
using services::HapticKind;

namespace {

// Keeps the kinds in the order they were played, and Count scans that list. The fixture owns the
// object and hands the engine a plain pointer, so it has to outlive the engine.
class CountingHaptics : public services::HapticsService {
  public:
    void Play(HapticKind kind) override { played.push_back(kind); }
    int Count(HapticKind kind) const {
        int n = 0;
        for (auto k : played) n += (k == kind);
        return n;
    }
    std::vector<HapticKind> played;
};

using engine::kFrame;  // the runner's 1/60 s frame

struct FactoryTest : ::testing::Test {
    // Declared before the engine, so it is destroyed after it. Start does not clear the list, so
    // counts run on across a Restart within one test.
    CountingHaptics haptics;
    std::unique_ptr<Engine> engine;

    void SetUp() override { Start(); }
    void TearDown() override { engine.reset(); }

    // A new run on a new engine, with the counting haptics installed in it.
    void Start() {
        // The engine is created first because the haptics are installed in it and the scenes are
        // registered on it.
        engine = std::make_unique<Engine>();
        services::SetHaptics(&haptics);
        content::RegisterScenes(*engine);
    }
    // A fresh process: the old engine goes before the new one starts.
    void Restart() {
        // Start alone would build the new engine before the assignment freed the old one, and the
        // two would overlap for a moment.
        engine.reset();
        Start();
    }
    LevelsData& Level() { return GameConstants::Instance().Level(); }

    // Builds the level scene; the level starts on the first frame.
    GameController& Load(int level, std::vector<int32_t> counters) {
        GameConstants::Instance().selectedLevel = level;
        // Pads short lists with zeros to seven entries, so {2, 3, 1} becomes {2, 3, 1, 0, 0, 0,
        // 0}. The index is the machine type and the value is how many of it there are.
        counters.resize(7, 0);
        Level().machineCounters = counters;
        // The counters must be in place by now, because the first frame after this builds the
        // machines from them. Tests that change other level data do so between Load and that
        // frame.
        engine->LoadSceneNow(content::LevelScene(level));
        return *GameController::Instance;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(kFrame);
    }
    // Counts frames, whatever the time scale: 1.2 s is 72 frames. At the usual scale of 0.5 that
    // is 0.6 s of game time. Rounding keeps a product such as 1.1 * 60 from losing or gaining a
    // frame.
    void RealSeconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }
    // Runs frames until `s` more seconds of game time have passed.
    void GameSeconds(double s) {
        // At scale 0.5 a frame adds 1/120 s, so 1.5 s takes 180 frames. The 1000 ns of slack stops
        // rounding in the summed frame times from costing one frame more. Game time has to be
        // advancing, or the loop does not end.
        int64_t until = engine->GameTimeNs() + engine::SecondsToNs(s);
        while (engine->GameTimeNs() < until - 1000) engine->Step(kFrame);
    }
    GameController& gc() { return *GameController::Instance; }
    // Reads the container in child order, which is also slot order, so the result shows the
    // arrangement as well as the mix of types.
    std::vector<int> Types() {
        std::vector<int> out;
        for (auto& m : gc().machinesContainer->Children())
            out.push_back(m->GetComponent<MachineController>()->machineType);
        return out;
    }
    // The node that landed products are parented to: the third child of the box's first child. Its
    // child count is therefore the number of products in the box.
    GameObject* Holder(GameObject* box) { return box->GetChild(0)->GetChild(2); }
};

TEST_F(FactoryTest, RebuildPlacesSavedMachinesInDescendingTypesOneEveryFiftyMilliseconds) {
    Load(0, {2, 3, 1});
    // A known value set before the first frame, to show below that rebuilding saved machines does
    // not move the price pointer as a purchase would.
    Level().addmachineCash_pointer = 6;
    std::vector<int64_t> createdAt;
    for (int i = 0; i < 200 && createdAt.size() < 6; ++i) {
        engine->Step(kFrame);
        // Stamps each new machine with the game time of the frame it appeared in. A loop rather
        // than a single check, so two machines in one frame would get equal stamps and fail the
        // gap test.
        while (static_cast<int>(createdAt.size()) < gc().machinesContainer->ChildCount())
            createdAt.push_back(engine->GameTimeNs());
    }
    // Two of type 0, three of type 1 and one of type 2, laid out from the highest type down.
    EXPECT_EQ(Types(), (std::vector<int>{2, 1, 1, 1, 0, 0}));
    ASSERT_EQ(createdAt.size(), 6u);
    for (size_t i = 1; i < createdAt.size(); ++i) {
        double gap = static_cast<double>(createdAt[i] - createdAt[i - 1]) * 1e-9;
        // A frame at scale 0.5 is 1/120 s, about 0.00833 s, and the tolerance is just above that.
        EXPECT_NEAR(gap, 0.05, 0.0085) << "machine " << i;  // within one frame of game time
    }
    EXPECT_EQ(Level().machineCounters, (std::vector<int32_t>{2, 3, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Level().addmachineCash_pointer, 6);
    // Machine i must stand on marker i, so child order and slot order agree.
    for (int i = 0; i < 6; ++i) {
        glm::vec3 d = gc().machinesContainer->GetChild(i)->Position() -
                      gc().machinesPosParent->GetChild(i)->Position();
        EXPECT_LT(glm::length(d), 1e-4f) << "slot " << i;
    }
    EXPECT_FLOAT_EQ(engine->TimeScale(), 0.5f);
}

TEST_F(FactoryTest, MergeOfTypeOneEndsAsTheExampleSays) {
    Load(0, {2, 3, 1});
    // Sixty frames are about half a second of game time, more than the 0.3 s that six machines at
    // 0.05 s apart need.
    RealSeconds(1.0);
    const int addPointer = Level().addmachineCash_pointer,
              mergePointer = Level().mergeMachine_pointer;
    auto* fx = gc().machineMergeEffect.get();
    // Three machines of type 1 become one of type 2, which turns the counters from 2, 3, 1 into 2,
    // 0, 2.
    gc().MergeMachine(1);
    // The merged machine is counted from the start, so a save made during the
    // animation holds it.
    EXPECT_EQ(Level().machineCounters, (std::vector<int32_t>{2, 0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(Level().addmachineCash_pointer, addPointer + 1);
    // The flag stays down while the jumps run, and comes back once the merged machine has been
    // placed.
    EXPECT_FALSE(gc().canMergeMachines);
    EXPECT_EQ(Types(), (std::vector<int>{2, 0, 0}));  // the three left the container
    RealSeconds(1.2);                                 // the jumps last machineJumpTime real seconds
    EXPECT_TRUE(gc().canMergeMachines);
    EXPECT_EQ(Level().machineCounters, (std::vector<int32_t>{2, 0, 2, 0, 0, 0, 0}));
    // The new type 2 machine goes in beside the existing one, ahead of the type 0 pair, so
    // descending order holds after a merge too.
    EXPECT_EQ(Types(), (std::vector<int>{2, 2, 0, 0}));
    EXPECT_EQ(Level().addmachineCash_pointer, addPointer + 1);
    // Unlike the add pointer, which rose at the call, this one is checked when the animation is
    // over.
    EXPECT_EQ(Level().mergeMachine_pointer, mergePointer + 1);
    // The price text was refreshed after the pointer rose: refreshing again changes nothing.
    ASSERT_TRUE(gc().UI->addMachinePriceText);
    // Copied as a string, since the refresh on the next line writes to the same text object.
    const std::string shown = gc().UI->addMachinePriceText->text;
    gc().UI->UpdateAddMachinePrice();
    EXPECT_EQ(shown, gc().UI->addMachinePriceText->text);
    EXPECT_EQ(haptics.Count(HapticKind::Success), 1);
    EXPECT_EQ(fx->PlayCount(), 1);
    RealSeconds(1.0);  // the re-arrangement jumps of machineJumpTime / 3 game seconds
    for (int i = 0; i < 4; ++i) {
        // With two machines fewer than before, the remaining four close up onto the first four
        // markers.
        glm::vec3 d = gc().machinesContainer->GetChild(i)->Position() -
                      gc().machinesPosParent->GetChild(i)->Position();
        EXPECT_LT(glm::length(d), 1e-3f) << "slot " << i;
    }
    // The three merged machines are gone, with their shares of the rate.
    float cps = 0.0f;
    for (int t : Types())
        cps += static_cast<float>(gc().productPrices[static_cast<size_t>(t)]) / 4.0f;
    EXPECT_NEAR(Level().cashPerSecond, cps, 1e-3f);
}

TEST_F(FactoryTest, AddMachineFillsTheNextSlotUntilFull) {
    Load(0, {});
    Frames(2);
    // On level 0 interstitials stay blocked until the first machine is added. Higher levels allow
    // them from the start, as the tap test below checks.
    EXPECT_FALSE(GameConstants::canShowInterStitials);  // level 0
    gc().AddMachine();
    EXPECT_TRUE(GameConstants::canShowInterStitials);
    EXPECT_EQ(Level().machineCounters[0], 1);
    // Thirteen more calls bring the total to fourteen, which fills the slots.
    for (int i = 1; i < 14; ++i) gc().AddMachine();
    Frames(1);
    EXPECT_EQ(gc().machinesContainer->ChildCount(), 14);
    engine::LogCapture log;
    const int pointer = Level().addmachineCash_pointer;
    gc().AddMachine();
    // A refused add leaves a log line and changes neither the counter nor the price pointer.
    EXPECT_TRUE(log.Contains("Machines Full"));
    EXPECT_EQ(Level().machineCounters[0], 14);
    EXPECT_EQ(Level().addmachineCash_pointer, pointer);
    // Fourteen adds and the refused one: the haptic plays even when there is no room.
    EXPECT_EQ(haptics.Count(HapticKind::SoftImpact), 15);
    // One more frame, in case the refused call had left a machine to appear later.
    Frames(1);
    EXPECT_EQ(gc().machinesContainer->ChildCount(), 14);
}

// The switch silences the haptics alone. The added machine still appears and the tap still starts
// its speed-up.
TEST_F(FactoryTest, NoHapticsWhileVibrationIsOff) {
    Load(0, {});
    GameConstants::Instance().canVibrate = false;
    Frames(1);
    gc().AddMachine();
    gc().ScreenTap();
    EXPECT_TRUE(haptics.played.empty());
    EXPECT_EQ(gc().machinesContainer->ChildCount(), 1);
    EXPECT_TRUE(gc().inTap);
}

// The second tap plays its haptic but does not extend the speed-up, which still ends one real
// second after the first.
TEST_F(FactoryTest, TwoTapsWithinARealSecondGiveOneSpeedUp) {
    Load(1, {});
    Frames(2);
    EXPECT_TRUE(GameConstants::canShowInterStitials);  // levels above 0
    GameObject* hint = gc().UI->tapToSpeedText.get();
    gc().ScreenTap();
    EXPECT_FLOAT_EQ(engine->TimeScale(), 1.0f);
    EXPECT_FALSE(hint->ActiveSelf());
    RealSeconds(0.5);
    gc().ScreenTap();
    EXPECT_EQ(haptics.Count(HapticKind::MediumImpact), 2);
    // 30 frames for the half second and these 28 make 58, so the speed-up should still be on.
    Frames(28);  // 0.97 s after the first tap
    EXPECT_FLOAT_EQ(engine->TimeScale(), 1.0f);
    // Now 61 frames, or 1.02 s after the first tap. Had the second tap restarted the second, the
    // scale would still be 1 here.
    Frames(3);
    EXPECT_FLOAT_EQ(engine->TimeScale(), 0.5f);
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_FALSE(gc().inTap);
}

TEST_F(FactoryTest, TapsDuringBoosts) {
    Load(0, {});
    Frames(1);
    gc().UI->isAutoTap = true;
    // With auto-tap on, a tap is felt but starts no speed-up of its own.
    gc().ScreenTap();
    EXPECT_EQ(haptics.Count(HapticKind::MediumImpact), 1);
    EXPECT_FALSE(gc().inTap);
    gc().UI->isAutoTap = false;
    gc().UI->isSpeedUp = true;
    // With the speed-up boost on, the tap is ignored altogether, so the haptic count stays at 1.
    gc().ScreenTap();
    EXPECT_EQ(haptics.Count(HapticKind::MediumImpact), 1);
    EXPECT_FALSE(gc().inTap);
    // A speed-up that ends while a boost runs leaves the boost's time scale and hint alone.
    gc().UI->isSpeedUp = false;
    // No boost is on at this point, so this tap does start a speed-up. The boost is switched on
    // while it runs.
    gc().ScreenTap();
    gc().UI->isAutoTap = true;
    // The test sets this scale by hand, as a value that differs from both the tap's 1.0 and the
    // normal 0.5. The end of the speed-up would show by overwriting it.
    engine->SetTimeScale(2.0f);
    RealSeconds(1.1);
    EXPECT_FLOAT_EQ(engine->TimeScale(), 2.0f);
    EXPECT_FALSE(gc().UI->tapToSpeedText->ActiveSelf());
}

// A deadline one second in the past allows adverts again, and one an hour ahead keeps them off.
TEST_F(FactoryTest, AdvertFlagFollowsTheAdFreeDeadline) {
    struct Case {
        int offsetSeconds;
        bool expected;
    };
    for (Case c : {Case{-1, true}, Case{3600, false}}) {
        Restart();
        GameConstants::Instance().nextDate = engine::WallClock::Format(
            engine::WallClock::Now() + std::chrono::seconds(c.offsetSeconds));
        // Starts from the opposite value, so the check passes only if the level start writes the
        // flag.
        GameConstants::canShowAds = !c.expected;
        Load(0, {});
        Frames(1);
        EXPECT_EQ(GameConstants::canShowAds, c.expected) << c.offsetSeconds;
    }
    // An unreadable date leaves the flag as it was.
    Restart();
    GameConstants::Instance().nextDate = "soon";
    GameConstants::canShowAds = false;
    Load(0, {});
    Frames(1);
    EXPECT_FALSE(GameConstants::canShowAds);
}

TEST_F(FactoryTest, FirstProductAfterOneAndAHalfSecondsThenEveryTwo) {
    Load(0, {1});
    Frames(1);
    // The machine is built on the level's first frame, so production is timed from the end of that
    // frame.
    const int64_t start = engine->GameTimeNs();
    std::vector<double> madeAt;
    int32_t last = GameConstants::Instance().sellCashAmount;
    while (engine->GameTimeNs() - start < engine::SecondsToNs(8.0)) {
        engine->Step(kFrame);
        // A product's value is added to the sale amount when it is made, not when it lands, so a
        // change here marks the moment of production.
        if (GameConstants::Instance().sellCashAmount != last) {
            last = GameConstants::Instance().sellCashAmount;
            madeAt.push_back(static_cast<double>(engine->GameTimeNs() - start) * 1e-9);
        }
    }
    // Products are due at 1.5, 3.5, 5.5 and 7.5 s. The fifth, at 9.5 s, falls outside the eight
    // seconds. The tolerance below is just over two frames of 1/120 s.
    ASSERT_EQ(madeAt.size(), 4u);
    for (size_t i = 0; i < madeAt.size(); ++i)
        EXPECT_NEAR(madeAt[i], 1.5 + 2.0 * static_cast<double>(i), 0.0171);
}

TEST_F(FactoryTest, ProductValueFollowsInvestmentAndMultiplier) {
    struct Case {
        int32_t investment;
        int32_t multiplier;
        int32_t value;
        const char* label;
        float share;
    };
    // The value is price times investment times multiplier: 10 * 3 * 2 = 60. The machine's share
    // of the rate is a quarter of that, 15.
    for (Case c : {Case{1, 1, 10, "10$", 2.5f}, Case{3, 2, 60, "60$", 15.0f}}) {
        Restart();
        Load(0, {1});
        // These are set before the first frame because the machine takes its share of the rate
        // when it is built.
        Level().investment_pointer = c.investment;
        gc().productPrices[0] = 10;
        gc().price_2xMultiplyer = c.multiplier;
        Frames(2);
        EXPECT_FLOAT_EQ(Level().cashPerSecond, c.share);
        // Just past the first product at 1.5 s, so exactly one value has been added.
        GameSeconds(1.55);
        EXPECT_EQ(GameConstants::Instance().sellCashAmount, c.value);
        auto* mc = gc().machinesContainer->GetChild(0)->GetComponent<MachineController>();
        EXPECT_EQ(mc->priceText->text, c.label);
        // The machine's second child comes on with a product and is off again 0.75 s later, well
        // before the next product is due.
        EXPECT_TRUE(mc->gameObject()->GetChild(1)->ActiveSelf());
        GameSeconds(0.75);
        EXPECT_FALSE(mc->gameObject()->GetChild(1)->ActiveSelf());
        // Removing the machine takes off the share it holds.
        engine->Destroy(mc->gameObject());
        Frames(1);
        EXPECT_NEAR(Level().cashPerSecond, 0.0f, 1e-5f);
    }
}

// In this mode the product is still made after 1.5 s, but nothing is added to the sale amount at
// that time.
TEST_F(FactoryTest, SellOnTriggerModeMakesProductsWorthNothingYet) {
    Load(0, {1});
    GameConstants::Instance().sellCalculateOnTrigger = true;
    GameSeconds(1.6);
    EXPECT_EQ(GameConstants::Instance().sellCashAmount, 0);
    int products = 0;
    // The controller's object holds other children too, so the tag picks out the products. Landed
    // ones would be under the box's holder and are not counted here.
    for (auto& c : gc().gameObject()->Children()) products += c->CompareTag("Product");
    EXPECT_EQ(products, 1);
}

TEST_F(FactoryTest, PriceLabelFormat) {
    EXPECT_EQ(MachineController::PriceLabel(150.0f), "150$");
    EXPECT_EQ(MachineController::PriceLabel(2.5f), "2.5$");
    // Six significant digits, the usual default for floats, would give 1.23457e+06. The label has
    // to show the whole number without an exponent.
    EXPECT_EQ(MachineController::PriceLabel(1234567.0f), "1234567$");
}

TEST_F(FactoryTest, ConveyorTextureScrollsWithGameTime) {
    Load(0, {});
    Frames(1);     // the level start's frame still runs at time scale 1
    // One frame of 1/60 s plus 1198 of 1/120 s is exactly 10 s.
    Frames(1198);  // then 0.5: 10 s of game time in all
    EXPECT_NEAR(engine->GameTime(), 10.0, 1e-6);
    glm::vec2 off = gc().trackMat->GetTextureOffset("_MainTex");
    EXPECT_FLOAT_EQ(off.x, 0.0f);
    // The texture moves by -0.5 per game second, and the offset is not wrapped into the range 0 to
    // 1.
    EXPECT_NEAR(off.y, -5.0f, 1e-3f);
}

TEST_F(FactoryTest, LevelStartReplacesThePlaceholderBox) {
    GameConstants::Instance().selectedBoxIndex = 7;
    Load(0, {});
    // Taken before the first frame, while the scene's own box is still the current one.
    GameObject* placeholder = gc().Box.get();
    glm::vec3 spot = placeholder->GetChild(0)->Position();
    Frames(1);
    GameObject* box = gc().Box.get();
    ASSERT_NE(box, placeholder);
    EXPECT_EQ(box->name, "Luxury Box 2");
    EXPECT_LT(glm::length(box->GetChild(0)->Position() - spot), 1e-5f);
    // The replaced box has its animator running and its collider off, so it can no longer catch
    // products, and it still exists after this frame.
    EXPECT_TRUE(placeholder->GetChild(0)->GetComponent<engine::Animator>()->Enabled());
    EXPECT_FALSE(placeholder->GetChild(0)->GetComponent<engine::Collider>()->Enabled());
    EXPECT_TRUE(placeholder->IsAlive());
}

TEST_F(FactoryTest, SaleRemovesTheOldBoxAndItsProductsOneAndAHalfSecondsLater) {
    Load(0, {2});
    // Long enough for the first products, made from 1.5 s on, to have reached the box.
    GameSeconds(10.0);
    // A handle tests false once its object is destroyed, so it can still be asked after the sale,
    // when a raw pointer would dangle.
    engine::Handle<GameObject> oldBox = gc().Box.get();
    ASSERT_GT(Holder(oldBox.get())->ChildCount(), 0);
    engine::Handle<GameObject> landed = Holder(oldBox.get())->GetChild(0);
    const int32_t amount = GameConstants::Instance().sellCashAmount;
    gc().Sell();
    gc().Sell();  // ignored while the sale runs
    EXPECT_EQ(haptics.Count(HapticKind::Success), 1);
    EXPECT_TRUE(gc().inSellProcess);
    Frames(1);
    EXPECT_TRUE(oldBox->GetChild(0)->GetComponent<engine::Animator>()->Enabled());
    // With the frame above this is about 1.41 s into the sale, and the next wait takes it to about
    // 1.52 s, so the two checks lie on either side of 1.5 s.
    GameSeconds(1.4);
    EXPECT_TRUE(oldBox);
    GameSeconds(0.11);
    EXPECT_FALSE(oldBox);
    EXPECT_FALSE(landed);
    EXPECT_FALSE(gc().inSellProcess);
    EXPECT_NE(gc().Box.get(), nullptr);
    // At least, not equal, because the machines go on producing during the sale.
    EXPECT_GE(GameConstants::Instance().sellCashAmount, amount);  // selling money is the HUD's part
}

// The sold box's motion is the game's: it lifts, glides down the line and
// shrinks in the display pose the host draws with, while the box itself (and
// its products' bodies) stays where it stood; the fresh box shows unmoved.
TEST_F(FactoryTest, TheSoldBoxLiftsAndGlidesAwayInItsDisplayPose) {
    Load(0, {2});
    GameSeconds(10.0);
    GameObject* sold = gc().Box->GetChild(0);
    const glm::vec3 spot = sold->Position();
    auto* pose = sold->GetComponent<engine::DisplayPose>();
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->matrix, glm::mat4(1.0f));
    gc().Sell();
    Frames(1);
    // Lower limits for the rise and the glide and an upper limit for the scale at one time into
    // the sale, so the exact curve may change within them.
    struct Seen {
        double at;
        float minRise, minGlide, maxScale;
    };
    double elapsed = 1.0 / 60.0;
    glm::vec3 last = spot;
    for (const Seen& want : {Seen{0.25, 0.05f, 0.05f, 1.0f}, Seen{0.75, 0.55f, 0.9f, 0.9f},
                             Seen{1.4, 0.85f, 3.3f, 0.65f}}) {
        // The times count from the start of the sale, so each pass waits only for the difference
        // from the one before.
        GameSeconds(want.at - elapsed);
        elapsed = want.at;
        // The pose is applied on top of the world position, so multiplying it by the resting spot
        // gives the place where the box is drawn.
        const glm::vec3 shown = glm::vec3(pose->matrix * glm::vec4(spot, 1.0f));
        // The length of the matrix's first column is the scale along x, whatever the rotation.
        const float scale = glm::length(glm::vec3(pose->matrix[0]));
        EXPECT_GT(shown.y - spot.y, want.minRise) << want.at;
        EXPECT_GT(shown.z - spot.z, want.minGlide) << want.at;
        EXPECT_LT(scale, want.maxScale) << want.at;
        EXPECT_GT(shown.z, last.z) << "it keeps going, " << want.at;
        last = shown;
        EXPECT_LT(glm::length(sold->Position() - spot), 1e-5f) << "the box itself stays";
    }
    // This makes 1.6 s in all, past the 1.5 s at which the old box is removed.
    GameSeconds(0.2);  // the sale is over: the fresh box is the box
    GameObject* current = gc().Box->GetChild(0);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetComponent<engine::DisplayPose>()->matrix, glm::mat4(1.0f));
}

TEST_F(FactoryTest, BoxChangeDropsTheProductsInTheOldBox) {
    Load(0, {2});
    GameSeconds(10.0);
    engine::Handle<GameObject> oldBox = gc().Box.get();
    ASSERT_GT(Holder(oldBox.get())->ChildCount(), 0);
    const int32_t amount = GameConstants::Instance().sellCashAmount;
    GameConstants::Instance().selectedBoxIndex = 3;
    // Unlike a sale, a change of design has no leaving animation: the old box and what it holds
    // are gone after one frame.
    gc().UpdateBox();
    Frames(1);
    EXPECT_FALSE(oldBox);
    EXPECT_EQ(gc().Box->name, "Sweet Box 4");
    // The products were counted when they were made, so dropping them takes nothing off. No
    // product is due in this frame either: they come near 9.5 and 11.5 s.
    EXPECT_EQ(GameConstants::Instance().sellCashAmount, amount);
}

TEST_F(FactoryTest, ProductsLandOnceAndSoundOnce) {
    Load(0, {1});
    GameSeconds(12.0);  // products made at 1.5, 3.5, 5.5, ...
    // Stops the repeating production, so the number of products is fixed while the last ones
    // travel.
    gc().machinesContainer->GetChild(0)->GetComponent<MachineController>()->CancelInvoke();
    GameSeconds(12.0);  // every one of them has landed and come to rest
    GameObject* holder = Holder(gc().Box.get());
    const int landed = holder->ChildCount();
    // Made at 1.5, 3.5, 5.5, 7.5, 9.5 and 11.5 s.
    EXPECT_EQ(landed, 6);
    auto& audio = engine::AudioLog::Of(*engine);
    // The falling sound, once a product (the level's music plays as well).
    auto falls = [&] {
        return std::count_if(audio.Played().begin(), audio.Played().end(),
                             [](const engine::PlayedClip& c) { return c.clip == "biskut_fall"; });
    };
    EXPECT_EQ(falls(), landed);
    for (auto& p : holder->Children()) {
        // Once at rest, a product has lost the components that moved it and stays in the box as a
        // plain child.
        EXPECT_EQ(p->GetComponent<engine::ConstantForce>(), nullptr);
        EXPECT_EQ(p->GetComponent<engine::Rigidbody>(), nullptr);  // at rest in the box
        glm::vec3 local = holder->InverseTransformPoint(p->Position());
        EXPECT_LT(std::abs(local.x), 0.6f);
        EXPECT_LT(std::abs(local.z), 0.8f);
        EXPECT_GT(local.y, 0.0f);
    }
    // Falling back into the trigger does not land a product twice.
    GameObject* p = holder->GetChild(0);
    // Calls the trigger by hand with a product that has already landed. Its parent and the number
    // of sounds must not change.
    gc().Box->GetChild(0)->GetComponent<BoxController>()->OnTriggerEnter(
        *p->GetComponent<engine::Collider>());
    EXPECT_EQ(p->Parent(), holder);
    EXPECT_EQ(falls(), landed);
}

TEST_F(FactoryTest, ProductThatMissesTheBoxIsRemovedBelowTheFloor) {
    Load(0, {});
    Frames(1);
    // Dropped well to the side of the box, at x and z of 3, so nothing catches it.
    GameObject* stray = engine->Instantiate(content::ProductTemplate(0), {3.0f, 0.5f, 3.0f},
                                            glm::quat(1.0f, 0.0f, 0.0f, 0.0f), gc().gameObject());
    engine::Handle<GameObject> h = stray;
    // There are no machines in this level, so a change from 42 could only come from the stray
    // product.
    GameConstants::Instance().sellCashAmount = 42;
    GameSeconds(0.5);
    EXPECT_TRUE(h);  // still falling
    GameSeconds(2.0);
    EXPECT_FALSE(h);
    EXPECT_EQ(GameConstants::Instance().sellCashAmount, 42);
}

TEST_F(FactoryTest, SixMachinesForTwoMinutesLandNearlyEverything) {
    Load(0, {6});
    Frames(1);
    GameSeconds(120.0);
    // Production stops; what is on its way gets time to arrive.
    for (auto& m : gc().machinesContainer->Children())
        m->GetComponent<MachineController>()->CancelInvoke();
    GameSeconds(12.0);
    // Each product adds the plain price here, so the division gives the number made.
    const int made = GameConstants::Instance().sellCashAmount / gc().productPrices[0];
    engine::Handle<GameObject> box = gc().Box.get();
    const int landed = Holder(box.get())->ChildCount();
    int travelling = 0;
    for (auto& c : gc().gameObject()->Children()) travelling += c->CompareTag("Product");
    // A machine makes 60 products in 120 s, the last at 119.5 s, so six make 360 at most. The
    // limit leaves a little room for late starts.
    EXPECT_GE(made, 355);
    // Compares percentages in whole numbers: of 360 made, at least 342 must have landed.
    EXPECT_GE(landed * 100, made * 95)
        << "made " << made << " landed " << landed << " travelling " << travelling;
    // Handles are collected before the sale, since the holder and its child list go with the box.
    std::vector<engine::Handle<GameObject>> inBox;
    for (auto& p : Holder(box.get())->Children()) inBox.emplace_back(p.get());
    gc().Sell();
    GameSeconds(1.6);
    EXPECT_FALSE(box);
    for (auto& p : inBox) EXPECT_FALSE(p);
    auto* world = engine::PhysicsWorld::Find(*engine);
    // Left: segments, rails, the new box's parts and what came since.
    EXPECT_LT(world->DynamicBodyCount(), 40u);
}

}  // namespace

TEST_F(FactoryTest, EconomyOnlySalesTakeTurnsWithTwoBoxes) {
    // Both switches are set before Load, so the level is built and started with them.
    GameController::economyOnly = true;
    engine->physicsEnabled = false;
    Load(0, {2});
    Frames(1);
    // Runs one sale to its end, 1.6 s being past the 1.5 s it lasts, and returns the box that is
    // current afterwards.
    auto sell = [&] {
        gc().Sell();
        GameSeconds(1.6);
        return engine::Handle<GameObject>(gc().Box.get());
    };
    engine::Handle<GameObject> first = gc().Box.get();
    engine::Handle<GameObject> second = sell();
    EXPECT_TRUE(first);  // kept for the next sale, out of sight
    EXPECT_FALSE(first->ActiveSelf());
    engine::Handle<GameObject> third = sell();
    // The third box is the first one again: two boxes take turns rather than a new one being built
    // for each sale.
    EXPECT_EQ(third.get(), first.get());
    GameObject* catcher = third->GetChild(0);
    EXPECT_TRUE(third->ActiveInHierarchy());
    // The reused box must be ready to catch again, with its collider on and its leaving animation
    // off.
    EXPECT_TRUE(catcher->GetComponent<engine::Collider>()->Enabled());
    EXPECT_FALSE(catcher->GetComponent<engine::Animator>()->Enabled());
    EXPECT_FALSE(second->ActiveSelf());
    // Another design is built from its template; the kept box stays as it is.
    GameConstants::Instance().selectedBoxIndex = 3;
    EXPECT_EQ(sell()->name, "Sweet Box 4");
}
