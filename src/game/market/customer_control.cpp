/*
 * Carries a buyer from its arrival at a stall to its removal. Entering a trigger volume leads
 * through Visit, which checks the setup, to Leave, which queues a straight move to the volume's
 * leave point. When that move starts, a buyer that found stock goes through PerchaseDone, which
 * takes a box, has MinGameController show the diamonds and lowers the shared count in
 * GameConstants. When the move ends, the buyer is destroyed.
 */
#include "game/market/customer_control.h"

#include <stdexcept>
#include <string>

#include "game/market/min_game_controller.h"
#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/navigation.h"
#include "platform/engine/physics.h"
#include "platform/tween/tween.h"

using engine::GameObject;
using engine::Handle;

const engine::TypeInfo& CustomerControl::StaticType() {
    static const engine::TypeInfo type{"CustomerControl", {}, {}};
    return type;
}

namespace {

// Points into the live count list, so a write through it changes the game state; nullptr for an
// index the list does not reach. The pointer must not be kept across a resize of the list.
int32_t* CountOf(int shopIndex) {
    auto& counts = GameConstants::Instance().shopBoxCount;
    if (shopIndex < 0 || static_cast<size_t>(shopIndex) >= counts.size()) return nullptr;
    return &counts[static_cast<size_t>(shopIndex)];
}

// Stops what moves the object and removes it a moment later.
void StopAndRemove(const Handle<GameObject>& obj) {
    if (!obj) return;
    // Tweens are killed first so that none goes on moving the object during the 0.2 s before it is
    // destroyed.
    tween::Tweens::Current().Kill(obj.get());
    engine::Engine::Current().Destroy(obj.get(), 0.2f);
}

}  // namespace

void CustomerControl::Start() {
    // Each new buyer overwrites the agent stored here, so SetBuyerTarget steers the latest one.
    if (MinGameController::Instance)
        MinGameController::Instance->buyer = gameObject()->GetComponent<engine::NavMeshAgent>();
}

void CustomerControl::OnTriggerEnter(engine::Collider& other) {
    try {
        Visit(*other.gameObject());
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
    }
}

void CustomerControl::Visit(GameObject& volume) {
    if (!buyerAnim)
        throw std::runtime_error("Buyer " + gameObject()->name + " has no walk animation");
    // A volume that is no stall (another buyer's body, say) must not stop the
    // walk: everything is checked before the buyer stands still.
    GameObject* leavePoint = volume.GetChild(0);
    if (!leavePoint)
        throw std::runtime_error("Trigger volume " + volume.name + " has no leave point");
    const int32_t* count = CountOf(shopIndex);
    if (!count)
        throw std::runtime_error("Buyer sent to unknown stall " + std::to_string(shopIndex));
    buyerAnim->SetBool("hasPath", false);
    Leave(*leavePoint, *count > 0);
}

void CustomerControl::Leave(GameObject& leavePoint, bool buys) {
    GameObject* self = gameObject();
    // The callbacks run later, so they hold handles and test them instead of keeping raw pointers
    // to objects that may be gone by then.
    Handle<GameObject> selfHandle(self);
    Handle<CustomerControl> me(this);
    Handle<GameObject> leave(&leavePoint);
    tween::TweenRef move = tween::Tweens::Current()
                               .Move(self, leavePoint.Position(), kLeaveSeconds)
                               .SetEase(tween::Ease::Linear)
                               .SetDelay(buys ? kStandSeconds : 0.0f);
    move.OnStart([me, leave, buys] {
            if (!me) return;
            GameObject* obj = me->gameObject();
            if (leave) obj->LookAt(leave->Position());
            // From here the tween moves the buyer, so the navigation agent is switched off to keep
            // it from steering the same object.
            if (auto* agent = obj->GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
            if (me->buyerAnim) me->buyerAnim->SetBool("hasPath", true);
            if (buys) me->PerchaseDone();
        })
        .OnComplete([selfHandle] { StopAndRemove(selfHandle); });
}

void CustomerControl::PerchaseDone() {
    MinGameController* market = MinGameController::Instance;
    int32_t* count = CountOf(shopIndex);
    if (!market || !count) return;
    GameObject* stack = (shopIndex >= 0 && static_cast<size_t>(shopIndex) < market->shopBox.size())
                            ? market->shopBox[static_cast<size_t>(shopIndex)].get()
                            : nullptr;
    // Boxes are stacked bottom first, so a count of 3 takes child 2, the top one.
    GameObject* box = stack ? stack->GetChild(*count - 1) : nullptr;
    engine::Log::Info(" shop Index=" + std::to_string(shopIndex));
    // Without a box nothing is paid and the count stays as it is.
    if (!box) {
        engine::Log::Error("Stall " + std::to_string(shopIndex) + " holds no box to take");
        return;
    }
    GameObject* self = gameObject();
    Handle<GameObject> boxHandle(box);
    tween::Tweens::Current()
        .Jump(box, self->Position() + 0.2f * self->Forward(), 1.0f, 1, 0.5f, false)
        .OnComplete([boxHandle] { StopAndRemove(boxHandle); });
    market->GiveDiamonds(self, shopIndex);
    *count -= 1;
    SaveDataProgress::SaveSoon();
}
