/*
 * Runs the market's promotion loop and its stall display. OnEnable dresses each stall by the
 * unlocked level and tops up its box stack from the counts in GameConstants. SpawnBuyer fills the
 * bar through PromoteStall until it is full, then sends a buyer to targetShopIndex and draws the
 * stall for the next one. CustomerControl comes back through Instance, reading shopBox to find the
 * box to take and calling GiveDiamonds for the purchase.
 */
#include "game/market/min_game_controller.h"

#include <algorithm>

#include "game/market/customer_control.h"
#include "game/state/game_constants.h"
#include "platform/engine/random.h"
#include "platform/engine/ui_layout.h"
#include "platform/tween/tween.h"

using engine::GameObject;
using engine::Handle;

const engine::TypeInfo& MinGameController::StaticType() {
    static const engine::TypeInfo type{
        "MinGameController",
        {engine::Op("SpawnBuyer", &MinGameController::SpawnBuyer),
         engine::Op("SetBuyerTarget", &MinGameController::SetBuyerTarget, 0, 15)},
        {engine::Field("canvas", &MinGameController::canvas),
         engine::Field("miniSaller", &MinGameController::miniSaller),
         engine::Field("shopBox", &MinGameController::shopBox),
         engine::Field("spawnPoints", &MinGameController::spawnPoints),
         engine::Field("target", &MinGameController::target),
         engine::Field("diamondTarget", &MinGameController::diamondTarget),
         engine::Field("shop", &MinGameController::shop),
         engine::Field("promoFillImage", &MinGameController::promoFillImage)}};
    return type;
}

namespace {

// The entry of a per-stall list, or nullptr when the list does not reach it.
template <typename T>
T* At(const std::vector<Handle<T>>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

// An index beyond the list counts as an empty stall, so SetBoxes adds nothing for it.
int BoxCount(int shopIndex) {
    const auto& counts = GameConstants::Instance().shopBoxCount;
    if (shopIndex < 0 || static_cast<size_t>(shopIndex) >= counts.size()) return 0;
    return counts[static_cast<size_t>(shopIndex)];
}

// The object and every active element below it, the object first.
void CollectActive(GameObject* obj, std::vector<GameObject*>& out) {
    out.push_back(obj);
    // An inactive child is skipped together with everything below it.
    for (auto& child : obj->Children())
        if (child->ActiveSelf()) CollectActive(child.get(), out);
}

}  // namespace

void MinGameController::Awake() {
    Instance = this;
}

void MinGameController::OnDestroy() {
    // Only the registered controller clears the pointer, so destroying an older one leaves its
    // successor in place.
    if (Instance == this) Instance = nullptr;
}

void MinGameController::OnEnable() {
    const int unlocked = GameConstants::Instance().unlockedLevel;
    for (int i = 0; i < static_cast<int>(shop.size()); ++i) {
        if (GameObject* stall = At(shop, i)) {
            // With unlockedLevel 1, stalls 0 and 1 show the open look and stalls 2 and up the
            // locked one.
            if (GameObject* open = stall->GetChild(0)) open->SetActive(unlocked >= i);
            if (GameObject* locked = stall->GetChild(1)) locked->SetActive(unlocked < i);
        }
        SetBoxes(i);
    }
}

void MinGameController::SetBoxes(int shopIndex) {
    GameObject* stack = At(shopBox, shopIndex);
    if (!stack || static_cast<size_t>(shopIndex) >= shopBoxPrefab.size()) return;
    const engine::ObjectTemplate& box = shopBoxPrefab[static_cast<size_t>(shopIndex)];
    if (!box) return;
    const int count = BoxCount(shopIndex);
    // Starts at the boxes already standing, so enabling the market again adds the missing ones and
    // removes none: with 2 children and a count of 5, boxes 2, 3 and 4 are added at 0.07, 0.105
    // and 0.14 above the stack's position.
    for (int n = stack->ChildCount(); n < count; ++n) {
        glm::vec3 at =
            stack->Position() + glm::vec3(0.0f, 1.0f, 0.0f) * kBoxHeight * static_cast<float>(n);
        engine::Engine::Current().Instantiate(box, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), stack);
    }
}

// SpawnBuyer calls this only after finding promoFillImage set; a new caller must check it too.
void MinGameController::PromoteStall() {
    promoFillImage->SetFillAmount(promoFillImage->FillAmount() + 0.25f);
    // The seller that reacts belongs to the stall the next buyer will visit.
    GameObject* seller = At(miniSaller, targetShopIndex);
    if (!seller) return;
    if (auto* effect = seller->GetComponentInChildren<engine::ParticleSystem>()) effect->Play();
    Handle<MinGameController> self(this);
    tween::Tweens::Current()
        .PunchScale(seller, glm::vec3(0.0f, 0.1f, 0.0f), 0.4f, 1, 1.0f)
        .OnComplete([self] {
            // The stall may have changed meanwhile: settle the current one.
            if (!self) return;
            if (GameObject* current = At(self->miniSaller, self->targetShopIndex))
                current->localScale = glm::vec3(1.0f);
        });
}

void MinGameController::SpawnBuyer() {
    if (!promoFillImage) return;
    // From an empty bar, four taps bring the fill to 1.0; the fifth gets past this check, empties
    // the bar and goes on to send a buyer.
    if (promoFillImage->FillAmount() < 1.0f) {
        PromoteStall();
        return;
    }
    promoFillImage->SetFillAmount(0.0f);
    if (buyerPrefab.empty() || spawnPoints.empty()) {
        engine::Log::Error("The market has no buyer template or no spawn point");
        return;
    }
    // The last template and spawn point are never drawn (the upper bound is exclusive).
    const int buyerIndex = engine::Random::Range(0, static_cast<int>(buyerPrefab.size()) - 1);
    const int spawnIndex = engine::Random::Range(0, static_cast<int>(spawnPoints.size()) - 1);
    GameObject* spawn = At(spawnPoints, spawnIndex);
    const engine::ObjectTemplate& tmpl = buyerPrefab[static_cast<size_t>(buyerIndex)];
    if (!spawn || !tmpl) return;

    GameObject* newBuyer = engine::Engine::Current().Instantiate(
        tmpl, spawn->Position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr);
    if (auto* agent = newBuyer->GetComponent<engine::NavMeshAgent>())
        if (GameObject* goal = At(target, targetShopIndex)) agent->SetDestination(goal->Position());
    // The buyer gets its own copy of the index, because targetShopIndex is redrawn below while
    // this buyer is still on its way.
    if (auto* customer = newBuyer->GetComponent<CustomerControl>())
        customer->shopIndex = targetShopIndex;

    // Any open stall, the highest one included (stalls 0 to unlockedLevel are
    // open), and never one the market does not have.
    const int open = std::min(GameConstants::Instance().unlockedLevel + 1,
                              static_cast<int>(std::min(shop.size(), target.size())));
    // With unlockedLevel 1 and four stalls and targets, open is 2 and the draw gives 0 or 1; with
    // unlockedLevel 9 it is capped at 4.
    targetShopIndex = open > 0 ? engine::Random::Range(0, open) : 0;
}

void MinGameController::SetBuyerTarget(int index) {
    GameObject* goal = At(target, index);
    // Only the destination changes; the buyer's shopIndex still names the stall it was sent to.
    if (buyer && goal) buyer->SetDestination(goal->Position());
}

void MinGameController::GiveDiamonds(GameObject* buyerObject, int shopIndex) {
    if (!buyerObject || !diamond) return;
    engine::Engine& e = engine::Engine::Current();
    glm::vec3 screen(0.0f);
    if (auto* cam = engine::Camera::main())
        screen = engine::WorldToCanvas(*cam, buyerObject->Position());
    GameObject* group = e.Instantiate(diamond, glm::vec3(screen.x, screen.y, 0.0f),
                                      glm::quat(1.0f, 0.0f, 0.0f, 0.0f), canvas.get());
    // A purchase at the first stall pays one icon fewer.
    if (shopIndex == 0)
        if (GameObject* second = group->GetChild(1)) second->SetActive(false);

    // Where they fly: the target as the overlay lays it out (a widget anchored
    // to a corner follows the screen's shape), or a plain object's position.
    glm::vec3 to = diamondTarget ? diamondTarget->Position() : glm::vec3(0.0f);
    // A widget's target is the centre of its placed rectangle: x 100 with width 40 gives 120.
    if (diamondTarget && diamondTarget->GetComponent<engine::RectTransform>())
        if (auto placed = engine::PlaceWidget(*diamondTarget))
            to = {placed->rect.x + placed->rect.w * 0.5f, placed->rect.y + placed->rect.h * 0.5f,
                  0.0f};
    // Each element has its own tween, and the group may be gone when a later one reports, so the
    // callbacks test this handle.
    Handle<GameObject> groupHandle(group);
    std::vector<GameObject*> elements;
    // Gathered after the second icon may have been hidden, so a hidden icon gets no tween.
    CollectActive(group, elements);
    auto& tweens = tween::Tweens::Current();
    for (GameObject* element : elements) {
        tweens.Move(element, to, 0.5f)
            .SetDelay(1.0f)
            .OnStart([groupHandle] {
                if (!groupHandle) return;
                // The animator is switched off so that it does not drive the icons the tweens now
                // move.
                if (auto* anim = groupHandle->GetComponent<engine::Animator>())
                    anim->SetEnabled(false);
            })
            .OnComplete([groupHandle] {
                if (!groupHandle) return;
                tween::Tweens::Current().Kill(groupHandle.get());
                engine::Engine::Current().Destroy(groupHandle.get(), 2.0f);
            });
    }
}
