/*
 * Runs one level's factory: it restores the machines from the saved counters, then handles adding,
 * merging, tapping and selling. The machine code depends on one shared order: a machine's child
 * index in machinesContainer is also its slot index, with higher types first. The counters are the
 * record and the objects follow them, so AddMachine and MergeMachine finish the rebuild before
 * they act. Box sales and taps run as coroutines, each guarded by a flag against a second start.
 * Awake publishes Instance, which machines and boxes use to reach the controller.
 */
#include "game/factory/game_controller.h"

#include <algorithm>
#include <string>

#include "game/factory/machine_controller.h"
#include "game/hud/ui_controller.h"
#include "game/state/game_constants.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/wall_clock.h"

using engine::Engine;
using engine::GameObject;
using engine::Log;

namespace {
// Numbers outside the enum's range are dropped before the cast, so DoHyptics gets only kinds from
// 0 to MediumImpact.
void DoHypticsInt(GameController& gc, int kind) {
    if (kind < 0 || kind > static_cast<int>(services::HapticKind::MediumImpact)) return;
    gc.DoHyptics(static_cast<services::HapticKind>(kind));
}
}  // namespace

// MergeMachine stops at kMachineTypes - 2 because the last type has nothing to merge into.
// ReArangeMachines accepts kMachineSlots itself: one past the last slot simply means there is
// nothing to move.
const engine::TypeInfo& GameController::StaticType() {
    static const engine::TypeInfo type{
        "GameController",
        {engine::Op("AddMachine", &GameController::AddMachine),
         engine::Op("MergeMachine", &GameController::MergeMachine, 0,
                    LevelsData::kMachineTypes - 2),
         engine::Op("ReArangeMachines", &GameController::ReArangeMachines, 0,
                    LevelsData::kMachineSlots),
         engine::Op("ScreenTap", &GameController::ScreenTap),
         engine::Op("Sell", &GameController::Sell),
         engine::Op("UpdateBox", &GameController::UpdateBox),
         [] {
             // Built by hand because DoHyptics takes an enum, while this operation is called with
             // an int.
             engine::Operation op;
             op.name = "DoHyptics";
             op.minArg = 0;
             op.maxArg = static_cast<int>(services::HapticKind::MediumImpact);
             op.callInt = [](engine::Component& c, int v) {
                 DoHypticsInt(static_cast<GameController&>(c), v);
             };
             return op;
         }()},
        {engine::Field("UI", &GameController::UI),
         engine::Field("machinesPosParent", &GameController::machinesPosParent),
         engine::Field("machinesContainer", &GameController::machinesContainer),
         engine::Field("machineMergeEffect", &GameController::machineMergeEffect),
         engine::Field("Box", &GameController::Box)}};
    return type;
}

// The level is copied once. Later counter changes index levelData through this copy, so they stay
// with the level this controller started on.
void GameController::Awake() {
    Instance = this;
    selectedLevel = GameConstants::Instance().selectedLevel;
}

// The comparison matters if another controller's Awake has already replaced Instance: that newer
// pointer must not be cleared.
void GameController::OnDestroy() {
    // No dangling reference once the level scene is gone.
    if (Instance == this) Instance = nullptr;
}

void GameController::Start() {
    // Half speed is the normal pace of play; TapOnScreen raises it to 1.0 for a moment and then
    // returns to this value.
    engine::Time::SetTimeScale(0.5f);
    StartCoroutine(InitMachines());
    // Box is replaced only on success; a null result leaves the box set in the scene.
    if (GameObject* box = CreateBox()) Box = box;
    DecideAdvertFlags();
}

void GameController::DecideAdvertFlags() {
    if (advertFlagsDecided_) return;
    advertFlagsDecided_ = true;
    // Level 0 starts without interstitials; AddMachine turns them on when the first machine is
    // added.
    GameConstants::canShowInterStitials = GameConstants::Instance().selectedLevel > 0;
    // An unreadable deadline decides nothing: the flag keeps its value.
    if (auto next = engine::WallClock::ParseDate(GameConstants::Instance().nextDate))
        GameConstants::canShowAds = engine::WallClock::IsBefore(*next, engine::WallClock::Now());
}

void GameController::Update() {
    // The offset is a running sum, so changing scrollSpeed alters the pace without making the
    // texture jump.
    offset -= engine::Time::deltaTime() * scrollSpeed;
    if (trackMat) trackMat->SetTextureOffset("_MainTex", {0.0f, offset});
    RemoveLostProducts();
}

void GameController::RemoveLostProducts() {
    // Products move only in physics steps: one look after each step is enough.
    auto* world = engine::PhysicsWorld::Find(Engine::Current());
    if (!world || world->StepCount() == checkedAtStep_) return;
    checkedAtStep_ = world->StepCount();
    // The products' common parent placed once: a child's height is that
    // placement applied to its local position (as its own Position() gives).
    const glm::mat4 toWorld = gameObject()->LocalToWorld();
    for (auto& child : gameObject()->Children())
        if (!child->destroyRequested && child->CompareTag("Product") &&
            (toWorld * glm::vec4(child->localPosition, 1.0f)).y < killHeight)
            Engine::Current().Destroy(child.get());
}

// --- machines -------------------------------------------------------------------

void GameController::CreateMachine(int machinePosIndex, int type, bool counterUp, bool canAnimate) {
    // counterUp is true only for a new purchase. Rebuilt and merged machines are already in the
    // counters, so they pass false, which also skips the capacity check: their own count must not
    // block them.
    GameConstants& gc = GameConstants::Instance();
    if (counterUp && gc.GetMachineCount() >= totalMachines) {
        Log::Info("Machines Full");
        return;
    }
    GameObject* slots = machinesPosParent.get();
    GameObject* container = machinesContainer.get();
    GameObject* slot = slots ? slots->GetChild(machinePosIndex) : nullptr;
    // Checked before any counter changes, so a machine that cannot be created is not recorded
    // either.
    if (!slot || !container || type < 0 || type >= static_cast<int>(machinesPrefab.size()) ||
        !machinesPrefab[static_cast<size_t>(type)]) {
        Log::Error("No machine slot " + std::to_string(machinePosIndex) + " or template for type " +
                   std::to_string(type));
        return;
    }
    GameObject* machine = Engine::Current().Instantiate(
        machinesPrefab[static_cast<size_t>(type)], slot->Position(), slot->Rotation(), container);
    // Keeps child index equal to slot index. Inserting in the middle pushes later machines up by
    // one, and the caller must then move them with ReArangeMachines.
    machine->SetSiblingIndex(machinePosIndex);
    if (auto* mc = machine->GetComponent<MachineController>()) {
        // MachineController::Start reads these values: startAnimation chooses the grow-in effect,
        // and productPrice feeds the machine's share of cashPerSecond.
        mc->machineType = type;
        mc->startAnimation = canAnimate;
        if (type < static_cast<int>(productPrices.size()))
            mc->productPrice = static_cast<float>(productPrices[static_cast<size_t>(type)]);
    }
    if (counterUp) {
        LevelsData& level = gc.levelData[static_cast<size_t>(selectedLevel)];
        int32_t& counter = level.machineCounters[static_cast<size_t>(type)];
        counter = OneMore(counter);
        level.addmachineCash_pointer = OneMore(level.addmachineCash_pointer);
    }
    if (UI) UI->UpdateAddMachinePrice();
}

engine::Routine GameController::InitMachines() {
    // The plan is taken from the counters once: a machine bought meanwhile is
    // counted there but must not be built a second time.
    rebuildPlan_.clear();
    rebuildNext_ = 0;
    const auto& counters =
        GameConstants::Instance().levelData[static_cast<size_t>(selectedLevel)].machineCounters;
    // Highest type first, matching the slot order. Counters {2, 1} give the plan {1, 0, 0}: type 1
    // in slot 0 and the two type 0 machines in slots 1 and 2. A negative counter adds nothing.
    for (int type = static_cast<int>(machinesPrefab.size()) - 1; type >= 0; --type)
        if (static_cast<size_t>(type) < counters.size())
            rebuildPlan_.insert(
                rebuildPlan_.end(),
                static_cast<size_t>(std::max(0, counters[static_cast<size_t>(type)])), type);
    // rebuildNext_ is shared with CompleteRebuild. If that empties the plan during a wait, this
    // loop finds nothing left and ends without building duplicates.
    while (rebuildNext_ < rebuildPlan_.size()) {
        BuildNextSavedMachine();
        co_await engine::WaitSeconds{0.05f};
    }
}

// The plan index doubles as the slot. It advances even if CreateMachine only logs an error, so
// neither loop can stick on one entry.
void GameController::BuildNextSavedMachine() {
    int slot = static_cast<int>(rebuildNext_);
    CreateMachine(slot, rebuildPlan_[rebuildNext_], false, true);
    rebuildNext_ += 1;
}

void GameController::CompleteRebuild() {
    // The player acts on the level as saved: every saved machine stands first.
    while (rebuildNext_ < rebuildPlan_.size()) BuildNextSavedMachine();
}

// The new machine is type 0, the lowest, so it belongs at the end: with 3 machines counted it
// takes slot 3. That holds only once all counted machines stand, hence the rebuild first.
void GameController::AddMachine() {
    CompleteRebuild();
    GameConstants& gc = GameConstants::Instance();
    if (gc.GetMachineCount() == 0) GameConstants::canShowInterStitials = true;
    CreateMachine(gc.GetMachineCount(), 0, true, true);
    DoHyptics(services::HapticKind::SoftImpact);
}

// Replaces three neighbouring machines of type t with one of type t + 1. The counters change at
// once; the objects follow when the last jump completes. The counter for t is expected to hold at
// least three.
void GameController::MergeMachine(int t) {
    CompleteRebuild();
    GameConstants& gc = GameConstants::Instance();
    GameObject* container = machinesContainer.get();
    int first = gc.GetFirstMachineIndex(t);
    // The three are taken from first to first + 2, so first may be at most ChildCount - 3: with 5
    // children, at most 2.
    if (!container || t < 0 || t >= static_cast<int>(machinesPrefab.size()) - 1 || first < 0 ||
        first > container->ChildCount() - 3) {
        Log::Error("No three machines of type " + std::to_string(t) + " to merge");
        return;
    }
    canMergeMachines = false;
    LevelsData& level = gc.levelData[static_cast<size_t>(selectedLevel)];
    level.mergeMachine_pointer = OneMore(level.mergeMachine_pointer);
    // Three go and one comes, so the total falls by two: counters {4, 0} become {1, 1}.
    level.machineCounters[static_cast<size_t>(t)] -= 3;
    // The merged machine is counted as the merge starts, so whatever cuts the
    // animation short (quitting, a level change, a save on a focus change), the
    // record holds it; the completion only makes it stand.
    int32_t& merged = level.machineCounters[static_cast<size_t>(t) + 1];
    merged = OneMore(merged);
    level.addmachineCash_pointer = OneMore(level.addmachineCash_pointer);
    if (UI) UI->UpdateAddMachinePrice();

    int f = first;  // taken before the counters changed
    engine::Handle<GameObject> m1 = container->GetChild(f);
    engine::Handle<GameObject> m2 = container->GetChild(f + 1);
    engine::Handle<GameObject> m3 = container->GetChild(f + 2);
    // Leaving the container closes the gap in the child indexes, so the remaining machines line up
    // with the reduced counters while the three are still animating.
    for (GameObject* m : {m1.get(), m2.get(), m3.get()}) m->SetParent(nullptr, true);

    auto& tweens = tween::Tweens::Current();
    if (GameObject* body = m1->GetChild(0)) tweens.Scale(body, glm::vec3(1.3f), 0.15f);
    // Fixed at the pace of the moment: a machineJumpTime of 1 gives 0.5 at normal pace and 1.0
    // during a tap.
    float d = machineJumpTime * engine::Time::timeScale();
    glm::vec3 target = m1->Position();
    glm::vec3 euler = m1->EulerAngles();
    tween::TweenRef lastJump;
    // Both machines jump onto the first with the same duration, so the completion is needed only
    // on the second jump, which lastJump holds after the loop.
    for (GameObject* m : {m2.get(), m3.get()}) {
        tweens.ShakeScale(m, d, {0.0f, scaleStrength, 0.0f}, 1, 1.0f, true);
        tweens.RotateLocal(m, euler, d);
        lastJump = tweens.Jump(m, target, machineJumpPower, machineJumpNumbers, d, false);
        lastJump.SetEase(jumpTransition);
    }
    // A handle rather than this: the level may be gone when the jump ends, and the callback then
    // returns early.
    engine::Handle<GameController> self(this);
    lastJump.OnComplete([self, m1, m2, m3, t] {
        GameController* gcl = self.get();
        if (!gcl) return;
        GameConstants& g = GameConstants::Instance();
        // Counted already: it stands in the last slot of its type.
        const int slot = g.GetLastMachineIndex(t + 1);
        // With four type 0 machines, the merged one goes into slot 0 and pushes the one left over
        // to index 1; ReArangeMachines(1) then moves that one to its slot. No grow-in is asked
        // for, as the merged machine takes the place of three already visible.
        gcl->CreateMachine(slot, t + 1, false, false);
        gcl->ReArangeMachines(slot + 1);
        if (auto* fx = gcl->machineMergeEffect.get(); fx && m1) {
            fx->transform()->SetPosition(m1->Position());
            fx->transform()->SetRotation(m1->Rotation());
            fx->Play();
        }
        auto& tw = tween::Tweens::Current();
        // Tweens are stopped before their object is destroyed, so none goes on driving a machine
        // that is gone.
        for (auto& m : {m1, m2, m3})
            if (GameObject* o = m.get()) {
                tw.Kill(o);
                Engine::Current().Destroy(o);
            }
        gcl->canMergeMachines = true;
        gcl->DoHyptics(services::HapticKind::Success);
        if (gcl->UI) gcl->UI->UpdateButtons();
    });
}

// Sends each child from the given index onward to the slot of the same index, in a third of the
// merge's jump time. Negative input starts at 0, and the loop ends at the first missing slot.
void GameController::ReArangeMachines(int nextMachineIndex) {
    GameObject* container = machinesContainer.get();
    GameObject* slots = machinesPosParent.get();
    if (!container || !slots) return;
    auto& tweens = tween::Tweens::Current();
    float d = machineJumpTime / 3.0f;
    for (int i = std::max(nextMachineIndex, 0); i < container->ChildCount(); ++i) {
        GameObject* m = container->GetChild(i);
        GameObject* slot = slots->GetChild(i);
        if (!slot) break;
        tweens.Jump(m, slot->Position(), machineJumpPower, machineJumpNumbers, d, false);
        tweens.ShakeScale(m, d, {0.0f, scaleStrength, 0.0f}, 1, 1.0f, true);
        tweens.RotateLocal(m, slot->LocalEulerAngles(), d);
    }
}

// --- tap speed-up -----------------------------------------------------------------

void GameController::ScreenTap() {
    if (UI && UI->isSpeedUp) return;
    DoHyptics(services::HapticKind::MediumImpact);
    // A tap during a running tap or auto-tap still vibrates but starts nothing. A second coroutine
    // would overlap the first, whose end would drop the pace too early for the later tap.
    if (inTap || (UI && (UI->isSpeedUp || UI->isAutoTap))) return;
    StartCoroutine(TapOnScreen());
}

engine::Routine GameController::TapOnScreen() {
    inTap = true;
    if (UI && UI->tapToSpeedText) UI->tapToSpeedText->SetActive(false);
    engine::Time::SetTimeScale(1.0f);
    if (UI) UI->UpdateCashPerSecondText();
    // Real time, so the boost lasts one second for the player whatever the time scale is.
    co_await engine::WaitRealSeconds{1.0f};
    inTap = false;
    // Asked again after the wait: a speed-up or auto-tap may have begun meanwhile, and its pace
    // must not be reset to half.
    if (!(UI && (UI->isSpeedUp || UI->isAutoTap))) {
        engine::Time::SetTimeScale(0.5f);
        if (UI && UI->tapToSpeedText) UI->tapToSpeedText->SetActive(true);
    }
    if (UI) UI->UpdateCashPerSecondText();
}

void GameController::DoHyptics(services::HapticKind kind) {
    if (GameConstants::Instance().canVibrate) services::Haptics().Play(kind);
}

// --- packing box -------------------------------------------------------------------

GameObject* GameController::CreateBox() {
    // Retires the current box and returns its successor without storing it: the caller assigns
    // Box. Child 0 is the part that catches products.
    GameObject* current = Box.get();
    GameObject* first = current ? current->GetChild(0) : nullptr;
    if (!first) {
        Log::Error("The packing box has no catching child");
        return nullptr;
    }
    glm::vec3 at = first->Position();
    // Enabling the Animator starts the sale motion on the old box, and disabling its collider
    // stops it catching products that are meant for the new one.
    if (auto* anim = first->GetComponent<engine::Animator>()) anim->SetEnabled(true);
    if (auto* col = first->GetComponent<engine::Collider>()) col->SetEnabled(false);
    int index = GameConstants::Instance().selectedBoxIndex;
    if (index < 0 || index >= static_cast<int>(boxPrefab.size()) ||
        !boxPrefab[static_cast<size_t>(index)]) {
        Log::Error("No packing-box template " + std::to_string(index));
        return nullptr;
    }
    const engine::ObjectTemplate& design = boxPrefab[static_cast<size_t>(index)];
    // The spare is reused only if it has the selected design; otherwise it stays put and a new box
    // is created.
    if (GameObject* spare = spareBox_.get(); spare && spare->name == design.name) {
        spareBox_ = nullptr;
        spare->SetPosition(at);
        spare->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (GameObject* catcher = spare->GetChild(0)) {
            // Undoes the two switches made when this box was sold, before it becomes active again.
            if (auto* anim = catcher->GetComponent<engine::Animator>()) anim->SetEnabled(false);
            if (auto* col = catcher->GetComponent<engine::Collider>()) col->SetEnabled(true);
        }
        spare->SetActive(true);
        return spare;
    }
    return Engine::Current().Instantiate(design, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                         gameObject());
}

// Swaps the box at once for the selected design, with no sale motion. Everything is checked before
// the old box is destroyed, so a bad index leaves it in place.
void GameController::UpdateBox() {
    GameObject* current = Box.get();
    GameObject* first = current ? current->GetChild(0) : nullptr;
    int index = GameConstants::Instance().selectedBoxIndex;
    if (!first || index < 0 || index >= static_cast<int>(boxPrefab.size()) ||
        !boxPrefab[static_cast<size_t>(index)]) {
        Log::Error("No packing-box template " + std::to_string(index));
        return;
    }
    GameObject* fresh =
        Engine::Current().Instantiate(boxPrefab[static_cast<size_t>(index)], first->Position(),
                                      glm::quat(1.0f, 0.0f, 0.0f, 0.0f), gameObject());
    Engine::Current().Destroy(current);
    Box = fresh;
}

// Only swaps the box and gives the pulse; no money is touched here. Calls during a running sale
// are ignored.
void GameController::Sell() {
    if (inSellProcess) return;
    StartCoroutine(SellProcess_Ruotine());
    DoHyptics(services::HapticKind::Success);
}

engine::Routine GameController::SellProcess_Ruotine() {
    inSellProcess = true;
    // Held by handle across the waits, so a box destroyed meanwhile reads as null below.
    engine::Handle<GameObject> fresh = CreateBox();
    // The two waits add up to 1.5 game seconds, the length of BoxSaleMotion::kSeconds. Shorten
    // them alone and the box vanishes in mid-glide.
    co_await engine::WaitSeconds{0.5f};
    co_await engine::WaitSeconds{1.0f};
    // Without a fresh box the full one stays in use.
    if (fresh) {
        GameObject* sold = Box.get();
        // Nothing rides the line in economy-only play, so the sold box is
        // empty: it waits for the next sale instead of going.
        if (economyOnly && sold && !spareBox_ && sold != fresh.get()) {
            sold->SetActive(false);
            spareBox_ = sold;
        } else {
            // Also reached in economy-only play when a spare of another design is still held, as
            // there is room for just one.
            Engine::Current().Destroy(sold);
        }
        // Until here Box still means the sold box, although the new one has been in place since
        // the sale began.
        Box = fresh;
    }
    inSellProcess = false;
}
