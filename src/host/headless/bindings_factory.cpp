/*
 * Adds two members to the runner's dump: the machine types in the factory, and the counts of
 * products under way and in boxes. Both are read from the live objects at dump time through
 * GameController::Instance, so nothing is kept between dumps. Without a controller they come out
 * as an empty list and two zeros.
 */
#include "game/factory/box_controller.h"
#include "game/factory/game_controller.h"
#include "game/factory/machine_controller.h"
#include "host/headless/bindings.h"
#include "host/headless/runner.h"

namespace headless {

void BindFactory(Runner& runner) {
    // Machine types in slot order: the factory container's children.
    runner.AddDumpMember("machines", [](Runner&) {
        Json types = Json::array();
        GameController* gc = GameController::Instance;
        engine::GameObject* container = gc ? gc->machinesContainer.get() : nullptr;
        if (container)
            for (auto& m : container->Children())
                if (auto* mc = m->GetComponent<MachineController>())
                    types.push_back(mc->machineType);
        return types;
    });
    // Products on their way (children of the factory controller) and in boxes.
    runner.AddDumpMember("products", [](Runner& r) {
        int travelling = 0, landed = 0;
        if (GameController* gc = GameController::Instance) {
            for (auto& c : gc->gameObject()->Children())
                if (c->CompareTag("Product") && !c->destroyRequested) ++travelling;
            for (engine::Component* c : r.engine().AllComponents()) {
                auto* box = dynamic_cast<BoxController*>(c);
                // Child 2 of a box's object is taken as the holder of its landed products; a box
                // whose holder is absent or about to be destroyed adds nothing.
                engine::GameObject* holder = box ? box->gameObject()->GetChild(2) : nullptr;
                if (!holder || holder->destroyRequested) continue;
                for (auto& p : holder->Children())
                    if (p->CompareTag("Product") && !p->destroyRequested) ++landed;
            }
        }
        Json out = Json::object();
        out["travelling"] = travelling;
        out["landed"] = landed;
        return out;
    });
}

}  // namespace headless
